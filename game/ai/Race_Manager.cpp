/*
 * Runs a race from set-up to the player's finish as a pair of coroutines plus a per-frame update.
 * SetUpRace checks the scene, spawns and enrols the cars, holds the player's car and opens the
 * start; StartRaceDelay then counts down and releases every driver. During the race, progress
 * reports enter through Update_Position, which re-ranks the shared records that the race texts,
 * finish rows and final place are read from. Ranks are matched to cars by RacerName, so names must
 * be unique within a race. Missing scene pieces are tested for at each step, which is then
 * skipped, usually with a logged line.
 */
#include "game/ai/Race_Manager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/RaceRunner.h"
#include "game/ai/Car_AI.h"
#include "game/ai/Car_Position.h"
#include "game/ai/RaceProgress.h"
#include "game/ai/RaceSceneValidator.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/CameraSwitch.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/SettingsKeys.h"
#include "game/utility/Start_Counter.h"
#include "game/utility/Start_Finish_UI.h"

#include <algorithm>

namespace Quenlar {

namespace {

constexpr int kLowestFrameRateTarget = 25;  // "Target FPS" at or below this leaves the target alone
constexpr float kStartSkidThrottle = 0.6f;  // the player's throttle above which the start wheelspins
constexpr float kCountdownDelay = 1.0f;     // game seconds from the start request to the countdown
constexpr float kReverseCheckDelay = 1.0f;  // game seconds from the shake's end to the stuck checks
constexpr int kPlacesWithAward = 3;         // ranks 0..2 give places 0..2; anything else is place 3

// An empty reference is ignored, so callers can pass optional panels without testing them first.
void set_active(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* p = o.get()) p->set_active(on);
}

// Looked up by tag on each call, so it finds nothing until spawn_cars has instantiated a car
// tagged "Player".
engine::Object* player_car(engine::World& world) { return world.find_with_tag("Player"); }

// Null covers both cases, no player car and a player car without a T; callers need only one test.
template <class T> T* on_player(engine::World& world) {
  engine::Object* car = player_car(world);
  return car ? car->get_component<T>() : nullptr;
}

}  // namespace

// The once-key joins `key` with this object's path, so the text of `line` plays no part in it. Two
// different messages sharing a key, such as the two "handOver" ones, therefore produce only the
// first one logged.
void Race_Manager::report(std::string_view key, const std::string& line) const {
  engine::log::once("Race_Manager." + std::string(key) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": " + line);
}

// ---- set-up -----------------------------------------------------------------------------------------

void Race_Manager::start() { start_routine(SetUpRace()); }

// Everything up to the wait runs in one go, and the order matters: the check supplies the car
// index, spawning uses it, and the player lookups after that need the spawned car.
engine::Routine Race_Manager::SetUpRace() {
  // Checked first, so that the problems lead the log and every step below can rely on them.
  const RaceSceneReport check = validate_race_scene(*this, settings::read(settings::CarID()));
  for (const std::string& line : check.problems) engine::log::warning(line);

  engine::Time& clock = world().runtime().time();
  engine::AudioListener::set_volume(1.0f);
  // Set before the first wait, because the waits below are multiplied by timeScale on the
  // assumption that it is already in force.
  clock.set_time_scale(timeScale);
  // The comparison is strict: a stored 25 leaves the target as it is, 26 installs 26.
  if (const int fps = settings::read(settings::TargetFPS()); fps > kLowestFrameRateTarget)
    clock.set_target_frame_rate(fps);

  set_active(startUI, false);
  set_active(raceUI, false);
  set_active(mobileControls, false);
  Start_Counter* counter = world().find_first<Start_Counter>();
  // The countdown paces itself with its own copy of the scale, so it must get the same value that
  // StartRaceDelay uses for its wait.
  if (counter) counter->timeScale = timeScale;

  // Takes the index from the report, not the raw setting, so an out-of-range "CarID" has already
  // become 0 here.
  spawn_cars(check.carID);

  engine::Object* player = player_car(world());
  if (Car_Position* progress = player ? player->get_component<Car_Position>() : nullptr) {
    // Finish_Race compares this name with the ranking to find the player's place; without a player
    // car it keeps its default.
    playerName = progress->RacerName;
    playerPosition = progress;
  } else {
    report("player", "no car tagged \"Player\" with a Car_Position after spawning; the race has no player");
  }
  if (counter) startCounter = &counter->object();
  if (EasyCarController* controller = player ? player->get_component<EasyCarController>() : nullptr)
    controller->Clutch = true;
  // Input stays off until StartRaceDelay switches it on, so the player cannot drive during set-up.
  if (InputSystem* input = get_component_in_children<InputSystem>()) input->canControl = false;

  co_await engine::wait_seconds(3.0f * timeScale);

  set_active(startUI, true);
  // From here update accepts the start key. The start button does not test this flag; it relies on
  // startUI having been hidden until now.
  canStart = true;
  Update_Positions_Display();
}

// Instantiates the grid and builds the ranking. `positions` must be empty on entry: ids are
// counted from carPositions, which is cleared here, while records are appended to `positions`, and
// the two have to stay in step.
void Race_Manager::spawn_cars(int carID) {
  // An empty list is reported by the check; the scene's ranking is left as it is.
  if (racerPrefabs.empty()) return;
  // The sign test comes first because a negative index cast to size_t would become huge. An empty
  // entry leaves racerPrefabs[0] as the scene set it.
  if (carID >= 0 && size_t(carID) < playerPrefabs.size() && playerPrefabs[size_t(carID)])
    racerPrefabs[0] = playerPrefabs[size_t(carID)];

  carPositions.clear();
  racerNames.clear();
  carPositions.reserve(racerPrefabs.size());
  racerNames.reserve(racerPrefabs.size());
  for (size_t i = 0; i < racerPrefabs.size(); ++i) {
    const engine::Object* car_template = racerPrefabs[i].get();
    const engine::Transform* spawn = i < spawnPositions.size() ? spawnPositions[i].get() : nullptr;
    if (!car_template || !spawn) continue;  // reported by the check: the slot stays empty
    engine::Object* car = world().instantiate(*car_template, spawn->position(), spawn->rotation());
    // Holds the driver until the release sets this flag to true.
    if (Car_AI* ai = car->get_component<Car_AI>()) ai->raceStarted = false;
    Car_Position* progress = car->get_component<Car_Position>();
    if (!progress) continue;  // reported by the check: spawned but not ranked
    // Consecutive ids over the ranked cars, so that an empty slot leaves no hole in `positions`.
    progress->displayPosition = false;
    // Example: with three slots and no spawn point for slot 1, slots 0 and 2 are spawned and take
    // ids 0 and 1, so positions[1] belongs to the car from slot 2.
    progress->RacerID = int(carPositions.size());
    carPositions.emplace_back(progress);
    racerNames.push_back(progress->RacerName);  // the template's name: the copy carries the same text
    auto record = std::make_shared<Racer_Position>();
    record->Name = racerNames.back();
    record->Position = 0.0f;
    positions.push_back(record);
    // The same record goes into both lists, so a new progress value is seen through either. Until
    // the first report the ranking is plain grid order.
    sortedPositions.push_back(record);
  }
}

// ---- start ------------------------------------------------------------------------------------------

void Race_Manager::StartRace_Button() {
  // The flag is shared with the start key in update, so whichever comes first blocks the other.
  if (dontGetKey) return;
  start_routine(StartRaceDelay());
  dontGetKey = true;
}

void Race_Manager::StartRace() { start_routine(StartRaceDelay()); }

// Component pointers are looked up again after each wait instead of being carried across it, since
// objects may change while the routine is suspended.
engine::Routine Race_Manager::StartRaceDelay() {
  if (InputSystem* input = get_component_in_children<InputSystem>()) {
    input->canControl = true;
    set_active(mobileControls, input->controlType == InputType::Mobile);
  } else {
    report("input", "no InputSystem on the race manager's object or below it; player input is not switched");
    set_active(mobileControls, false);
  }
  set_active(startUI, false);
  set_active(raceUI, true);
  set_active(positionUI, settings::read(settings::ShowPositionUI()) == settings::kToggleOn);

  co_await engine::wait_seconds(kCountdownDelay);

  if (Start_Counter* counter = world().find_first<Start_Counter>())
    counter->StartCounter();
  else
    report("countdown", "no active Start_Counter; the cars are released without a countdown");

  // Matches the length of the countdown just started. With timeScale 1.5 and counterNumbers 3 this
  // is 4.5 game seconds, which pass in 3 real seconds.
  co_await engine::wait_seconds(timeScale * float(counterNumbers));

  // The release. Every driver, the player's switched-off one included.
  for (Car_AI* ai : world().find_all<Car_AI>()) {
    ai->raceStarted = true;
    if (EasyCarController* controller = ai->object().get_component<EasyCarController>()) controller->Clutch = false;
  }
  EasyCarController* player = on_player<EasyCarController>(world());
  EasyCarAudio* player_audio = on_player<EasyCarAudio>(world());
  // Needed in addition to the loop above, which reaches only cars with a Car_AI; a player car
  // without one would otherwise stay held.
  if (player) player->Clutch = false;
  if (player_audio) player_audio->stopRandom = true;
  released_ = true;
  release_time_ = world().runtime().time().time_as_double();

  // The throttle is sampled once, at the release: 0.6 exactly gives no wheelspin, and pressing
  // later does not trigger it.
  if (player && player_audio && player->throttleInput > kStartSkidThrottle)
    player_audio->start_routine(player_audio->StartSkid());
  for (engine::Object* racer : world().find_all_with_tag("Racer"))
    if (EasyCarAudio* audio = racer->get_component<EasyCarAudio>()) audio->start_routine(audio->StartSkid());

  if (Pause_Menu* pause = world().find_first<Pause_Menu>()) pause->raceIsStarted = true;
  if (Nitro_Feature* nitro = world().find_first<Nitro_Feature>()) nitro->raceIsStarted = true;
  for (Racer_Nitro* nitro : world().find_all<Racer_Nitro>()) nitro->raceIsStarted = true;

  // Has to come after input was switched on at the start of this routine, because the hand-over
  // switches it off again.
  if (game::autopilot()) hand_player_to_driver();

  // Read now: the pointer is not kept across the wait.
  const float shake = player ? player->startDuration : 0.0f;
  // Without a player controller the wait is zero seconds, and the stuck checks follow after
  // kReverseCheckDelay alone.
  co_await engine::wait_seconds(shake);
  if (EasyCarController* controller = on_player<EasyCarController>(world())) controller->shaking = false;

  co_await engine::wait_seconds(kReverseCheckDelay);
  // Enabled late so that cars still standing or barely moving after the release are not taken for
  // stuck.
  for (Car_AI* ai : world().find_all<Car_AI>()) ai->canReverseCheck = true;
}

// ---- each frame ---------------------------------------------------------------------------------------

void Race_Manager::update() {
  // Both flags are needed: canStart keeps the key dead until set-up has finished, dontGetKey makes
  // later presses do nothing.
  if (!dontGetKey && canStart && world().runtime().input().get_key_down(startKey)) {
    start_routine(StartRaceDelay());
    dontGetKey = true;
  }
  write_race_texts();
}

void Race_Manager::write_race_texts() {
  Car_Position* player = playerPosition.get();
  if (engine::Text* label = playerInfo.get()) {
    // currentPosition counts from 0, so the leader of four cars reads "Pos : 1 / 4". The total is
    // the number of ranked cars, not of grid slots.
    if (player)
      label->text = "Pos : " + std::to_string(player->currentPosition + 1) + " / " + std::to_string(carPositions.size());
    else
      report("playerInfo", "Race_Manager.playerPosition: none; the position text is not written");
  } else {
    engine::log::warning("Please add -Position Info- text object in the -Race Manager- component");
  }

  if (engine::Text* label = lapInfo.get()) {
    // A lap count of 0, before the first lap is counted, is shown as lap 1, so the text reads the
    // same for counts 0 and 1.
    if (!player)
      report("lapInfo", "Race_Manager.playerPosition: none; the lap text is not written");
    else if (player->currentLap <= 0)
      label->text = "Lap : 1 / " + std::to_string(totalLaps);
    else
      label->text = "Lap : " + std::to_string(player->currentLap) + " / " + std::to_string(totalLaps);
  } else {
    engine::log::warning("Please add -Lap Info- text object in the -Race Manager- component");
  }

  // Rows whose rank has no car keep their text.
  for (size_t i = 0; i < racerInfo.size() && i < sortedPositions.size(); ++i)
    if (engine::Text* row = racerInfo[i].get(); row && sortedPositions[i])
      row->text = "   " + std::to_string(i + 1) + "   |   " + sortedPositions[i]->Name;
}

// ---- ranking -------------------------------------------------------------------------------------------

void Race_Manager::Update_Position(int racerID, const std::string& totalPoints) {
  // The id comes from outside, so it is range-checked before use; the early return leaves the
  // ranking untouched.
  if (racerID < 0 || size_t(racerID) >= positions.size() || !positions[size_t(racerID)]) {
    engine::log::once("Race_Manager.Update_Position.id:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Race_Manager.positions: no record for RacerID " +
                          std::to_string(racerID) + "; its report is ignored");
    return;
  }
  // A text that fails to parse does not stop the method: the sort below still runs with the old
  // value.
  if (std::optional<float> v = progress::value(totalPoints))
    positions[size_t(racerID)]->Position = *v;
  else
    engine::log::once("Race_Manager.Update_Position.text:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Race_Manager.Update_Position: progress text \"" + totalPoints +
                          "\" is not a number; the previous value is kept");

  // Ascending and stable, then reversed: equal values end up with the later record first.
  sortedPositions = positions;
  // The comparator dereferences both records, so empty entries have to go before the sort.
  std::erase(sortedPositions, nullptr);
  // Example: values 5, 7, 5 for ids 0, 1, 2 sort to 0, 2, 1 and reverse to 1, 2, 0. With every
  // value still equal, the ranking is therefore the grid order backwards.
  std::stable_sort(sortedPositions.begin(), sortedPositions.end(),
                   [](const auto& a, const auto& b) { return a->Position < b->Position; });
  std::reverse(sortedPositions.begin(), sortedPositions.end());

  // Ranks are stored zero-based. The loop does not stop at a match, so the last record with the
  // player's name would decide.
  if (Car_Position* player = playerPosition.get())
    for (size_t k = 0; k < sortedPositions.size(); ++k)
      if (sortedPositions[k]->Name == player->RacerName) player->currentPosition = int(k);

  const size_t cars = carPositions.size();
  for (const engine::Ref<Car_Position>& ref : carPositions) {
    Car_Position* car = ref.get();
    if (!car) continue;
    for (size_t k = 0; k < cars && k < sortedPositions.size(); ++k)
      if (car->RacerName == sortedPositions[k]->Name) car->Update_Position(int(k));
  }
}

void Race_Manager::Update_Positions_Display() {
  if (Start_Finish_UI* panel = world().find_first<Start_Finish_UI>()) {
    for (size_t i = 0; i < panel->positions.size(); ++i) {
      // Skipping with continue, not break, lets one missing label pass without losing the rows
      // after it.
      if (i >= sortedPositions.size() || !sortedPositions[i]) continue;
      if (i >= panel->driversName.size() || !panel->driversName[i]) continue;
      panel->driversName[i]->text = sortedPositions[i]->Name;
    }
  } else {
    report("finishRows", "no active Start_Finish_UI; the finish rows are not written");
  }
  // The money label is reached through startUI, while the rows above go to the first active panel;
  // the two agree when the scene uses a single panel object.
  Start_Finish_UI* own = startUI ? startUI->get_component<Start_Finish_UI>() : nullptr;
  if (engine::Text* money = own ? own->totalScores.get() : nullptr)
    money->text = "Total Scores : " + std::to_string(settings::read(settings::TotalScores()));
  else
    report("totalScores", "Race_Manager.startUI: no Start_Finish_UI with a totalScores label; the money is not shown");
}

// ---- finish --------------------------------------------------------------------------------------------

void Race_Manager::hand_player_to_driver() {
  // Shared by the autopilot at the release and by Finish_Race. Input is switched off at the end
  // even when no car is found.
  engine::Object* car = player_car(world());
  if (!car) {
    report("handOver", "no car tagged \"Player\"; nothing is handed to a computer driver");
  } else {
    // The driver writes only throttle and steer, so a hand brake held now would stay on.
    if (EasyCarController* controller = car->get_component<EasyCarController>()) controller->handBrake = false;
    // The driver component already sits on the player's car, switched off; enabling it is enough,
    // since its raceStarted was set at the release.
    if (Car_AI* ai = car->get_component<Car_AI>())
      ai->set_enabled(true);
    else
      report("handOver", car->path() + ": no Car_AI; the player's car is not driven on");
  }
  if (InputSystem* input = get_component_in_children<InputSystem>()) input->canControl = false;
}

void Race_Manager::Finish_Race() {
  hand_player_to_driver();
  if (CameraSwitch* cameras = world().find_first<CameraSwitch>())
    cameras->SelectCamera(0);
  else
    report("cameras", "no active CameraSwitch; the finish keeps the current camera");

  // Must come before the searches below, which find only active panels: startUI was hidden at the
  // start, and this is normally the same object.
  set_active(raceFinishUI, true);
  if (Start_Finish_UI* panel = world().find_first<Start_Finish_UI>()) {
    set_active(panel->finishRaceMenu, true);
    set_active(panel->startButton, false);
    set_active(panel->raceUI, false);
  }
  set_active(mobileControls, false);
  Update_Positions_Display();

  // Entries that do not exist (fewer than three cars) are not the player's.
  int place = kPlacesWithAward;
  // Example: the player's name at sortedPositions[1] gives place 1; at index 3 or absent from the
  // list, place stays 3.
  for (int k = 0; k < kPlacesWithAward; ++k)
    if (size_t(k) < sortedPositions.size() && sortedPositions[size_t(k)] &&
        sortedPositions[size_t(k)]->Name == playerName) {
      place = k;
      break;
    }
  // Any value from 0 up makes player_finished() true, so place 3 also counts as finished.
  finish_place_ = place;

  if (Start_Finish_UI* award = world().find_first<Start_Finish_UI>())
    award->Update_Award(place, levelID);
  else
    report("award", "no active Start_Finish_UI; no award");

  Start_Finish_UI* own = startUI ? startUI->get_component<Start_Finish_UI>() : nullptr;
  // Written a second time because Update_Positions_Display ran before the award; reading the
  // setting again shows the total as it stands after Update_Award.
  if (engine::Text* money = own ? own->totalScores.get() : nullptr)
    money->text = "Total Scores : " + std::to_string(settings::read(settings::TotalScores()));
}

// ---- fields ---------------------------------------------------------------------------------------------

void Race_Manager::reflect(engine::TypeBuilder<Race_Manager>& t) {
  // The strings are the names data files use for these fields, so changing one breaks the link to
  // stored scenes even if the C++ member keeps its name.
  t.field("levelID", &Race_Manager::levelID);
  t.field("showLocalPosition", &Race_Manager::showLocalPosition);
  t.field("timeScale", &Race_Manager::timeScale);
  t.field("counterNumbers", &Race_Manager::counterNumbers);
  t.field("totalLaps", &Race_Manager::totalLaps);
  t.field("startCounter", &Race_Manager::startCounter);
  t.field("startUI", &Race_Manager::startUI);
  t.field("raceUI", &Race_Manager::raceUI);
  t.field("raceFinishUI", &Race_Manager::raceFinishUI);
  t.field("positionUI", &Race_Manager::positionUI);
  t.field("mobileControls", &Race_Manager::mobileControls);
  t.field("startKey", &Race_Manager::startKey);
  t.field("playerInfo", &Race_Manager::playerInfo);
  t.field("lapInfo", &Race_Manager::lapInfo);
  t.field("racerInfo", &Race_Manager::racerInfo);
  // positions and sortedPositions share their records, which a document cannot express; they
  // are built at set-up and never stored.
  t.field("racerNames", &Race_Manager::racerNames);
  t.field("playerPrefabs", &Race_Manager::playerPrefabs);
  t.field("playerPrefab", &Race_Manager::playerPrefab);
  t.field("racerPrefabs", &Race_Manager::racerPrefabs);
  t.field("spawnPositions", &Race_Manager::spawnPositions);
  t.field("carPositions", &Race_Manager::carPositions);
  t.field("playerPosition", &Race_Manager::playerPosition);
  t.field("raceStarted", &Race_Manager::raceStarted);
  t.field("dontGetKey", &Race_Manager::dontGetKey);
  t.field("playerName", &Race_Manager::playerName);
  t.field("canStart", &Race_Manager::canStart);
  // Operations registered here can be bound by name from a scene. StartRaceDelay and
  // Update_Position are left out and are reached from code.
  t.operation("StartRace_Button", &Race_Manager::StartRace_Button);
  t.operation("StartRace", &Race_Manager::StartRace);
  t.operation("Update_Positions_Display", &Race_Manager::Update_Positions_Display);
  t.operation("Finish_Race", &Race_Manager::Finish_Race);
}

}  // namespace Quenlar
