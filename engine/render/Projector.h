#pragma once
// Projects its material onto the surfaces inside its frustum (neon glows, blob shadows). The
// renderer draws every visible opaque renderer that the frustum touches, outside ignore_layers,
// once more with the projector's material pass 0, giving the shader "_ProjectorMatrix" (world to
// projector clip space) and "_ProjectorClipMatrix" (world to the projector's distance, 0..1).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {

class Material;

class Projector final : public Component {
 public:
  Ref<Material> material;
  float near_clip = 0.1f;   // metres
  float far_clip = 100.0f;  // metres
  float field_of_view = 60.0f;  // degrees, vertical
  float aspect_ratio = 1.0f;
  bool orthographic = false;
  float orthographic_size = 10.0f;  // half height, metres
  LayerMask ignore_layers{0u};

  Mat4 view_matrix() const;        // world to projector space, looking down -Z
  Mat4 projection_matrix() const;  // GL clip
  static void reflect(TypeBuilder<Projector>& t);
};

}  // namespace engine::render
