/*
 * Turns stored settings into engine state when the scene starts. Each step reads its key from the
 * settings store and writes the result straight to scene objects or to the engine's current render
 * and quality settings; nothing is written back to the store. The object, sky and music steps run
 * first. A quality row comes later, looked up by value and spread over the pipeline asset,
 * volumes, lights and cameras, and the two volume effects close the sequence. The lookup reports
 * an unknown value as null, so a caller must test the pointer before using the row.
 */
#include "game/utility/Load_Settings.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "game/ai/Race_Manager.h"
#include "game/utility/SettingsKeys.h"

#include <array>

namespace Quenlar {

namespace quality {

namespace {

using engine::render::AntiAliasing;
using engine::render::LightShadows;
using engine::render::ShadowResolution;

// Positions on the 0 to 4 scale of QualityRow::taaQuality. Rows without temporal anti-aliasing
// carry nullopt instead, so they do not overwrite a camera's own value.
constexpr int kTaaHigh = 3;
constexpr int kTaaVeryHigh = 4;

// Scene-start quality, by stored value. It is deliberately not the settings panel's table: a
// scene starts one engine level lower, and value 0 also drops HDR and every volume.
const std::array<QualityRow, 6> kSceneStart = {{
    {0, 0.5f, false, false, LightShadows::None, std::nullopt, AntiAliasing::None, std::nullopt},
    {0, 0.5f, true, true, LightShadows::None, std::nullopt, AntiAliasing::None, std::nullopt},
    {1, 0.5f, true, true, LightShadows::Soft, ShadowResolution::Medium, AntiAliasing::Temporal, kTaaHigh},
    {2, 0.7f, true, true, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, kTaaVeryHigh},
    {2, 0.89f, true, true, LightShadows::Soft, ShadowResolution::VeryHigh, AntiAliasing::Temporal, kTaaVeryHigh},
    {2, 1.0f, true, true, LightShadows::Soft, ShadowResolution::VeryHigh, AntiAliasing::Temporal, kTaaVeryHigh},
}};

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed. For example,
// 3 gives engine level 2, render scale 0.7 and High shadow resolution, while -1 and 6 give null.
const QualityRow* scene_start_row(int value) {
  if (value < 0 || value >= int(kSceneStart.size())) return nullptr;
  return &kSceneStart[size_t(value)];
}

void apply_render_quality(engine::World& world, engine::render::PipelineAsset& asset, const QualityRow& row) {
  asset.render_scale = row.renderScale;
  asset.supports_hdr = row.hdr;
  for (engine::Volume* volume : world.find_all<engine::Volume>()) volume->set_enabled(row.volumesEnabled);
  for (engine::render::Light* light : engine::render::Light::all_lights(world)) {
    light->shadows = row.shadows;
    // Rows 0 and 1 switch shadows off and hold no resolution. The test keeps the light's earlier
    // value in place and avoids dereferencing an empty optional.
    if (row.shadowResolution) light->shadow_resolution = *row.shadowResolution;
  }
  for (engine::render::Camera* camera : engine::render::Camera::all_cameras(world)) {
    camera->anti_aliasing = row.antiAliasing;
    if (row.taaQuality) camera->taa_quality = *row.taaQuality;
  }
}

void apply_effect_switch(engine::VolumeComponent* effect, int value) {
  if (!effect) return;
  if (value == settings::kSwitchOff) effect->active = false;
  else if (value == settings::kSwitchOn) effect->active = true;
}

}  // namespace quality

void Load_Settings::Update_Balloons() {
  engine::Object* balloons = Balloons.get();
  if (!balloons) return;
  // Read afresh on each call, so a caller that has just changed the setting must store it before
  // calling.
  const int value = settings::read(settings::Balloons());
  if (value == settings::kSwitchOff) balloons->set_active(false);
  else if (value == settings::kSwitchOn) balloons->set_active(true);
}

void Load_Settings::Update_SmokeEffect() {
  engine::Object* smoke = smokeEffect.get();
  if (!smoke) return;
  const int value = settings::read(settings::WheelSmoke());
  if (value == settings::kSwitchOff) smoke->set_active(false);
  else if (value == settings::kSwitchOn) smoke->set_active(true);
}

void Load_Settings::Update_Skybox() {
  if (skyBox) engine::render::RenderSettings::current().skybox = skyBox;
}

// Takes the volume from the caller instead of reading the store, and does not save it. The
// object's path is part of the log key, so objects with different paths each get their own
// warning.
void Load_Settings::Update_MusicVolume(float volume) {
  if (engine::AudioSource* source = music.get()) {
    source->set_volume(volume);
    return;
  }
  engine::log::once("Load_Settings.music:" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": Load_Settings.music: none; the music volume is not set");
}

void Load_Settings::start() {
  Update_Balloons();
  Update_SmokeEffect();
  Update_Skybox();
  Update_MusicVolume(settings::read(settings::Music()));

  if (Race_Manager* manager = world().find_first<Race_Manager>()) {
    // Unlike the 0/1 switches, these two toggles have no value that leaves things alone: whatever
    // differs from kToggleOn, including a key that reads as 0, counts as off.
    manager->showLocalPosition = settings::read(settings::ShowLocalPosition()) == settings::kToggleOn;
    if (engine::Object* panel = manager->positionUI.get())
      panel->set_active(settings::read(settings::ShowPositionUI()) == settings::kToggleOn);
    else
      engine::log::once("Load_Settings.positionUI:" + manager->object().path(), engine::LogLevel::Warning,
                        manager->object().path() + ": Race_Manager.positionUI: none; the position panel is not switched");
  }

  apply_scene_start_quality_and_effects();
}

void Load_Settings::apply_scene_start_quality_and_effects() {
  const int value = settings::read(settings::QualityLevel());
  // An unknown value skips only this block. With 9 stored, level, asset and skybox stay untouched,
  // yet the two effect switches below still run.
  if (const quality::QualityRow* row = quality::scene_start_row(value)) {
    engine::render::QualitySettings& levels = engine::render::QualitySettings::current();
    // The level has to be set before the asset is fetched, so that the row lands on the asset in
    // effect for the new level.
    levels.set_level(row->engineLevel);
    engine::render::PipelineAsset* asset = levels.current_pipeline_asset();
    // Without a pipeline asset the effects are not applied either: they stay as the profile has them.
    if (!asset) return;
    // Also when skyBox is unset: the lowest qualities then draw no skybox at all.
    if (value == 0 || value == 1) engine::render::RenderSettings::current().skybox = skyBox;
    quality::apply_render_quality(world(), *asset, *row);
  }

  quality::apply_effect_switch(quality::first_volume_effect<engine::DepthOfField>(world()),
                               settings::read(settings::DOF()));
  quality::apply_effect_switch(quality::first_volume_effect<engine::MotionBlur>(world()),
                               settings::read(settings::MotionBlur()));
}

// The strings are what gets registered, so renaming a member leaves its registered name as it was
// until the string is changed too.
void Load_Settings::reflect(engine::TypeBuilder<Load_Settings>& t) {
  t.field("music", &Load_Settings::music);
  t.field("smokeEffect", &Load_Settings::smokeEffect);
  t.field("Balloons", &Load_Settings::Balloons);
  t.field("skyBox", &Load_Settings::skyBox);
  t.operation("Update_Balloons", &Load_Settings::Update_Balloons);
  t.operation("Update_SmokeEffect", &Load_Settings::Update_SmokeEffect);
  t.operation("Update_Skybox", &Load_Settings::Update_Skybox);
  t.operation("Update_MusicVolume", &Load_Settings::Update_MusicVolume);
}

}  // namespace Quenlar
