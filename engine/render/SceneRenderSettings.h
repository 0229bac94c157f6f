#pragma once
// A scene's share of the global render settings, written when the scene's object first becomes
// active: the designated sun (the light the sky follows and the renderer takes as its main light,
// with or without shadows) and, when set, the skybox material the scene starts with. Render
// settings outlive scenes, so a scene that designates nothing inherits what the previous one left;
// the references are weak, so a sun from a scene that is gone reads as none.
//
//   {"type": "SceneRenderSettings", "sun": "Sun", "skybox": null}

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace engine::render {

class SceneRenderSettings final : public Component {
 public:
  Ref<Light> sun;         // the designated sun; none clears the designation
  Ref<Material> skybox;   // none leaves the skybox to others (the sky feature, the settings applier)

  void awake() override;

  static void reflect(TypeBuilder<SceneRenderSettings>& t);
};

}  // namespace engine::render
