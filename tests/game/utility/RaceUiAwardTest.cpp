// The finish award: the best place per level, the medal shown and the prize added to the money,
// once per race.

#include "game/utility/Start_Finish_UI.h"

#include "../ai/RaceTestWorld.h"
#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"
#include "game/utility/SettingsKeys.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::Start_Finish_UI;
namespace settings = Quenlar::settings;

namespace {

// A finish panel with its four icons, every one shown to begin with.
struct AwardPanel {
  explicit AwardPanel(World& w) {
    Object* panel = w.create_object("Start UI");
    ui = panel->add_component<Start_Finish_UI>();
    ui->goldIcon = icons[0] = w.create_object("Gold", panel);
    ui->bronzeIcon = icons[1] = w.create_object("Bronze", panel);
    ui->silverIcon = icons[2] = w.create_object("Silver", panel);
    ui->noAward = icons[3] = w.create_object("No Award", panel);
  }
  // Which icons are shown, in the order gold, bronze, silver, no award.
  std::array<bool, 4> shown() const {
    return {icons[0]->active_self(), icons[1]->active_self(), icons[2]->active_self(), icons[3]->active_self()};
  }
  Start_Finish_UI* ui = nullptr;
  std::array<Object*, 4> icons{};
};

TEST(Award, KeepsTheBestPlacePerLevelAndPaysThePrizeOfThePlace) {
  struct Case {
    std::optional<int> stored;  // "Award_Level_5" before; none: never written
    int place;
    std::optional<int> stored_after;
    int money_after;  // from 1400
    std::array<bool, 4> icons;
  };
  const Case cases[] = {
      {3, 0, 0, 4400, {true, false, false, false}},
      {3, 1, 1, 3400, {false, true, false, false}},  // second place carries the bronze medal
      {3, 2, 2, 2400, {false, false, true, false}},  // third the silver one
      {3, 3, 3, 1400, {false, false, false, true}},
      {2, 2, 2, 2400, {false, false, true, false}},  // not better: kept, but paid
      {2, 1, 1, 3400, {false, true, false, false}},
      {1, 3, 1, 1400, {false, false, false, true}},
      {5, 3, 3, 1400, {false, false, false, true}},  // only a stored 4 or more takes a 3
      // Never written reads 0 (first place), so nothing is ever stored, but the prize is paid.
      {std::nullopt, 0, std::nullopt, 4400, {true, false, false, false}},
      {std::nullopt, 2, std::nullopt, 2400, {false, false, true, false}},
  };
  for (const Case& c : cases) {
    racetest::RaceRuntime env;
    AwardPanel panel(env.world());
    settings::write(settings::TotalScores(), 1400);
    if (c.stored) settings::write(settings::award_level(5), *c.stored);
    panel.ui->Update_Award(c.place, 5);
    const std::string what = "stored " + (c.stored ? std::to_string(*c.stored) : "none") + ", place " +
                             std::to_string(c.place);
    const SettingsStore& store = SettingsStore::current();
    EXPECT_EQ(store.has_key("Award_Level_5") ? std::optional<int>(store.get_int("Award_Level_5")) : std::nullopt,
              c.stored_after)
        << what;
    EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), c.money_after) << what;
    EXPECT_EQ(panel.shown(), c.icons) << what;
  }
}

TEST(Award, IsRecordedAndPaidOncePerRace) {
  racetest::RaceRuntime env;
  settings::write(settings::TotalScores(), 100);
  settings::write(settings::award_level(0), 3);
  {
    AwardPanel panel(env.world());
    panel.ui->Update_Award(1, 0);   // the finish
    panel.ui->Update_Award(0, 0);   // the finished car crosses the line again, now ahead
    panel.ui->Update_Award(1, 0);
    EXPECT_EQ(settings::read(settings::TotalScores()), 2100);
    EXPECT_EQ(settings::read(settings::award_level(0)), 1);
    EXPECT_EQ(panel.shown(), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_TRUE(panel.ui->award_given());
  }
  // The next race (a fresh panel, as a reloaded scene has) pays again.
  AwardPanel next(env.world());
  next.ui->Update_Award(0, 0);
  EXPECT_EQ(settings::read(settings::TotalScores()), 5100);
  EXPECT_EQ(settings::read(settings::award_level(0)), 0);
}

TEST(Award, APlaceOutsideZeroToThreeChangesNothing) {
  racetest::RaceRuntime env;
  AwardPanel panel(env.world());
  settings::write(settings::TotalScores(), 1400);
  settings::write(settings::award_level(1), 3);
  log::Capture capture;
  for (int place : {-1, 4}) panel.ui->Update_Award(place, 1);
  EXPECT_EQ(settings::read(settings::TotalScores()), 1400);
  EXPECT_EQ(settings::read(settings::award_level(1)), 3);
  EXPECT_EQ(panel.shown(), (std::array<bool, 4>{true, true, true, true}));
  EXPECT_FALSE(panel.ui->award_given());  // the real finish still pays
  EXPECT_EQ(capture.lines().size(), 1u);
  panel.ui->Update_Award(2, 1);
  EXPECT_EQ(settings::read(settings::TotalScores()), 2400);
}

}  // namespace
