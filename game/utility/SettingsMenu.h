#pragma once
// The settings panel: graphics quality, control type, tilt sensitivity, music volume and the
// display switches. Before its first frame it loads every widget from the settings store without
// notifying, so loading saves nothing and runs no quality table. Each operation is bound to its
// widget's value-changed event (no code calls them): it reads its own widget, saves the key at
// once and applies the value to whatever the current scene holds. The panel works with or
// without a race in the scene: every target of a setter (input component, cars, race manager,
// Load_Settings, Disable_Objects, FPSCounter, volumes) is optional.
//
// Widget -> key ("switch" dropdowns: 0 off, 1 on):
//   qualityLevel      dropdown 0..5       "QualityLevel"      the panel's quality table
//   controlType       dropdown 0, 1, 2    "ControlType"       arrow buttons, joystick, tilt
//   depthOfField      switch              "DOF"               the first volume's depth of field
//   motionBlur        switch              "MotionBlur"        the first volume's motion blur
//   wheelSmoke        switch              "Wheel Smoke"       every car's wheel effects
//   displayFPS        switch              "Display FPS"       the frame-rate panel
//   dynamicCamera     switch              "Dynamic Camera"    read by cars when they start
//   Balloons          switch              "Balloons"          the scene's balloons
//   AccelSensibility  slider (float)      "accelSensibility"  tilt steering gain
//   musicVolume       slider (float)      "Music"             the scene's music volume
//   positionUI        toggle (3/0)        "ShowPositionUI"    the race's position panel
//   localPosition     toggle (3/0)        "ShowLocalPosition" the cars' rank markers
// The two info labels show their slider's value as text ("100", "0.7").
//
// The toggles save at the end of the frame in which they changed (also at time scale 0), reading
// the toggle as it is then.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <cstdint>
#include <string_view>

namespace Quenlar {

class SettingsMenu : public engine::Component {
 public:
  engine::Ref<engine::Dropdown> qualityLevel;    // six entries, quality 0 to 5
  engine::Ref<engine::Dropdown> controlType;     // 0 arrow buttons, 1 joystick, 2 tilt
  engine::Ref<engine::Dropdown> depthOfField;    // 0 off, 1 on
  engine::Ref<engine::Dropdown> motionBlur;      // 0 off, 1 on
  engine::Ref<engine::Dropdown> wheelSmoke;      // 0 off, 1 on
  engine::Ref<engine::Dropdown> displayFPS;      // 0 off, 1 on
  engine::Ref<engine::Dropdown> dynamicCamera;   // 0 off, 1 on
  engine::Ref<engine::Dropdown> Balloons;        // 0 off, 1 on
  engine::Ref<engine::Slider> AccelSensibility;  // tilt steering gain
  engine::Ref<engine::Text> AccelSensibilityInfo;  // shows the tilt value
  engine::Ref<engine::Slider> musicVolume;       // music volume, linear gain
  engine::Ref<engine::Text> musicVolumeInfo;     // shows the music value
  engine::Ref<engine::Toggle> positionUI;        // the race's position panel
  engine::Ref<engine::Toggle> localPosition;     // the cars' rank markers

  // Setters bound to the widgets; each saves its key first, then applies it.
  void Accelometer_Sensibility();
  void Music_Volume();
  void Set_QualityLevel();
  void Toggle_LocalPosition();
  void Toggle_PositionUI();
  void Set_ControlType();
  void Set_DOF();
  void Set_MotionBlur();
  void Set_WheelSmoke();
  void Set_Balloons();
  void Set_DisplayFPS();
  void Set_DynamicCamera();

  // The timed sequences behind the two toggles: wait until the end of the frame, then save the
  // toggle's state and apply it.
  engine::Routine Toggle_LocalPosition_Save();
  engine::Routine Toggle_PositionUI_Save();

  void start() override;

  static void reflect(engine::TypeBuilder<SettingsMenu>& t);

 private:
  // Logs once that the widget `field` is missing; the step that needs it is skipped.
  void report_missing(std::string_view field);
  void update_input_type();
};

}  // namespace Quenlar
