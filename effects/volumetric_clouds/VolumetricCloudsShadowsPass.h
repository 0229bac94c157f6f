#pragma once
// The cloud shadows pass (event 0, first in the frame): the clouds' opacity over a box around
// the camera, seen along the sun, drawn into an N x N cookie (clouds shader pass 4, then the
// filter pass 5 twice) and installed as the main light's cookie through the pipeline's globals
// "_MainLightCookieTexture", "_MainLightWorldToLight", "_MainLightCookieTextureFormat" and the
// keyword "_LIGHT_COOKIES".
//
// The shadow box: from the light's view, the camera position grown by the camera's far-plane
// corner directions (taken in the camera's own axes, so turning the camera leaves the box alone),
// each out to D = shadowDistance / cos(half the vertical field of view). The cookie's texel
// (0, 0) is the box origin; the camera projects to its centre.
//
// The pass drives one light (targetLight): a light that stops being the main light has its own
// cookie cleared at once, and while shadows are drawn the main light carries no cookie of its
// own. The pipeline's light set-up resets "_LIGHT_COOKIES" and the cookie texture per camera
// from the lights' own cookies, so a camera without this pass never shows a stale shadow.
//
// The paths differ only in when the work happens: immediately everything runs at execution;
// the graph path fits the box, sets the material and clears the light's cookie at recording,
// and draws and sets the globals in its render function. Its intermediate target is a
// per-frame graph texture.

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/pipeline/RenderGraph.h"
#include "engine/render/pipeline/RenderPass.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"

namespace effects {

class VolumetricCloudsQorv::VolumetricCloudsShadowsPass : public engine::render::ScriptableRenderPass {
 public:
  using Mat4 = engine::Mat4;
  using Vec3 = engine::Vec3;
  using Vec4 = engine::Vec4;
  using Light = engine::render::Light;
  using RTHandle = engine::render::RTHandle;
  using GraphTextureHandle = engine::render::GraphTextureHandle;

  static constexpr const char* profilerTag = "Volumetric Clouds Shadows";
  static constexpr const char* LIGHT_COOKIES = "_LIGHT_COOKIES";
  static constexpr int kShadowTracePass = 4, kShadowFilterPass = 5;

  // The channel layout the lit shaders read from a cookie.
  enum class LightCookieShaderFormat : int { None = -1, RGB = 0, Alpha = 1, Red = 2 };

  explicit VolumetricCloudsShadowsPass(Material* material);

  VolumetricClouds* cloudsVolume = nullptr;  // handed over per camera by the feature
  engine::Ref<Material> cloudsMaterial;
  RTHandle shadowTextureHandle;              // the cookie, "_VolumetricCloudsShadowTexture"
  RTHandle intermediateShadowTextureHandle;  // "_VolumetricCloudsShadowTempTexture" (immediate path)
  std::array<Vec3, 4> frustumCorners{};
  engine::Ref<Light> targetLight;

  // s_DirLightProj: orthographic, -0.5..0.5 on every axis.
  static const Mat4& DirLightProj();

  struct PassData {
    engine::Ref<Material> cloudsMaterial;
    GraphTextureHandle intermediateShadowTexture, shadowTexture;
    Mat4 mainLightWorldToLight{1.0f};
    float mainLightCookieTextureFormat = 0.0f;
    Vec4 shadowOriginToggle{0.0f}, shadowScale{0.0f};
    bool isStereoEnabled = false;
  };

  // What the box fitting yields (world space unless noted).
  struct ShadowBox {
    Vec3 origin{0.0f}, right{0.0f}, up{0.0f};
    float distance = 0.0f;  // D, m
    float planetRadius = 0.0f;
    Mat4 worldToLight{1.0f};  // "_MainLightWorldToLight"
  };
  // Fits the box for a light and a camera (its position, vertical FOV in degrees, aspect and
  // far clip) and fills frustumCorners.
  ShadowBox FitShadowBox(const Light& light, Vec3 cameraPosition, float fovDegrees, float aspect, float farClip);

  // The cookie's format: R16 where it can be rendered to, else R11G11B10F.
  static engine::render::TextureFormat CookieFormat();
  static LightCookieShaderFormat GetLightCookieShaderFormat(engine::render::TextureFormat format);
  // N from the settings (64..1024); an invalid value logs once and uses 256.
  int ShadowResolution() const;

  // Clears targetLight's own cookie (it then carries none).
  void ResetShadowCookie();

  void on_camera_setup(engine::render::CommandBuffer& cmd, engine::render::RenderingData& data) override;
  void execute(engine::render::RenderContext& context, engine::render::RenderingData& data) override;
  void record_render_graph(engine::render::RenderGraph& graph, engine::render::FrameData& frame) override;
  static void ExecutePass(PassData& data, engine::render::RenderGraphContext& context);
  // Resets the target light's cookie and releases the two targets.
  void Dispose();

 private:
  // Light bookkeeping: the light to shadow, or null when nothing is to be drawn.
  Light* TrackMainLight(const engine::render::LightingData& lights);
  engine::render::RenderTargetDesc CookieDesc(const engine::render::RenderTargetDesc& camera) const;
  // The ten properties (the origin toggle on the material only when asked).
  void SetMaterialProperties(const ShadowBox& box, Vec3 cameraPosition, const Light& light, bool originOnMaterial);
  static void Draw(engine::render::CommandBuffer& cmd, Material* material, const RTHandle& cookie,
                   const RTHandle& intermediate);
};

}  // namespace effects
