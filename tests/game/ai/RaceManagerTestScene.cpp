/*
 * Builds a complete small race in a test world: cameras, track, race manager with its input, user
 * interface, countdown, pause menu and car templates. The constructor creates the objects first
 * and then wires their pointers into the manager and panel fields, keeping the same pointers as
 * members so that tests can inspect them. It steps no frame itself, so a test can still change
 * settings, input or manager fields before the first one. Cars are built as templates in a
 * separate store and become race cars once frames run; the lookups at the end find them through
 * the manager's list of positions.
 */
#include "RaceManagerTestScene.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Text.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Race_Manager.h"
#include "game/ai/Waypoint_System.h"
#include "game/car/EasyCarAudio.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Joystick.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/Start_Counter.h"
#include "game/utility/Start_Finish_UI.h"
#include "game/utility/Start_Neons.h"

namespace racescene {

using engine::Object;
using engine::Vec3;

namespace {

constexpr int kRankMarkers = 4;  // one per car of the largest race here

// Returns the text component rather than its object, because the tests compare and the manager
// fields hold the component.
engine::Text* label(engine::World& w, const std::string& name, Object* parent, const std::string& text = "") {
  auto* t = w.create_object(name, parent)->add_component<engine::Text>();
  t->text = text;
  return t;
}

// Creates the object active and switches it off at once, so a later active state shows that game
// code turned it on.
Object* hidden(engine::World& w, const std::string& name, Object* parent = nullptr) {
  Object* o = w.create_object(name, parent);
  o->set_active(false);
  return o;
}

// A test car in the template store with the race parts the controller's test car lacks.
Object* car_template(engine::World& store, engine::World& scene, const std::string& name, const std::string& tag,
                     bool player) {
  testcar::TestCarOptions o;
  o.name = name;
  o.tag = tag;
  o.brake_material_name = "BrakeLight " + name;
  // The lambda captures the locals by reference, so it is only valid while this function runs;
  // build_test_car has to call it before returning.
  o.configure = [&](testcar::TestCar& car) {
    // Searched in the scene's world, not in the store that holds the template.
    car.audio->shakeUtility = scene.find_first<Quenlar::Shake_Utility>();  // as the audio finds it at start
    auto* progress = car.root->add_component<Quenlar::Car_Position>();
    progress->RacerName = name;
    // Index 0 holds "Rank 1" and index 3 "Rank 4", so the list index is the zero-based rank. The
    // markers are children of the car root and belong to that template.
    for (int k = 0; k < kRankMarkers; ++k)
      progress->localPositions.emplace_back(hidden(store, "Rank " + std::to_string(k + 1), car.root));
    // One nitro type per role: the release test looks for Nitro_Feature on slot 0 and Racer_Nitro
    // on the other slots.
    if (player)
      car.root->add_component<Quenlar::Nitro_Feature>();
    else
      car.root->add_component<Quenlar::Racer_Nitro>();
  };
  return testcar::build_test_car(store, o).root;
}

}  // namespace

// options.cars may be at most 4, since the slots after the player's index into three racer
// templates.
RaceScene::RaceScene(const Options& options) {
  engine::World& w = env.world();
  engine::World& store = env.runtime().templates();
  // Stored unchecked and before any frame runs, so that out-of-range ids such as 2 or -1 reach the
  // manager's own fallback to car 0.
  Quenlar::settings::write(Quenlar::settings::CarID(), options.car_id);

  testcar::build_ground(w);
  testcar::build_main_camera(w);
  main_camera = w.find("Main Camera");
  main_camera->add_component<engine::AudioListener>();
  second_camera = w.create_object("Chase Camera");
  // Camera and listener both start disabled, leaving the main camera's pair as the active one
  // until a test switches cameras.
  second_camera->add_component<engine::render::Camera>()->set_enabled(false);
  second_camera->add_component<engine::AudioListener>()->set_enabled(false);
  cameras = w.create_object("Camera Switch")->add_component<Quenlar::CameraSwitch>();
  cameras->cameras = {nullptr, second_camera};  // entry 0 becomes "Main Camera" at its start

  // The track: checkpoints and the path far ahead of the grid, so no car reaches them here.
  auto* checkpoints = w.create_object("Checkpoints")->add_component<Quenlar::Checkpoint_Manager>();
  // Checkpoints lie at z = 500 and 1000, the waypoints below at z = 100, 200 and 300, while the
  // grid is at z = 0. Tests therefore set currentLap by hand to change the ranking.
  for (int i = 0; i < 2; ++i) {
    Object* cp = w.create_object("Checkpoint " + std::to_string(i), &checkpoints->object());
    cp->transform().set_position(Vec3(0.0f, 0.0f, 500.0f + 500.0f * float(i)));
    checkpoints->checkpoints.emplace_back(&cp->transform());
  }
  auto* path = w.create_object("Path_1")->add_component<Quenlar::Waypoint_System>();
  for (int i = 0; i < 3; ++i) {
    Object* way = w.create_object("Way " + std::to_string(i), &path->object());
    way->transform().set_position(Vec3(0.0f, 0.0f, 100.0f * float(i + 1)));
    path->waypoints.emplace_back(&way->transform());
  }

  // The race manager with its input below it.
  Object* manager = w.create_object("Race Manager");
  race = manager->add_component<Quenlar::Race_Manager>();
  race->timeScale = options.time_scale;
  Object* input_object = w.create_object("Input", manager);
  input = input_object->add_component<Quenlar::InputSystem>();
  input->joystick = w.create_object("Joystick", input_object);
  input->joystick->add_component<Quenlar::Joystick>();
  input->arrowKeys = w.create_object("Arrow Keys", input_object);

  // The UI.
  Object* canvas = w.create_object("Canvas");
  hud = w.create_object("HUD", canvas);
  player_info = label(w, "Position Info", hud);
  lap_info = label(w, "Lap Info", hud);
  position_panel = w.create_object("Positions", canvas);
  // Five rows for at most four cars: the last one must keep the text "row", which shows that the
  // manager leaves surplus rows alone.
  for (int i = 0; i < 5; ++i) rows.push_back(label(w, "Row " + std::to_string(i + 1), position_panel, "row"));
  mobile_controls = w.create_object("Mobile Controls", canvas);
  start_panel = w.create_object("Start Finish Panel", canvas);
  panel = start_panel->add_component<Quenlar::Start_Finish_UI>();
  start_button = w.create_object("Start Button", start_panel);
  money = label(w, "Total Scores", start_panel);
  finish_menu = hidden(w, "Finish Menu", start_panel);
  panel->finishRaceMenu = finish_menu;
  panel->raceUI = hud;
  panel->startButton = start_button;
  panel->totalScores = money;
  panel->goldIcon = hidden(w, "Gold", finish_menu);
  panel->bronzeIcon = hidden(w, "Bronze", finish_menu);
  panel->silverIcon = hidden(w, "Silver", finish_menu);
  panel->noAward = hidden(w, "No Award", finish_menu);
  // The driver labels start as "driver" so that an unfilled place is recognisable; in a two-car
  // race the third label still reads that after the finish.
  for (int i = 0; i < 3; ++i) {
    panel->positions.emplace_back(label(w, "Place " + std::to_string(i + 1), finish_menu, std::to_string(i + 1)));
    finish_names.push_back(label(w, "Driver " + std::to_string(i + 1), finish_menu, "driver"));
    panel->driversName.emplace_back(finish_names.back());
  }
  // One panel serves as both start and finish screen. After the finish it is active again, and the
  // hidden start button and visible finish menu tell the two uses apart.
  race->startUI = start_panel;
  race->raceFinishUI = start_panel;
  race->raceUI = hud;
  race->positionUI = position_panel;
  race->mobileControls = mobile_controls;
  race->playerInfo = player_info;
  race->lapInfo = lap_info;
  for (engine::Text* row : rows) race->racerInfo.emplace_back(row);

  // The countdown with its beep and lights.
  auto* lights = w.create_object("Start Lights")->add_component<Quenlar::Start_Neons>();
  lights->neonMaterials.emplace_back(
      env.runtime().assets().add(engine::render::Material::create(nullptr), "Start Neon"));
  countdown = w.create_object("Countdown");
  auto* beep = countdown->add_component<engine::AudioSource>();
  // Keeps the beep from sounding by itself when the scene starts.
  beep->set_play_on_awake(false);
  counter = countdown->add_component<Quenlar::Start_Counter>();
  // These must begin hidden: the timing test counts a countdown each time counter 0 goes from
  // inactive to active.
  for (int i = 0; i < 4; ++i) counters.push_back(hidden(w, "Counter " + std::to_string(i), countdown));
  counter->counter_0 = counters[0];
  counter->counter_1 = counters[1];
  counter->counter_2 = counters[2];
  counter->counter_3 = counters[3];

  pause = w.create_object("Pause Menu")->add_component<Quenlar::Pause_Menu>();
  pause->pauseMenu = hidden(w, "Pause Panel", canvas);
  pause->Loading = label(w, "Loading", canvas);

  // The cars.
  for (const char* name : {"Blue", "Green"}) player_templates.push_back(car_template(store, w, name, "Player", true));
  // The order fixes the grid: Red takes slot 1, Yellow slot 2 and Black slot 3.
  for (const char* name : {"Red", "Yellow", "Black"})
    racer_templates.push_back(car_template(store, w, name, "Racer", false));
  race->playerPrefabs = {player_templates[0], player_templates[1]};
  // With four cars the list is Black, Red, Yellow, Black, and set-up replaces entry 0 by the
  // chosen player car. Without this entry every racer would move up one slot and the list would no
  // longer match the spawn points.
  race->racerPrefabs.emplace_back(racer_templates[2]);  // the placeholder of the player's slot
  for (int i = 1; i < options.cars; ++i) race->racerPrefabs.emplace_back(racer_templates[size_t(i - 1)]);
  Object* grid = w.create_object("Grid");
  for (int i = 0; i < options.cars; ++i) {
    Object* spawn = w.create_object("Spawn " + std::to_string(i), grid);
    // Slots stand at x = 1, 5, 9 and 13. The checkpoints are at x = 0, so at equal z a lower slot
    // is slightly nearer to them, which keeps grid order when laps are equal.
    spawn->transform().set_position(Vec3(1.0f + 4.0f * float(i), 0.2f, 0.0f));
    spawns.push_back(&spawn->transform());
    race->spawnPositions.emplace_back(spawns.back());
  }
}

// Holds the key down for exactly one frame. The release is injected without stepping, so it takes
// effect in the frames the caller runs next.
void RaceScene::tap_start_key() {
  env.runtime().input().inject_key(race->startKey, true);
  frames(1);
  env.runtime().input().inject_key(race->startKey, false);
}

// Returns null for an id out of range, which includes every id before the manager's set-up in the
// first frame has filled carPositions.
Quenlar::Car_Position* RaceScene::position(int id) const {
  if (id < 0 || size_t(id) >= race->carPositions.size()) return nullptr;
  return race->carPositions[size_t(id)].get();
}

// Goes through the car's Car_Position to reach its object, so it is null in the same cases as
// position().
engine::Object* RaceScene::car(int id) const {
  Quenlar::Car_Position* p = position(id);
  return p ? &p->object() : nullptr;
}

}  // namespace racescene
