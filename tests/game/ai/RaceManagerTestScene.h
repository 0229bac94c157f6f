#pragma once
// A whole race scene built in code for the race manager's tests: everything the scene contract
// asks for, with car templates in the runtime's template store.
//
//   racescene::RaceScene s({.time_scale = 2});   // built, not started
//   s.race->totalLaps = 1;                        // edit before the first frame
//   s.frames(193);                                // set-up ran in frame 1; start panel after 3 s
//
// The scene: a flat "Ground", "Main Camera" (camera, listener, shake) and a second camera in the
// camera switch; "Race Manager" with the InputSystem below it (Mobile control, so the start
// sequence shows the on-screen controls and tests set the throttle through motorInput); the start
// and finish panel with its Start_Finish_UI (three finish rows, money label, icons), the HUD, the
// ranking panel with five rows, the on-screen controls; the countdown with its beep, four counters
// and the start lights; the pause menu; a checkpoint list and "Path_1" far down +z.
//
// Templates: player cars "Blue" (CarID 0) and "Green" (1), tagged "Player", each with a
// Nitro_Feature; racers "Red", "Yellow", "Black", tagged "Racer", each with a Racer_Nitro. Every
// template is a test car (1200 kg) with a Car_Position named as the template and one hidden rank
// marker per car. racerPrefabs = {placeholder, Red, Yellow, Black} cut to `cars`, and a spawn
// point per car 4 m apart across the grid, each further from the checkpoints than the one before
// (so that cars standing on the grid rank in grid order).

#include "../TestCar.h"

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {
class Text;
class Transform;
}  // namespace engine

namespace Quenlar {
class CameraSwitch;
class InputSystem;
class Pause_Menu;
class Race_Manager;
class Start_Counter;
class Start_Finish_UI;
class Car_Position;
}  // namespace Quenlar

namespace racescene {

inline constexpr float kDt = 1.0f / 64.0f;  // real seconds per frame: exact in binary
inline constexpr int kFramesPerSecond = 64;

struct Options {
  float time_scale = 1.0f;  // T
  int cars = 4;             // entries of racerPrefabs (2 to 4)
  int car_id = 1;           // stored "CarID"
};

class RaceScene {
 public:
  explicit RaceScene(const Options& options = {});

  void frames(int n) { env.frames(n, kDt); }
  // Presses the start key in the next frame and releases it in the one after.
  void tap_start_key();
  // The spawned car with RacerID i (its Car_Position's object), or null.
  engine::Object* car(int id) const;
  Quenlar::Car_Position* position(int id) const;

  testcar::CarRuntime env;
  Quenlar::Race_Manager* race = nullptr;
  Quenlar::InputSystem* input = nullptr;
  Quenlar::Start_Finish_UI* panel = nullptr;
  Quenlar::Start_Counter* counter = nullptr;
  Quenlar::Pause_Menu* pause = nullptr;
  Quenlar::CameraSwitch* cameras = nullptr;
  engine::Object* main_camera = nullptr;
  engine::Object* second_camera = nullptr;
  engine::Object* start_panel = nullptr;     // startUI and raceFinishUI
  engine::Object* start_button = nullptr;
  engine::Object* finish_menu = nullptr;
  engine::Object* hud = nullptr;             // raceUI, also the panel's raceUI
  engine::Object* position_panel = nullptr;  // positionUI
  engine::Object* mobile_controls = nullptr;
  engine::Object* countdown = nullptr;
  std::vector<engine::Object*> counters;     // counter_0..3
  engine::Text* player_info = nullptr;
  engine::Text* lap_info = nullptr;
  engine::Text* money = nullptr;
  std::vector<engine::Text*> rows;           // racerInfo, five rows
  std::vector<engine::Text*> finish_names;   // Start_Finish_UI.driversName, three rows
  std::vector<engine::Object*> player_templates;
  std::vector<engine::Object*> racer_templates;  // Red, Yellow, Black
  std::vector<engine::Transform*> spawns;
};

}  // namespace racescene
