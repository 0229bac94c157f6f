#pragma once
// The scene-start settings applier. A scene that should honour the stored settings (the garage and
// every race scene) carries one; before its first frame it applies, in this order:
//
//   1. the balloons and wheel-smoke objects and the skybox (the three Update_ operations below);
//   2. the music volume := "Music" (0 when never written);
//   3. with a race manager in the scene: its showLocalPosition := ("ShowLocalPosition" is 3), and
//      its position panel is shown exactly when "ShowPositionUI" is 3;
//   4. the scene-start quality table for "QualityLevel" (values outside 0..5 change nothing);
//      without a pipeline settings asset in effect the routine ends after setting the engine's
//      quality level, so step 5 does not run either;
//   5. the first volume's depth-of-field, then motion-blur effect: "DOF" / "MotionBlur" 0 switch
//      it off, 1 on, anything else leaves it.
//
// The settings panel (SettingsMenu) calls Update_Balloons, Update_SmokeEffect and Update_Skybox
// again when the player changes those settings, and sets the music source's volume directly.
//
// Every reference is optional. A missing one skips only its own step; the music source is the one
// reference the steps use without asking, so its absence is logged once.
//
// The quality rows and the effect switch are shared with the settings panel, whose own table
// differs from the scene-start one (both are in their .cpp files).

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/volume/Volume.h"

#include <optional>

namespace engine::render {
struct PipelineAsset;
}

namespace Quenlar {

namespace quality {

// One row of a quality table: what a stored quality value (0..5) sets.
struct QualityRow {
  int engineLevel = 0;       // the engine's quality level (index into the project's levels)
  float renderScale = 1.0f;  // camera target size / output size
  bool hdr = true;           // the pipeline asset's HDR switch
  bool volumesEnabled = true;
  engine::render::LightShadows shadows = engine::render::LightShadows::None;
  std::optional<engine::render::ShadowResolution> shadowResolution;  // none: each light keeps its own
  engine::render::AntiAliasing antiAliasing = engine::render::AntiAliasing::None;
  std::optional<int> taaQuality;  // 0 Very Low .. 4 Very High; none: each camera keeps its own
};

// The scene-start row of a stored quality value, or null outside 0..5.
const QualityRow* scene_start_row(int value);

// The render half of a row, on the asset in effect and on the world's objects: render scale and
// HDR; every volume enabled or disabled; every light's shadow type (and resolution where the row
// gives one); every camera's anti-aliasing (and temporal quality where the row gives one).
// "Every" means the components on active objects, switched on or not.
void apply_render_quality(engine::World& world, engine::render::PipelineAsset& asset, const QualityRow& row);

// A 0/1 switch key applied to a volume effect: 0 switches it off, 1 on, other values leave it.
// A null effect (no volume, or a profile without it) is skipped.
void apply_effect_switch(engine::VolumeComponent* effect, int value);

// The effect of type T in the profile of the world's first volume, or null.
template <class T> T* first_volume_effect(engine::World& world) {
  engine::Volume* volume = world.find_first<engine::Volume>();
  return volume ? volume->profile.try_get<T>() : nullptr;
}

}  // namespace quality

class Load_Settings : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> music;         // the scene's music; its volume comes from "Music"
  engine::Ref<engine::Object> smokeEffect;        // shown when "Wheel Smoke" is 1, hidden when 0
  engine::Ref<engine::Object> Balloons;           // shown when "Balloons" is 1, hidden when 0
  engine::Ref<engine::render::Material> skyBox;   // the skybox material the scene uses

  // "Balloons" 0 hides `Balloons`, 1 shows it, other values leave it; nothing when it is unset.
  void Update_Balloons();
  // "Wheel Smoke" 0 hides `smokeEffect`, 1 shows it, other values leave it; nothing when unset.
  void Update_SmokeEffect();
  // The scene's skybox material := `skyBox`, when it is set.
  void Update_Skybox();
  // `music`'s volume := `volume` (linear gain); bound to user-interface events, no code calls it.
  void Update_MusicVolume(float volume);

  void start() override;

  static void reflect(engine::TypeBuilder<Load_Settings>& t);

 private:
  void apply_scene_start_quality_and_effects();
};

}  // namespace Quenlar
