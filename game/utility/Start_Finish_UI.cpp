/*
 * Turns a finishing place into a stored best place, one visible icon and a payment. Update_Award
 * checks the place, then the once-only flag, and only then touches the settings store and the
 * icons. The menu, label and row references are registered by reflect and not used by the award.
 */
#include "game/utility/Start_Finish_UI.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/utility/SettingsKeys.h"

#include <string>

namespace Quenlar {

void Start_Finish_UI::show(const engine::Ref<engine::Object>& icon, bool on, std::string_view name) {
  if (engine::Object* o = icon.get())
    o->set_active(on);
  else
    engine::log::once("Start_Finish_UI." + std::string(name) + ":" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Start_Finish_UI." + std::string(name) + ": not set; icon skipped");
}

void Start_Finish_UI::Update_Award(int position, int level_ID) {
  // Tested before award_given_ is set, so a bad place does not use up the race's one award: after
  // a 7, a later 1 is still recorded and paid.
  if (position < settings::kAwardFirst || position > settings::kAwardNone) {
    engine::log::once("Start_Finish_UI.position:" + object().path(), engine::LogLevel::Warning,
                      object().path() + ": Start_Finish_UI.Update_Award: place " + std::to_string(position) +
                          " is not 0 to 3; no award");
    return;
  }
  if (award_given_) return;
  award_given_ = true;

  const settings::IntKey key = settings::award_level(level_ID);
  // Lower is better: with 2 stored, place 1 is written, while 2 or 3 leaves the store alone.
  if (position < settings::read(key)) settings::write(key, position);

  int prize = 0;
  switch (position) {
    case settings::kAwardFirst: prize = goldAward; break;
    case settings::kAwardSecond: prize = bronzeAward; break;
    case settings::kAwardThird: prize = silverAward; break;
    default: break;
  }
  // All four are set, not just the winner, so an icon left on in the scene is turned off here.
  show(goldIcon, position == settings::kAwardFirst, "goldIcon");
  show(bronzeIcon, position == settings::kAwardSecond, "bronzeIcon");
  show(silverIcon, position == settings::kAwardThird, "silverIcon");
  show(noAward, position == settings::kAwardNone, "noAward");
  // Place 3 leaves prize at 0, as does an amount configured as 0, and the total is then not
  // written.
  if (prize != 0) settings::add_clamped(settings::TotalScores(), prize);
}

void Start_Finish_UI::reflect(engine::TypeBuilder<Start_Finish_UI>& t) {
  t.field("finishRaceMenu", &Start_Finish_UI::finishRaceMenu);
  t.field("raceUI", &Start_Finish_UI::raceUI);
  t.field("startButton", &Start_Finish_UI::startButton);
  t.field("totalScores", &Start_Finish_UI::totalScores);
  t.field("goldIcon", &Start_Finish_UI::goldIcon);
  t.field("bronzeIcon", &Start_Finish_UI::bronzeIcon);
  t.field("silverIcon", &Start_Finish_UI::silverIcon);
  t.field("noAward", &Start_Finish_UI::noAward);
  t.field("goldAward", &Start_Finish_UI::goldAward);
  t.field("bronzeAward", &Start_Finish_UI::bronzeAward);
  t.field("silverAward", &Start_Finish_UI::silverAward);
  t.field("positions", &Start_Finish_UI::positions);
  t.field("driversName", &Start_Finish_UI::driversName);
}

}  // namespace Quenlar
