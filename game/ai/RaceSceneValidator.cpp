/*
 * Checks the race manager's settings, its car templates and the objects of the loaded scene, and
 * writes a line of text for each problem, usually with its effect on the race. It changes nothing
 * in the scene: the outcome is the list of lines and the index of the player car to use. One
 * Checker makes a single pass in a fixed order. Checking the templates also gathers racer names
 * and path names, which later steps compare between cars or look up in the scene.
 */
#include "game/ai/RaceSceneValidator.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Checkpoint_Manager.h"
#include "game/ai/Race_Manager.h"
#include "game/ai/Waypoint_System.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Shake_Utility.h"
#include "game/utility/Start_Counter.h"
#include "game/utility/Start_Finish_UI.h"

#include <map>
#include <set>

namespace Quenlar {
namespace {

// State of a single check. The counts, names and paths are not reset between runs, so each check
// needs its own Checker. It holds references to the manager and the report, and both must outlive
// it.
class Checker {
 public:
  Checker(const Race_Manager& manager, RaceSceneReport& out)
      : manager_(manager), world_(manager.world()), path_(manager.object().path()), out_(out) {}

  void run(int storedCarID);

 private:
  void problem(const std::string& where, const std::string& line) { out_.problems.push_back(where + ": " + line); }
  void manager_problem(const std::string& line) { problem(path_, line); }

  void player_slot(int storedCarID);
  void racers_and_spawn_points();
  void panels();
  void scene();
  // One car template of the race: `list` and `index` say where it comes from; `player` whether it
  // is a player's car (tagged "Player"), else a racer.
  void car_template(const engine::Object& car, const std::string& list, size_t index, bool player);

  const Race_Manager& manager_;
  engine::World& world_;
  std::string path_;
  RaceSceneReport& out_;
  size_t cars_ = 0;  // cars the race will have
  // RacerName -> the templates carrying it, in check order: racers, and the player's cars (only
  // one of which races, so they may share a name among themselves).
  std::map<std::string, std::vector<std::string>> racer_names_;
  std::map<std::string, std::vector<std::string>> player_names_;
  std::set<std::string> paths_;  // Car_AI.pathName of every template
};

// The order matters: player_slot fills player_names_ before racers_and_spawn_points compares
// names, and both fill paths_ before scene looks the paths up.
void Checker::run(int storedCarID) {
  // Set before any template is checked, because car_template compares the rank markers with it. It
  // is the size of the list, so empty entries count too.
  cars_ = manager_.racerPrefabs.size();
  player_slot(storedCarID);
  racers_and_spawn_points();
  panels();
  scene();
}

// Settles which player car is used, then checks the whole list. An index outside the list is
// reported and replaced by 0: with 3 cars, a stored 3 or -1 becomes 0, while 2 is kept.
void Checker::player_slot(int storedCarID) {
  const size_t n = manager_.playerPrefabs.size();
  out_.carID = storedCarID;
  if (n == 0) {
    manager_problem("Race_Manager.playerPrefabs: empty; the player's slot keeps racerPrefabs[0]");
    out_.carID = 0;
    // Returns here because the index 0 just stored has no entry behind it to check.
    return;
  }
  if (storedCarID < 0 || size_t(storedCarID) >= n) {
    manager_problem("Race_Manager.playerPrefabs: \"CarID\" " + std::to_string(storedCarID) + " is outside the " +
                    std::to_string(n) + " player cars; car 0 is used");
    out_.carID = 0;
  }
  // Every entry may be picked by "CarID", so each is checked.
  for (size_t k = 0; k < n; ++k) {
    const engine::Object* car = manager_.playerPrefabs[k].get();
    if (!car) {
      // carID already lies within the list here, so the cast is harmless. An empty entry at that
      // index affects this race, whereas any other matters only if it is picked, hence the two
      // wordings.
      if (k == size_t(out_.carID))
        manager_problem("Race_Manager.playerPrefabs[" + std::to_string(k) +
                        "]: empty; the player's slot keeps racerPrefabs[0]");
      else
        manager_problem("Race_Manager.playerPrefabs[" + std::to_string(k) + "]: empty; \"CarID\" " +
                        std::to_string(k) + " would leave the player's slot as it is");
      continue;
    }
    car_template(*car, "playerPrefabs", k, true);
  }
}

// Checks the racers' templates, the spawn points for all cars, and names shared between cars. It
// relies on player_slot having recorded the player cars' names.
void Checker::racers_and_spawn_points() {
  if (cars_ == 0) {
    manager_problem("Race_Manager.racerPrefabs: empty; no car is spawned");
    return;
  }
  // Starts at 1 because slot 0 is the player's, and the cars meant for it are checked in
  // player_slot.
  for (size_t i = 1; i < cars_; ++i) {
    const engine::Object* car = manager_.racerPrefabs[i].get();
    if (!car)
      manager_problem("Race_Manager.racerPrefabs[" + std::to_string(i) + "]: empty; car " + std::to_string(i) +
                      " is not spawned");
    else
      car_template(*car, "racerPrefabs", i, false);
  }
  const size_t points = manager_.spawnPositions.size();
  // Starts at 0, since the player's car needs a spawn point as well. With 6 cars and 4 points,
  // indexes 4 and 5 are reported as missing; surplus points are not mentioned.
  for (size_t i = 0; i < cars_; ++i) {
    if (i >= points)
      manager_problem("Race_Manager.spawnPositions[" + std::to_string(i) + "]: missing (" + std::to_string(points) +
                      " spawn points for " + std::to_string(cars_) + " cars); car " + std::to_string(i) +
                      " is not spawned");
    else if (!manager_.spawnPositions[i])
      manager_problem("Race_Manager.spawnPositions[" + std::to_string(i) + "]: empty; car " + std::to_string(i) +
                      " is not spawned");
  }
  // Goes through racer names only, so a name shared just by player cars is not reported. A
  // template listed twice among the racers is recorded twice and therefore counts as sharing its
  // name with itself.
  for (const auto& [name, racers] : racer_names_) {
    std::vector<std::string> owners;
    if (auto p = player_names_.find(name); p != player_names_.end()) owners = p->second;
    owners.insert(owners.end(), racers.begin(), racers.end());
    // One owner means the name is unique. A player car and a racer with the same name make two,
    // listed for example as "playerPrefabs[0], racerPrefabs[2]".
    if (owners.size() < 2) continue;
    std::string list;
    for (const std::string& o : owners) list += (list.empty() ? "" : ", ") + o;
    manager_problem("Car_Position.RacerName: \"" + name + "\" is carried by " + list +
                    "; ranks and the finishing place are matched by name, so these cars are confused");
  }
}

// Checks the panels and input objects the race manager refers to. Each is tested on its own, so
// one missing panel does not hide problems with the next.
void Checker::panels() {
  const engine::Object* start = manager_.startUI.get();
  if (!start)
    manager_problem("Race_Manager.startUI: not set; the start panel is not shown and has no money label");
  else if (!start->get_component<Start_Finish_UI>())
    manager_problem("Race_Manager.startUI: " + start->path() +
                    " carries no Start_Finish_UI; the money label is not written");
  // The two panels are compared only when both are set; a missing start panel has been reported
  // above, and its path could not be read for the message.
  if (!manager_.raceFinishUI)
    manager_problem("Race_Manager.raceFinishUI: not set; the finish panel is not shown");
  else if (start && manager_.raceFinishUI.get() != start)
    manager_problem("Race_Manager.raceFinishUI: " + manager_.raceFinishUI->path() + " is not startUI (" +
                    start->path() + "); the finish looks its award up on the start panel, which stays hidden");
  if (!manager_.positionUI) manager_problem("Race_Manager.positionUI: not set; the ranking panel is not switched");
  if (!manager_.mobileControls)
    manager_problem("Race_Manager.mobileControls: not set; the on-screen controls are not switched");
  const auto inputs = manager_.object().get_components_in_children<InputSystem>(true);
  if (inputs.size() != 1)
    manager_problem("InputSystem: " + std::to_string(inputs.size()) +
                    " on the race manager's object and below it, where exactly one belongs; " +
                    (inputs.empty() ? "player input is not switched" : "only the first is switched"));
}

// Looks up the objects the race needs in the scene. A missing one is reported under the manager's
// path, as there is no object to name; one that is found but incomplete is reported under its own
// path.
void Checker::scene() {
  if (const Start_Counter* counter = world_.find_first<Start_Counter>()) {
    if (!counter->object().get_component<engine::AudioSource>())
      problem(counter->object().path(), "Start_Counter: no AudioSource on its object; the countdown runs without its beep");
  } else {
    manager_problem("Start_Counter: none active; the countdown does not run (the cars are released all the same)");
  }
  if (!world_.find_first<Pause_Menu>()) manager_problem("Pause_Menu: none active; the race cannot be paused");
  if (!world_.find_first<CameraSwitch>())
    manager_problem("CameraSwitch: none active; the finish does not switch to camera 0");
  const Checkpoint_Manager* checkpoints = world_.find_first<Checkpoint_Manager>();
  if (!checkpoints)
    manager_problem("Checkpoint_Manager: none active; no progress is measured and no lap is counted");
  else if (checkpoints->checkpoints.empty())
    problem(checkpoints->object().path(), "Checkpoint_Manager.checkpoints: empty; no progress is measured");
  if (!world_.find_with_tag("MainCamera"))
    manager_problem("no active object tagged \"MainCamera\"; the cars' camera effects are skipped");
  if (!world_.find_first<Shake_Utility>())
    manager_problem("Shake_Utility: none active; the cars' camera shake is skipped");
  // paths_ is a set, so ten cars sharing one path name produce at most one line. It is filled by
  // car_template, so this loop finds nothing to check if no template has been checked before.
  for (const std::string& name : paths_) {
    const engine::Object* path = world_.find(name);
    if (!path)
      manager_problem("Car_AI.pathName: no active object named \"" + name + "\"; its computer drivers stand still");
    else if (!path->get_component<Waypoint_System>())
      problem(path->path(), "Car_AI.pathName: the path object carries no Waypoint_System; its computer drivers stand still");
  }
}

// Checks one template and carries on after each problem, so a car lacking several components gets
// a line for each. It also records the car's name and path name for the checks that span several
// cars.
void Checker::car_template(const engine::Object& car, const std::string& list, size_t index, bool player) {
  // Names the list and index as well as the car, so that a template used in several slots can be
  // told apart in the report.
  const std::string where = path_ + ": Race_Manager." + list + "[" + std::to_string(index) + "] (" + car.name() + ")";
  auto car_problem = [&](const std::string& line) { out_.problems.push_back(where + ": " + line); };
  const char* tag = player ? "Player" : "Racer";
  if (!car.compare_tag(tag))
    car_problem("tagged \"" + car.tag() + "\" instead of \"" + tag + "\"; the " +
                (player ? std::string("race finds no player car") : std::string("car is not treated as a racer")));
  car.walk(true, [&](const engine::Object& o) {
    // The root is left out because it has to carry one of these tags; only objects below it are
    // reported.
    if (&o != &car && (o.compare_tag("Player") || o.compare_tag("Racer")))
      car_problem("child " + o.path() + " is tagged \"" + o.tag() +
                  "\"; track zones and lookups by tag would count it as a car");
    return true;
  });

  const auto* controller = car.get_component<EasyCarController>();
  if (!controller) {
    car_problem("EasyCarController: missing; the car cannot be held, released or driven");
  } else {
    // The size is tested first so that indexes 0 to 3 exist, and the loop stops at the first unset
    // wheel. Wheels from index 4 on are not looked at.
    bool wheels = controller->Wheel_Colliders.size() >= 4;
    for (size_t w = 0; wheels && w < 4; ++w) wheels = bool(controller->Wheel_Colliders[w]);
    if (!wheels)
      car_problem("EasyCarController.Wheel_Colliders: wheels 0 to 3 are not all set; the car does not drive");
  }
  if (!car.get_component<EasyCarAudio>()) car_problem("EasyCarAudio: missing; no start wheelspin or engine sound");
  if (const auto* ai = car.get_component<Car_AI>()) {
    if (!ai->rayPosition) car_problem("Car_AI.rayPosition: not set; no sensor rays and no ground check");
    // Recorded even when rayPosition is missing, so the path is still checked in scene.
    paths_.insert(ai->pathName);
  } else {
    car_problem("Car_AI: missing; the car has no computer driver");
  }
  if (const auto* progress = car.get_component<Car_Position>()) {
    // An empty name is reported here and kept out of the name maps; otherwise all unnamed cars
    // would also be listed as sharing the name "".
    if (progress->RacerName.empty())
      car_problem("Car_Position.RacerName: empty; ranks are matched by name");
    else
      (player ? player_names_ : racer_names_)[progress->RacerName].push_back(list + "[" + std::to_string(index) + "]");
    // Counts the unbroken run of markers from index 0, not all that are set: with 0, 1 and 3 set
    // it stops at 2. The message counts ranks from 1, so with 4 cars it says "ranks from 3".
    size_t markers = 0;
    while (markers < progress->localPositions.size() && progress->localPositions[markers]) ++markers;
    if (markers < cars_)
      car_problem("Car_Position.localPositions: " + std::to_string(markers) + " rank markers for " +
                  std::to_string(cars_) + " cars; ranks from " + std::to_string(markers + 1) + " show none");
  } else {
    car_problem("Car_Position: missing; the car is spawned but not ranked");
  }
  if (!car.get_component<engine::RigidBody>()) car_problem("RigidBody: missing; the car does not move");
  // Wheel colliders are left out of the count, so a root with four of them and one box collider
  // gives 1 and passes.
  size_t colliders = 0;
  for (const engine::Collider* c : car.get_components<engine::Collider>())
    if (!dynamic_cast<const engine::WheelCollider*>(c)) ++colliders;
  if (colliders != 1)
    car_problem(std::to_string(colliders) + " colliders on the root, where exactly one belongs; " +
                (colliders == 0 ? "checkpoints and laps never see the car"
                                : "each one enters every checkpoint, so laps and the finish count twice"));
}

}  // namespace

// Returns the problems found, an empty list if there are none. carID equals storedCarID when that
// lies inside playerPrefabs and is 0 otherwise. The entry at that index can still be empty, which
// shows only as a problem line, so a caller must test the entry before using it.
RaceSceneReport validate_race_scene(const Race_Manager& manager, int storedCarID) {
  RaceSceneReport report;
  Checker(manager, report).run(storedCarID);
  return report;
}

}  // namespace Quenlar
