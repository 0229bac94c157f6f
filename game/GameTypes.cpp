/*
 * Fills the field registry with the game's component types, so that a type name met in scene or
 * template data leads to a C++ class. All the work is one function with a flat run of calls, each
 * pairing a class with a separately written string, then the race report and three render
 * features. Nothing is kept in this code itself; the results live in the registry, the report
 * contributors and the feature registrations. It has to run before the first scene of the game is
 * loaded. A new component needs its header in the includes and its own line in the list.
 */
#include "game/GameTypes.h"

#include "effects/skid_marks/SkidMarks.h"
#include "effects/skid_marks/Skidmarks_Manager.h"
#include "effects/skid_marks/WheelEffects.h"
#include "effects/screen_space_reflection/ScreenSpaceReflectionRegistration.h"
#include "effects/sky/SkyFeatureRegistration.h"
#include "effects/volumetric_clouds/CloudsFeatureRegistration.h"
#include "engine/core/TypeRegistry.h"
#include "game/Pyxo_WindController.h"
#include "game/RaceRunner.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Checkpoint_Trigger.h"
#include "game/ai/Crack_Trigger.h"
#include "game/ai/Lap_Trigger.h"
#include "game/ai/Race_Manager.h"
#include "game/ai/Random_Car_Speed.h"
#include "game/ai/Speed_Limiter.h"
#include "game/ai/Waypoint_System.h"
#include "game/ai/WrongWay_Manager.h"
#include "game/ai/WrongWay_Trigger.h"
#include "game/car/Axle.h"
#include "game/car/CarDamage.h"
#include "game/car/CollisionEffects.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/car/WheelSkidmarks.h"
#include "game/utility/Billboard.h"
#include "game/utility/CameraCulling.h"
#include "game/utility/CameraRotator.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/CarSelect.h"
#include "game/utility/Cloud_Billboard.h"
#include "game/utility/ControllSelection.h"
#include "game/utility/CustomCameraView.h"
#include "game/utility/Disable_Objects.h"
#include "game/utility/DrelmManager.h"
#include "game/utility/FPSCounter.h"
#include "game/utility/Imposter_Exposure.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Joystick.h"
#include "game/utility/LevelSelect.h"
#include "game/utility/Load_Settings.h"
#include "game/utility/MainMenu.h"
#include "game/utility/MainUtility.h"
#include "game/utility/Nitro.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Pyxo_WindController.h"
#include "game/utility/RPM.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/RainLights.h"
#include "game/utility/Rain_Effect.h"
#include "game/utility/Rotator.h"
#include "game/utility/Screen_Mud.h"
#include "game/utility/SettingsMenu.h"
#include "game/utility/ShadowProjector_Settings.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/SmoothFollow.h"
#include "game/utility/SmoothFollow2.h"
#include "game/utility/Start_Counter.h"
#include "game/utility/Start_Finish_UI.h"
#include "game/utility/Start_Neons.h"
#include "game/utility/SteeringWheel.h"
#include "game/utility/TextureVideo.h"
#include "game/utility/TimedObjectDetroyer.h"
#include "game/utility/Timer.h"
#include "game/utility/Track_Camera_Manager.h"
#include "game/utility/UV_Panner.h"
#include "game/utility/customize/Car_Color.h"
#include "game/utility/customize/Neon_Loader.h"
#include "game/utility/customize/Ring_Loader.h"
#include "game/utility/customize/Roof_Loader.h"
#include "game/utility/customize/Spoiler_Loader.h"
#include "game/utility/customize/Custume_Item_Loader.h"
#include "game/utility/customize/Suspension_Loader.h"
#include "game/utility/customize/ColorLoader.h"
#include "game/utility/customize/Select_CarColor.h"
#include "game/utility/customize/Car_Neon.h"
#include "game/utility/customize/Car_Ring.h"
#include "game/utility/customize/Car_Roof.h"
#include "game/utility/customize/Car_Spoiler.h"
#include "game/utility/customize/Custume_Item.h"
#include "game/utility/customize/Car_Suspension.h"
#include "game/utility/customize/ColorPicker.h"
#include "game/utility/customize/Garage_Settings.h"

namespace game {

// Runs straight through without a branch or a return value, so a caller learns nothing about the
// outcome of a single registration. Because the first registration of a type is kept, a second
// call with another string does not rename it: the line here must be edited instead. The compiler
// does not compare the string with the class, so renaming a class leaves its registered name as it
// was until the string is changed too, and data written with the old name depends on that string.
void register_game_types() {
  // One line per component type; the registry name is the class name without its namespace.
  engine::register_component<Quenlar::MainUtility>("MainUtility");
  // Written without the Quenlar qualifier that its neighbours carry, since this class is not
  // looked up in that namespace: from inside game, the plain name resolves in game or in the
  // global namespace.
  engine::register_component<DrelmManager>("DrelmManager");
  engine::register_component<Quenlar::LevelSelect>("LevelSelect");
  engine::register_component<Quenlar::CarSelect>("CarSelect");
  engine::register_component<Quenlar::MainMenu>("MainMenu");
  // The string repeats the spelling of the class, double l included, as do "TimedObjectDetroyer"
  // and "Custume_Item" further down. Data refers to the type by this exact text, so respelling it
  // here means changing that data as well.
  engine::register_component<Quenlar::ControllSelection>("ControllSelection");
  engine::register_component<Quenlar::InputSystem>("InputSystem");
  engine::register_component<Quenlar::Joystick>("Joystick");
  engine::register_component<Quenlar::SteeringWheel>("SteeringWheel");
  engine::register_component<Quenlar::CameraSwitch>("CameraSwitch");
  engine::register_component<Quenlar::SmoothFollow>("SmoothFollow");
  engine::register_component<Quenlar::SmoothFollow2>("SmoothFollow2");
  engine::register_component<Quenlar::CustomCameraView>("CustomCameraView");
  engine::register_component<Quenlar::Shake_Utility>("Shake_Utility");
  engine::register_component<Quenlar::CameraCulling>("CameraCulling");
  engine::register_component<Quenlar::CameraRotator>("CameraRotator");
  engine::register_component<Quenlar::Billboard>("Billboard");
  engine::register_component<Quenlar::Track_Camera_Manager>("Track_Camera_Manager");
  // Car_AI looks for this component on its own object in start() and drives the car through it,
  // writing steerInput and a throttleInput of -1, 0 or 1. A car without it logs an error and is
  // not driven.
  engine::register_component<Quenlar::EasyCarController>("EasyCarController");
  engine::register_component<Quenlar::Axle>("Axle");
  engine::register_component<Quenlar::EasyCarAudio>("EasyCarAudio");
  // Its reflect() lists running state, such as carSpeed and isReversing, beside the settings, and
  // offers GotoNextPoint as an operation. Those strings are names for data and bindings just like
  // the type name here, so they need the same care when members are renamed.
  engine::register_component<Quenlar::Car_AI>("Car_AI");
  // Car_AI::start() finds this component on the object named by its pathName and takes over the
  // waypoint list. With no such object, no such component or an empty list, the car does not
  // steer.
  engine::register_component<Quenlar::Waypoint_System>("Waypoint_System");
  engine::register_component<Quenlar::Random_Car_Speed>("Random_Car_Speed");
  engine::register_component<Quenlar::WheelSkidmarks>("WheelSkidmarks");
  // This type and the next two come from headers under effects/skid_marks but belong to namespace
  // Quenlar, and they are registered one by one here like the game's own components.
  engine::register_component<Quenlar::Skidmarks_Manager>("Skidmarks_Manager");
  engine::register_component<Quenlar::SkidMarks>("SkidMarks");
  engine::register_component<Quenlar::WheelEffects>("WheelEffects");
  engine::register_component<Quenlar::CollisionEffects>("CollisionEffects");
  engine::register_component<Quenlar::CarDamage>("CarDamage");
  engine::register_component<Quenlar::Screen_Mud>("Screen_Mud");
  // The race report takes the first Race_Manager it finds in the world, and adds nothing to the
  // report when there is none.
  engine::register_component<Quenlar::Race_Manager>("Race_Manager");
  // Car_AI sets this component to lap 0 and checkpoint 0 at the start, and the race report later
  // reads its racer name, lap and checkpoint. A car object without it gets no race fields.
  engine::register_component<Quenlar::Car_Position>("Car_Position");
  // Car_AI::init_progress() takes entry 0 of its checkpoints as the car's first target, so that
  // entry has to be set before the cars start.
  engine::register_component<Quenlar::Checkpoint_Manager>("Checkpoint_Manager");
  engine::register_component<Quenlar::Checkpoint_Trigger>("Checkpoint_Trigger");
  engine::register_component<Quenlar::Lap_Trigger>("Lap_Trigger");
  engine::register_component<Quenlar::Start_Counter>("Start_Counter");
  engine::register_component<Quenlar::Start_Neons>("Start_Neons");
  engine::register_component<Quenlar::Pause_Menu>("Pause_Menu");
  engine::register_component<Quenlar::Start_Finish_UI>("Start_Finish_UI");
  engine::register_component<Quenlar::Nitro_Feature>("Nitro_Feature");
  engine::register_component<Quenlar::Racer_Nitro>("Racer_Nitro");
  engine::register_component<Quenlar::Nitro>("Nitro");
  engine::register_component<Quenlar::RPM>("RPM");
  engine::register_component<Quenlar::Timer>("Timer");
  engine::register_component<Quenlar::TextureVideo>("TextureVideo");
  engine::register_component<Quenlar::Speed_Limiter>("Speed_Limiter");
  engine::register_component<Quenlar::WrongWay_Manager>("WrongWay_Manager");
  engine::register_component<Quenlar::WrongWay_Trigger>("WrongWay_Trigger");
  engine::register_component<Quenlar::Crack_Trigger>("Crack_Trigger");
  engine::register_component<Quenlar::SettingsMenu>("SettingsMenu");
  engine::register_component<Quenlar::FPSCounter>("FPSCounter");
  engine::register_component<Quenlar::Load_Settings>("Load_Settings");
  engine::register_component<Quenlar::Disable_Objects>("Disable_Objects");
  engine::register_component<Quenlar::ShadowProjector_Settings>("ShadowProjector_Settings");
  engine::register_component<Quenlar::RainLights>("RainLights");
  engine::register_component<Quenlar::Rain_Effect>("Rain_Effect");
  engine::register_component<Quenlar::Cloud_Billboard>("Cloud_Billboard");
  engine::register_component<Quenlar::Imposter_Exposure>("Imposter_Exposure");
  engine::register_component<::Pyxo_WindController>("Pyxo_WindController");
  // The one name here that keeps its namespace. The class shares its short name with the global
  // one registered just before, and the prefix keeps the two apart: their default frequencies
  // differ, 0.047 here against 0.03 there, so data that names the wrong one gets other wind.
  engine::register_component<Quenlar::Pyxo_WindController>("Quenlar.Pyxo_WindController");
  engine::register_component<Quenlar::Rotator>("Rotator");
  engine::register_component<Quenlar::UV_Panner>("UV_Panner");
  engine::register_component<Quenlar::TimedObjectDetroyer>("TimedObjectDetroyer");
  // Garage customisation: the loaders on the car templates, the selectors of the garage panel.
  engine::register_component<Quenlar::Car_Color>("Car_Color");
  // Neon, ring, roof, spoiler, custom item and suspension each have two types, a loader in this
  // group and a selector below, registered separately.
  engine::register_component<Quenlar::Neon_Loader>("Neon_Loader");
  engine::register_component<Quenlar::Ring_Loader>("Ring_Loader");
  engine::register_component<Quenlar::Roof_Loader>("Roof_Loader");
  engine::register_component<Quenlar::Spoiler_Loader>("Spoiler_Loader");
  engine::register_component<Quenlar::Custume_Item_Loader>("Custume_Item_Loader");
  engine::register_component<Quenlar::Suspension_Loader>("Suspension_Loader");
  engine::register_component<Quenlar::ColorLoader>("ColorLoader");
  engine::register_component<Quenlar::Select_CarColor>("Select_CarColor");
  engine::register_component<Quenlar::Car_Neon>("Car_Neon");
  engine::register_component<Quenlar::Car_Ring>("Car_Ring");
  engine::register_component<Quenlar::Car_Roof>("Car_Roof");
  engine::register_component<Quenlar::Car_Spoiler>("Car_Spoiler");
  engine::register_component<Quenlar::Custume_Item>("Custume_Item");
  engine::register_component<Quenlar::Car_Suspension>("Car_Suspension");
  engine::register_component<Quenlar::ColorPicker>("ColorPicker");
  engine::register_component<Quenlar::Garage_Settings>("Garage_Settings");
  // The race fields of the end-of-run report.
  install_game_report();
  // The render features with their volume components, which the track scenes and the pipeline
  // settings document name.
  effects::register_sky_feature();
  // Like the sky, this feature registers through its own function, so what it adds does not show
  // in the list above.
  effects::register_screen_space_reflection_feature();
  effects::register_clouds_feature();
}

}  // namespace game
