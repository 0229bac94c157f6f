#include "game/ai/Race_Manager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/ai/Car_Position.h"
#include "game/ai/RaceProgress.h"
#include "game/utility/Start_Finish_UI.h"

#include <algorithm>

namespace Quenlar {

void Race_Manager::Update_Position(int racerID, const std::string& totalPoints) {
  if (racerID < 0 || size_t(racerID) >= positions.size() || !positions[size_t(racerID)]) {
    engine::log::once("Race_Manager.Update_Position.id:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Race_Manager.positions: no record for RacerID " +
                          std::to_string(racerID) + "; its report is ignored");
    return;
  }
  if (std::optional<float> v = progress::value(totalPoints))
    positions[size_t(racerID)]->Position = *v;
  else
    engine::log::once("Race_Manager.Update_Position.text:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Race_Manager.Update_Position: progress text \"" + totalPoints +
                          "\" is not a number; the previous value is kept");

  // Ascending and stable, then reversed: equal values end up with the later record first.
  sortedPositions = positions;
  std::erase(sortedPositions, nullptr);
  std::stable_sort(sortedPositions.begin(), sortedPositions.end(),
                   [](const auto& a, const auto& b) { return a->Position < b->Position; });
  std::reverse(sortedPositions.begin(), sortedPositions.end());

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

void Race_Manager::Finish_Race() {
  int place = 3;
  for (int k = 0; k < 3; ++k)
    if (size_t(k) < sortedPositions.size() && sortedPositions[size_t(k)]->Name == playerName) {
      place = k;
      break;
    }
  if (Start_Finish_UI* award = world().find_first<Start_Finish_UI>())
    award->Update_Award(place, levelID);
  else
    engine::log::once("Race_Manager.Finish_Race.award:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Race_Manager.Finish_Race: no active Start_Finish_UI; no award");
}

void Race_Manager::reflect(engine::TypeBuilder<Race_Manager>& t) {
  t.field("levelID", &Race_Manager::levelID);
  t.field("showLocalPosition", &Race_Manager::showLocalPosition);
  t.field("timeScale", &Race_Manager::timeScale);
  t.field("totalLaps", &Race_Manager::totalLaps);
  t.field("positionUI", &Race_Manager::positionUI);
  t.field("carPositions", &Race_Manager::carPositions);
  t.field("playerPosition", &Race_Manager::playerPosition);
  t.field("playerName", &Race_Manager::playerName);
}

}  // namespace Quenlar
