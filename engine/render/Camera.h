#pragma once
// A camera: what the forward renderer draws from. Field names follow the game's data. View space
// looks down -Z: world_to_camera_matrix() holds the Z flip of our left-handed world, and the
// projection is a plain GL projection (clip z in -1..1, no Y flip, also for render textures).

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {

class Texture;

enum class CameraType { Game, SceneView, Preview, Reflection };
enum class CameraRenderType { Base, Overlay };
enum class AntiAliasing { None, FastApproximate, SubpixelMorphological, Temporal };
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Component {
 public:
  float field_of_view = 60.0f;  // vertical, degrees
  float near_clip = 0.3f;       // metres
  float far_clip = 1000.0f;     // metres
  // Per layer, the distance (metres, planar: along the view axis) beyond which renderers of that
  // layer are culled; 0 means the far plane.
  std::array<float, 32> layerCullDistances{};
  LayerMask culling_mask;                 // layers drawn
  float depth = 0.0f;                     // cameras render in ascending depth
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};      // normalised viewport (x, y, w, h)
  CameraClearFlags clear_flags = CameraClearFlags::Skybox;
  Color background_color{0.19f, 0.3f, 0.47f, 1.0f};
  bool orthographic = false;
  float orthographic_size = 5.0f;  // half height, metres
  bool allow_hdr = true;
  int msaa_samples = 1;
  CameraType camera_type = CameraType::Game;
  CameraRenderType render_type = CameraRenderType::Base;
  bool clear_depth = true;  // overlay cameras
  AntiAliasing anti_aliasing = AntiAliasing::None;
  int taa_quality = 2;  // VeryLow 0 .. VeryHigh 4
  Ref<Texture> target_texture;  // none: the screen

  // World to camera space, looking down -Z.
  Mat4 world_to_camera_matrix() const;
  Mat4 camera_to_world_matrix() const;
  Mat4 projection_matrix(float aspect) const;
  // Aspect of the camera's pixel rect on a target of that size.
  float aspect(int target_width, int target_height) const;
  // Viewport point (0..1, origin bottom-left, z = metres in front) to a world point and back.
  Vec3 viewport_to_world_point(const Vec3& p, float aspect) const;
  Vec3 world_to_viewport_point(const Vec3& p, float aspect) const;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  // Every camera of the world in lookup order (enabled or not).
  static std::vector<Camera*> all_cameras(const World& world);

  static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace engine::render

template <> struct engine::EnumNames<engine::render::CameraType> {
  static constexpr std::array names{"Game", "SceneView", "Preview", "Reflection"};
};
template <> struct engine::EnumNames<engine::render::CameraRenderType> {
  static constexpr std::array names{"Base", "Overlay"};
};
template <> struct engine::EnumNames<engine::render::AntiAliasing> {
  static constexpr std::array names{"None", "FastApproximate", "SubpixelMorphological", "Temporal"};
};
template <> struct engine::EnumNames<engine::render::CameraClearFlags> {
  static constexpr std::array names{"Skybox", "SolidColor", "Depth", "Nothing"};
};
