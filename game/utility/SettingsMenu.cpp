/*
 * Each setter fetches its widget, stops with a one-time warning if it is absent, writes the
 * widget's value to the store, then applies it to objects looked up in the world at that moment.
 * start() runs the other way, from store to widgets, using the without-notify calls. Some targets
 * receive the value as an argument, while others are only told to refresh, so the write must come
 * before those calls. The two toggles do the same work in routines that resume at the end of the
 * frame. Nothing is cached here besides the widget references, so a target that appears later is
 * found by the next change.
 */
#include "game/utility/SettingsMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"
#include "engine/ui/TextFormat.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Disable_Objects.h"
#include "game/utility/FPSCounter.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Load_Settings.h"
#include "game/utility/SettingsKeys.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace Quenlar {

namespace {

using engine::render::AntiAliasing;
using engine::render::LightShadows;
using engine::render::ShadowResolution;
using quality::QualityRow;

constexpr int kTaaHigh = 3;
constexpr int kTaaVeryHigh = 4;

// The panel's quality table, by dropdown value. Unlike the scene-start table it keeps HDR and the
// volumes on at every value, and 3, 4 and 5 share engine level 3, differing only in render scale.
const std::array<QualityRow, 6> kMenuQuality = {{
    {0, 0.4f, true, true, LightShadows::None, std::nullopt, AntiAliasing::None, std::nullopt},
    {1, 0.5f, true, true, LightShadows::Soft, ShadowResolution::Low, AntiAliasing::None, std::nullopt},
    {2, 0.5f, true, true, LightShadows::Soft, ShadowResolution::Medium, AntiAliasing::Temporal, kTaaHigh},
    {3, 0.7f, true, true, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, kTaaVeryHigh},
    {3, 0.89f, true, true, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, kTaaVeryHigh},
    {3, 1.0f, true, true, LightShadows::Soft, ShadowResolution::High, AntiAliasing::Temporal, kTaaVeryHigh},
}};

// A slider value as its label shows it: at most 7 significant digits, trailing zeros dropped,
// '.' as the separator ("100", "0.7", "0.3546789"). Rounding to 7 digits first and then taking the
// shortest text of that float keeps the engine's notation for very large and small values.
std::string slider_text(float v) {
  // Infinity and NaN have no digits to round, so they skip the round trip below.
  if (!std::isfinite(v)) return engine::text::shortest(v);
  char buf[64];
  // In general format the precision counts significant digits, so 0.70000005 is written as "0.7".
  // The longest result is a sign, seven digits, a point and a short exponent, far below 64
  // characters, so the call cannot run out of room.
  const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  float rounded = v;
  // to_chars writes no terminator, so the end of the text has to come from written.ptr.
  std::from_chars(buf, written.ptr, rounded, std::chars_format::general);
  return engine::text::shortest(rounded);
}

}  // namespace

// The log key joins the field name and this object's path, so each missing widget warns once per
// menu object, and menus at different paths do not silence each other. It returns void, which lets
// the setters log and leave in one return statement.
void SettingsMenu::report_missing(std::string_view field) {
  engine::log::once("SettingsMenu." + std::string(field) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": SettingsMenu." + std::string(field) + ": no widget; that setting is skipped");
}

// Every widget is checked on its own, so a missing one costs only its own setting and the rest
// still load.
void SettingsMenu::start() {
  if (engine::Slider* slider = AccelSensibility.get()) {
    slider->set_value_without_notify(settings::read(settings::AccelSensibility()));
    // The label takes its text from the slider, not from the stored number, so the two agree on
    // screen.
    if (engine::Text* info = AccelSensibilityInfo.get()) info->text = slider_text(slider->value());
    else report_missing("AccelSensibilityInfo");
  } else {
    report_missing("AccelSensibility");
  }

  // The dropdowns in load order.
  const struct {
    // This is a reference to the member, not a copy, which is fine because the table does not
    // outlive start(). The field string repeats the member's name so that a warning points at the
    // right one.
    const engine::Ref<engine::Dropdown>& widget;
    settings::IntKey key;
    std::string_view field;
  } dropdowns[] = {
      {controlType, settings::ControlType(), "controlType"},
      {depthOfField, settings::DOF(), "depthOfField"},
      {motionBlur, settings::MotionBlur(), "motionBlur"},
      {displayFPS, settings::DisplayFPS(), "displayFPS"},
      {dynamicCamera, settings::DynamicCamera(), "dynamicCamera"},
      {wheelSmoke, settings::WheelSmoke(), "wheelSmoke"},
      {Balloons, settings::Balloons(), "Balloons"},
      {qualityLevel, settings::QualityLevel(), "qualityLevel"},
  };
  for (const auto& d : dropdowns) {
    if (engine::Dropdown* dropdown = d.widget.get()) dropdown->set_value_without_notify(settings::read(d.key));
    else report_missing(d.field);
  }

  // The music label is left as the scene has it until the player moves the slider.
  if (engine::Slider* slider = musicVolume.get()) slider->set_value_without_notify(settings::read(settings::Music()));
  else report_missing("musicVolume");

  // Only kToggleOn shows as ticked. With the values 3 and 0, a stored 1 would load as unticked.
  if (engine::Toggle* toggle = localPosition.get())
    toggle->set_is_on_without_notify(settings::read(settings::ShowLocalPosition()) == settings::kToggleOn);
  else
    report_missing("localPosition");
  if (engine::Toggle* toggle = positionUI.get())
    toggle->set_is_on_without_notify(settings::read(settings::ShowPositionUI()) == settings::kToggleOn);
  else
    report_missing("positionUI");
}

// Shared by the tilt slider and the control-type dropdown. It passes no value along, so callers
// must write their key first. Without an InputSystem in the scene the saved value is the only
// effect.
void SettingsMenu::update_input_type() {
  if (InputSystem* input = world().find_first<InputSystem>()) input->Update_InputType();
}

// Only a missing slider stops this setter. A missing label is reported, but the value is already
// saved by then and the input refresh still runs.
void SettingsMenu::Accelometer_Sensibility() {
  engine::Slider* slider = AccelSensibility.get();
  // Leaving before the write keeps the stored value as it was.
  if (!slider) return report_missing("AccelSensibility");
  const float value = slider->value();
  settings::write(settings::AccelSensibility(), value);
  if (engine::Text* info = AccelSensibilityInfo.get()) info->text = slider_text(value);
  else report_missing("AccelSensibilityInfo");
  update_input_type();
}

void SettingsMenu::Music_Volume() {
  engine::Slider* slider = musicVolume.get();
  if (!slider) return report_missing("musicVolume");
  const float value = slider->value();
  settings::write(settings::Music(), value);
  if (engine::Text* info = musicVolumeInfo.get()) info->text = slider_text(value);
  else report_missing("musicVolumeInfo");
  // The loader gets the slider's exact float, while the label shows the text rounded to seven
  // digits.
  if (Load_Settings* loader = world().find_first<Load_Settings>()) loader->Update_MusicVolume(value);
}

void SettingsMenu::Set_ControlType() {
  engine::Dropdown* dropdown = controlType.get();
  if (!dropdown) return report_missing("controlType");
  settings::write(settings::ControlType(), dropdown->value());
  update_input_type();
}

void SettingsMenu::Set_DOF() {
  engine::Dropdown* dropdown = depthOfField.get();
  if (!dropdown) return report_missing("depthOfField");
  settings::write(settings::DOF(), dropdown->value());
  // The effect follows the value read back from the store, the same read that start() uses to fill
  // the dropdown.
  quality::apply_effect_switch(quality::first_volume_effect<engine::DepthOfField>(world()),
                               settings::read(settings::DOF()));
}

// Works like Set_DOF with another key and effect type, so a change to that path probably belongs
// here as well.
void SettingsMenu::Set_MotionBlur() {
  engine::Dropdown* dropdown = motionBlur.get();
  if (!dropdown) return report_missing("motionBlur");
  settings::write(settings::MotionBlur(), dropdown->value());
  quality::apply_effect_switch(quality::first_volume_effect<engine::MotionBlur>(world()),
                               settings::read(settings::MotionBlur()));
}

// The order is store, loader, cars, then Disable_Objects. The loader and Disable_Objects calls
// carry no value, so neither may move above the write.
void SettingsMenu::Set_WheelSmoke() {
  engine::Dropdown* dropdown = wheelSmoke.get();
  if (!dropdown) return report_missing("wheelSmoke");
  settings::write(settings::WheelSmoke(), dropdown->value());
  const int value = settings::read(settings::WheelSmoke());
  if (Load_Settings* loader = world().find_first<Load_Settings>()) loader->Update_SmokeEffect();
  // All cars in the scene are visited, not just the first. A value that is neither switch constant
  // leaves each car's flag as it was.
  for (EasyCarController* car : world().find_all<EasyCarController>()) {
    if (value == settings::kSwitchOff) car->enableWheelEffects = false;
    else if (value == settings::kSwitchOn) car->enableWheelEffects = true;
  }
  // Kept last so that whatever it sets is not overwritten by the loader or the loop above.
  if (Disable_Objects* forced = world().find_first<Disable_Objects>()) forced->Update_Objects();
}

void SettingsMenu::Set_Balloons() {
  engine::Dropdown* dropdown = Balloons.get();
  if (!dropdown) return report_missing("Balloons");
  settings::write(settings::Balloons(), dropdown->value());
  // Same order as for wheel smoke: the key is already saved, the loader goes first and
  // Disable_Objects has the last word.
  if (Load_Settings* loader = world().find_first<Load_Settings>()) loader->Update_Balloons();
  if (Disable_Objects* forced = world().find_first<Disable_Objects>()) forced->Update_Objects();
}

void SettingsMenu::Set_DisplayFPS() {
  engine::Dropdown* dropdown = displayFPS.get();
  if (!dropdown) return report_missing("displayFPS");
  settings::write(settings::DisplayFPS(), dropdown->value());
  // Both the counter and its panel may be absent, and then only the save takes effect. The panel
  // is what gets switched, through the counter's own reference.
  if (FPSCounter* counter = world().find_first<FPSCounter>())
    if (engine::Object* panel = counter->panel.get())
      panel->set_active(settings::read(settings::DisplayFPS()) == settings::kSwitchOn);
}

void SettingsMenu::Set_DynamicCamera() {
  engine::Dropdown* dropdown = dynamicCamera.get();
  if (!dropdown) return report_missing("dynamicCamera");
  // Cars read it when they start; nothing present changes.
  settings::write(settings::DynamicCamera(), dropdown->value());
}

void SettingsMenu::Set_QualityLevel() {
  engine::Dropdown* dropdown = qualityLevel.get();
  if (!dropdown) return report_missing("qualityLevel");
  const int value = dropdown->value();
  settings::write(settings::QualityLevel(), value);
  // The save has already happened, so an out-of-range value stays in the store. This test must
  // precede the lookup because operator[] on std::array does no bounds check: 6 is stopped here,
  // since the last index is 5. The size is cast to int so that a negative value is compared as
  // signed.
  if (value < 0 || value >= int(kMenuQuality.size())) {
    engine::log::once("SettingsMenu.qualityLevel.range:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": SettingsMenu.qualityLevel: value " + std::to_string(value) +
                          " has no quality row (0 to 5); saved, nothing applied");
    return;
  }
  // The dropdown value indexes the table and is not itself the engine level: value 4 picks the row
  // with engine level 3 and render scale 0.89.
  const QualityRow& row = kMenuQuality[size_t(value)];
  engine::render::QualitySettings& levels = engine::render::QualitySettings::current();
  levels.set_level(row.engineLevel);
  // Asked for after set_level, so this is the asset that is current once the new level is in
  // place.
  engine::render::PipelineAsset* asset = levels.current_pipeline_asset();
  // Without an asset the level change stands, but the skybox refresh and the row's remaining
  // values are skipped.
  if (!asset) return;
  // Update_Skybox takes no argument, so this too relies on the key having been saved above. Values
  // 2 to 5 go straight to the render settings.
  if (value == 0 || value == 1)
    if (Load_Settings* loader = world().find_first<Load_Settings>()) loader->Update_Skybox();
  quality::apply_render_quality(world(), *asset, row);
}

// Nothing is saved during this call. Several changes within one frame may start several routines,
// but they all read the toggle after the wait and so write the same final state.
void SettingsMenu::Toggle_LocalPosition() { start_routine(Toggle_LocalPosition_Save()); }

void SettingsMenu::Toggle_PositionUI() { start_routine(Toggle_PositionUI_Save()); }

engine::Routine SettingsMenu::Toggle_LocalPosition_Save() {
  co_await engine::end_of_frame();
  // Fetched after the wait, so no raw widget pointer is held across the suspension and a reference
  // that is empty by now is caught below.
  engine::Toggle* toggle = localPosition.get();
  if (!toggle) {
    report_missing("localPosition");
    co_return;
  }
  settings::write(settings::ShowLocalPosition(), toggle->is_on() ? settings::kToggleOn : settings::kToggleOff);
  const bool on = settings::read(settings::ShowLocalPosition()) == settings::kToggleOn;
  // The marker switch is a flag on each car, so every Car_Position in the scene has to receive it.
  for (Car_Position* car : world().find_all<Car_Position>()) car->displayPosition = on;
}

engine::Routine SettingsMenu::Toggle_PositionUI_Save() {
  co_await engine::end_of_frame();
  engine::Toggle* toggle = positionUI.get();
  if (!toggle) {
    report_missing("positionUI");
    co_return;
  }
  settings::write(settings::ShowPositionUI(), toggle->is_on() ? settings::kToggleOn : settings::kToggleOff);
  // A scene without a race manager passes silently, whereas a manager with no panel is logged.
  // That warning is keyed by the manager's path, not the menu's.
  if (Race_Manager* manager = world().find_first<Race_Manager>()) {
    if (engine::Object* panel = manager->positionUI.get())
      panel->set_active(settings::read(settings::ShowPositionUI()) == settings::kToggleOn);
    else
      engine::log::once("SettingsMenu.positionUI.panel:" + manager->object().path(), engine::LogLevel::Warning,
                        manager->object().path() + ": Race_Manager.positionUI: none; the position panel is not switched");
  }
}

// The strings are the registered names and are separate from the C++ identifiers, so renaming a
// member does not rename its entry. The two save routines are not registered; they are reached
// through the toggle operations.
void SettingsMenu::reflect(engine::TypeBuilder<SettingsMenu>& t) {
  t.field("qualityLevel", &SettingsMenu::qualityLevel);
  t.field("controlType", &SettingsMenu::controlType);
  t.field("depthOfField", &SettingsMenu::depthOfField);
  t.field("motionBlur", &SettingsMenu::motionBlur);
  t.field("wheelSmoke", &SettingsMenu::wheelSmoke);
  t.field("displayFPS", &SettingsMenu::displayFPS);
  t.field("dynamicCamera", &SettingsMenu::dynamicCamera);
  t.field("Balloons", &SettingsMenu::Balloons);
  t.field("AccelSensibility", &SettingsMenu::AccelSensibility);
  t.field("AccelSensibilityInfo", &SettingsMenu::AccelSensibilityInfo);
  t.field("musicVolume", &SettingsMenu::musicVolume);
  t.field("musicVolumeInfo", &SettingsMenu::musicVolumeInfo);
  t.field("positionUI", &SettingsMenu::positionUI);
  t.field("localPosition", &SettingsMenu::localPosition);
  t.operation("Accelometer_Sensibility", &SettingsMenu::Accelometer_Sensibility);
  t.operation("Music_Volume", &SettingsMenu::Music_Volume);
  t.operation("Set_QualityLevel", &SettingsMenu::Set_QualityLevel);
  t.operation("Toggle_LocalPosition", &SettingsMenu::Toggle_LocalPosition);
  t.operation("Toggle_PositionUI", &SettingsMenu::Toggle_PositionUI);
  t.operation("Set_ControlType", &SettingsMenu::Set_ControlType);
  t.operation("Set_DOF", &SettingsMenu::Set_DOF);
  t.operation("Set_MotionBlur", &SettingsMenu::Set_MotionBlur);
  t.operation("Set_WheelSmoke", &SettingsMenu::Set_WheelSmoke);
  t.operation("Set_Balloons", &SettingsMenu::Set_Balloons);
  t.operation("Set_DisplayFPS", &SettingsMenu::Set_DisplayFPS);
  t.operation("Set_DynamicCamera", &SettingsMenu::Set_DynamicCamera);
}

}  // namespace Quenlar
