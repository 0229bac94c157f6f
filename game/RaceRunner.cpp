/*
 * Holds the process-wide autopilot switch and adds the race standings to the runner's report. Once
 * installed, add_race is called with the report, pairs each tagged object with its existing entry
 * by position, and fills in rank and progress from the Race_Manager.
 */
#include "game/RaceRunner.h"

#include "engine/app/Report.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "game/ai/Car_Position.h"
#include "game/ai/RaceProgress.h"
#include "game/ai/Race_Manager.h"

#include <atomic>
#include <optional>

namespace game {
namespace {

// Atomic, so that setting and reading it from different threads is no data race.
std::atomic<bool> g_autopilot{false};

// The rank of `name` in the ranking, or nothing.
std::optional<size_t> rank_of(const Quenlar::Race_Manager& race, const std::string& name) {
  // Unset entries are skipped but still count: a match behind one empty slot has rank 1. With
  // duplicate names the first wins.
  for (size_t k = 0; k < race.sortedPositions.size(); ++k)
    if (race.sortedPositions[k] && race.sortedPositions[k]->Name == name) return k;
  return std::nullopt;
}

// The value the ranking holds for `car`: its record when the record is the car's, else its last
// progress text read back (0 before any report).
float progress_of(const Quenlar::Race_Manager& race, const Quenlar::Car_Position& car) {
  // A negative RacerID wraps to a huge index here, which is why the sign is tested before the id
  // is used.
  const size_t id = size_t(car.RacerID);
  if (car.RacerID >= 0 && id < race.positions.size() && race.positions[id] &&
      race.positions[id]->Name == car.RacerName)
    return race.positions[id]->Position;
  return Quenlar::progress::value(car.totalPoints).value_or(0.0f);
}

void add_race(const engine::ReportContext& ctx, nlohmann::json& report) {
  engine::World& world = ctx.runtime.world();
  const Quenlar::Race_Manager* race = world.find_first<Quenlar::Race_Manager>();
  if (!race) return;

  // The built-in entries list these objects in this order (Report.cpp).
  nlohmann::json& objects = report["objects"];
  size_t entry = 0;
  for (engine::Object* o : world.all_objects()) {
    if (!o || o->destroyed() || !(o->compare_tag("Player") || o->compare_tag("Racer"))) continue;
    // The index advances before the Car_Position test, so a car without one still uses up its
    // entry and later cars stay aligned.
    const size_t index = entry++;
    // A missing "objects" key reads as null, not an array; the loop ends and the race block is
    // still written.
    if (!objects.is_array() || index >= objects.size()) break;
    const Quenlar::Car_Position* car = o->get_component<Quenlar::Car_Position>();
    if (!car) continue;
    nlohmann::json& e = objects[index];
    const std::optional<size_t> rank = rank_of(*race, car->RacerName);
    e["rank"] = rank ? nlohmann::json(*rank) : nlohmann::json(nullptr);
    e["lap"] = car->currentLap;
    e["checkpoint"] = car->currentCheckpoint;
    e["progress"] = engine::json_float(progress_of(*race, *car));
  }

  const double now = ctx.runtime.time().time_as_double();
  report["race"] = {
      {"started", race->released()},
      {"finished", race->player_finished()},
      {"place", race->player_finished() ? nlohmann::json(race->finish_place()) : nlohmann::json(nullptr)},
      {"time", race->released() ? now - race->release_time() : 0.0},
      {"totalLaps", race->totalLaps},
  };
}

}  // namespace

void set_autopilot(bool on) { g_autopilot.store(on); }
bool autopilot() { return g_autopilot.load(); }

void install_game_report() { engine::add_report_contributor("race", add_race); }

}  // namespace game
