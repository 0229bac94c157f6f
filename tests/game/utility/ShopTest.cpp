// The garage's shop on a small garage document: the level panel on a fresh store, medals by the
// stored place, buying levels and cars with money (equal money is enough, too little changes
// nothing), choosing levels and cars, browsing without wrap-around, the race load from the
// chosen car, stored ids outside the lists, and the loading screen holding off clicks while the
// race loads.

#include "FrontEndTestScenes.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/data/Content.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/utility/CarSelect.h"
#include "game/utility/DrelmManager.h"
#include "game/utility/LevelSelect.h"
#include "game/utility/SettingsKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
namespace settings = Quenlar::settings;
using frontend_test::FrontEnd;

namespace {

// Copies the whole store as key and value pairs, so comparing two dumps catches a changed, added
// or removed key anywhere and not only in the keys a test thinks to read.
std::vector<std::pair<std::string, SettingsValue>> dump() {
  std::vector<std::pair<std::string, SettingsValue>> out;
  for (const SettingsEntry& e : SettingsStore::current().entries()) out.emplace_back(e.key, e.value);
  return out;
}

// Builds the path of one part of a level's row: level(1, "Lock") gives "Canvas/Levels/Level
// 1/Lock".
std::string level(int i, const char* part) { return "Canvas/Levels/Level " + std::to_string(i) + "/" + part; }

// The name of the display car standing in the garage, or "" when there is none.
std::string display_car(FrontEnd& fe) {
  Object* car = fe.runtime().world().find_with_tag("Player");
  return car ? car->name() : "";
}

// The garage with its car panel open on level 0, as the player reaches it.
void open_car_panel(FrontEnd& fe) {
  // Level 0 is owned on a fresh store, so pressing its Select opens the car panel instead of the
  // purchase panel. The extra frame lets the car panel start, which reads the stored car and puts
  // it on display. Tests that need other stored values write them before this call or after it,
  // depending on whether the start should see them.
  fe.enter("Garage");
  fe.click(level(0, "Select"));
  fe.frames(1);
  ASSERT_NE(fe.car_select, nullptr);
}

TEST(ShopTest, FreshStoreLevelPanelShowsLevelZeroOwnedAndUnplayedMedals) {
  FrontEnd fe;
  fe.enter("Garage");
  // Indexed by level. Level 0 is owned from the beginning, so its price label is expected to be
  // empty rather than "Price : 0".
  const int prices[] = {0, 2000, 3000, 4000, 5000};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(fe.at(level(i, "Lock"))->active_self(), i != 0);
    EXPECT_EQ(fe.text(level(i, "Price"))->text, i == 0 ? "" : "Price : " + std::to_string(prices[i]));
    // Levels 0 to 3 are seeded as unplayed; level 4's award key reads 0, first place.
    EXPECT_EQ(fe.image(level(i, "Medal"))->sprite.get(), fe.sprite(i < 4 ? "None" : "Gold"));
  }
  EXPECT_EQ(fe.text("Canvas/Levels/Money")->text, "Total Scores : 1400");
  EXPECT_EQ(fe.text("Canvas/Levels/Purchase/Info")->text, "");
  EXPECT_FALSE(fe.at("Canvas/Cars")->active_self());
}

TEST(ShopTest, MedalsFollowTheStoredPlaceAndUnknownPlacesKeepTheSceneSprite) {
  FrontEnd fe;
  // Marking the store as seeded keeps the garage from writing its first-run values over the places
  // stored below.
  settings::write(settings::FirstRun(), settings::kSeeded);
  const struct {
    int place;
    const char* sprite;
  } cases[] = {{0, "Gold"}, {1, "Bronze"}, {2, "Silver"}, {3, "None"}, {9, "Scene Medal"}};
  // Each level gets a different place, so one visit to the garage covers the whole table. Place 9
  // matches no medal, and the sprite set in the scene stays.
  for (int i = 0; i < 5; ++i) settings::write(settings::award_level(i), cases[i].place);
  fe.enter("Garage");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fe.image(level(i, "Medal"))->sprite.get(), fe.sprite(cases[i].sprite)) << "place " << cases[i].place;
}

TEST(ShopTest, SelectingALevelChoosesOwnedOnesAndOffersTheOthers) {
  FrontEnd fe;
  fe.enter("Garage");
  // Pressing Select on a level that is not owned only remembers it in currentSelectedLevel for the
  // Buy button. The stored "LevelID" and the open panel stay as they are.
  fe.click(level(1, "Select"));  // not owned
  EXPECT_TRUE(fe.at("Canvas/Levels/Purchase")->active_self());
  EXPECT_EQ(fe.text("Canvas/Levels/Purchase/Info")->text, "");
  EXPECT_EQ(fe.level_select->currentSelectedLevel, 1);
  EXPECT_EQ(SettingsStore::current().get_int("LevelID"), 0);
  EXPECT_TRUE(fe.at("Canvas/Levels")->active_self());

  fe.click(level(0, "Select"));  // owned
  EXPECT_EQ(SettingsStore::current().get_int("LevelID"), 0);
  // get_int also gives 0 for a missing key, so has_key is what proves that level 0 was really
  // written as the choice.
  EXPECT_TRUE(SettingsStore::current().has_key("LevelID"));
  EXPECT_FALSE(fe.at("Canvas/Levels")->active_self());
  EXPECT_FALSE(fe.at("Canvas/Background")->active_self());
  EXPECT_FALSE(fe.at("Canvas/Levels/Purchase")->active_self());
  EXPECT_TRUE(fe.at("Canvas/Cars")->active_self());
}

TEST(ShopTest, BuyingALevelWithExactlyItsPriceLeavesNothingAndDoesNotChooseIt) {
  FrontEnd fe;
  fe.enter("Garage");
  // Written after the garage has started, so the purchase has to read the money from the store
  // when Buy is pressed. The price is 2000, and 2000 - 2000 leaves 0.
  settings::write(settings::TotalScores(), 2000);
  fe.click(level(1, "Select"));
  fe.click("Canvas/Levels/Purchase/Buy");

  // A stored 3 under the level's key marks it as owned.
  EXPECT_EQ(SettingsStore::current().get_int("Level1"), 3);
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 0);
  EXPECT_FALSE(fe.at(level(1, "Lock"))->active_self());
  EXPECT_EQ(fe.text(level(1, "Price"))->text, "");
  EXPECT_EQ(fe.text("Canvas/Levels/Money")->text, "Total Scores : 0");
  EXPECT_FALSE(fe.at("Canvas/Levels/Purchase")->active_self());
  EXPECT_EQ(fe.text("Canvas/Levels/Purchase/Info")->text, "Successfully Purchased");
  // Buying and choosing are separate: the purchase leaves "LevelID" unset, and only another Select
  // writes it and opens the car panel.
  EXPECT_FALSE(SettingsStore::current().has_key("LevelID"));
  EXPECT_FALSE(fe.at("Canvas/Cars")->active_self());

  fe.click(level(1, "Select"));  // the second press chooses it
  EXPECT_EQ(SettingsStore::current().get_int("LevelID"), 1);
  EXPECT_TRUE(fe.at("Canvas/Cars")->active_self());
}

TEST(ShopTest, TooLittleMoneyBuysNothing) {
  FrontEnd fe;
  fe.enter("Garage");
  // One less than the 2000 that level 1 costs, the nearest amount that must be refused.
  settings::write(settings::TotalScores(), 1999);
  fe.click(level(1, "Select"));
  // Taken after Select and right before Buy, so a difference can only come from the refused
  // purchase.
  const auto before = dump();
  fe.click("Canvas/Levels/Purchase/Buy");
  EXPECT_EQ(fe.text("Canvas/Levels/Purchase/Info")->text, "Not Enough Score");
  EXPECT_EQ(dump(), before);
  EXPECT_TRUE(fe.at("Canvas/Levels/Purchase")->active_self());
  EXPECT_TRUE(fe.at(level(1, "Lock"))->active_self());

  // Enters the garage again, which starts its panels anew while the store keeps its values.
  open_car_panel(fe);
  fe.click("Canvas/Cars/Next");  // Car B, 1000
  settings::write(settings::TotalScores(), 999);
  // Taken after Next, because browsing writes "CarID" and would otherwise show up as a difference.
  const auto before_car = dump();
  fe.click("Canvas/Cars/Buy");
  fe.click("Canvas/Cars/Purchase/Confirm");
  EXPECT_TRUE(fe.at("Canvas/Cars/Not Enough")->active_self());
  EXPECT_EQ(dump(), before_car);
  EXPECT_TRUE(fe.at("Canvas/Cars/Lock")->active_self());
}

TEST(ShopTest, CarPanelShowsTheStoredCarOnTheStandAndBuysIt) {
  FrontEnd fe;
  open_car_panel(fe);
  EXPECT_EQ(display_car(fe), "Car A");
  const Object* car = fe.runtime().world().find_with_tag("Player");
  // The display car takes its place and heading from the stand: position (1, 0, 2), turned 90
  // degrees about the vertical axis.
  EXPECT_NEAR(glm::distance(car->transform().position(), Vec3(1, 0, 2)), 0.0f, 1e-5f);
  EXPECT_NEAR(car->transform().euler_angles().y, 90.0f, 1e-3f);
  EXPECT_EQ(fe.text("Canvas/Cars/Money")->text, "Total Scores : 1400");
  EXPECT_FALSE(fe.at("Canvas/Cars/Lock")->active_self());
  EXPECT_FALSE(fe.at("Canvas/Cars/Buy")->active_self());
  EXPECT_FALSE(fe.at("Canvas/Cars/Price")->active_self());
  // The price text is filled in for an owned car too; hiding its parent object is what keeps "0 $"
  // off the screen.
  EXPECT_EQ(fe.text("Canvas/Cars/Price/Text")->text, "0 $");

  fe.click("Canvas/Cars/Next");
  EXPECT_EQ(display_car(fe), "Car B");
  EXPECT_TRUE(fe.at("Canvas/Cars/Lock")->active_self());
  EXPECT_TRUE(fe.at("Canvas/Cars/Buy")->active_self());
  EXPECT_TRUE(fe.at("Canvas/Cars/Price")->active_self());
  EXPECT_EQ(fe.text("Canvas/Cars/Price/Text")->text, "1000 $");

  fe.click("Canvas/Cars/Buy");
  EXPECT_TRUE(fe.at("Canvas/Cars/Purchase")->active_self());
  // Set between Buy and Confirm: Buy only opens the question, and Confirm reads the money. Exactly
  // 1000 is enough for Car B and leaves 0.
  settings::write(settings::TotalScores(), 1000);
  fe.click("Canvas/Cars/Purchase/Confirm");
  EXPECT_EQ(SettingsStore::current().get_int("Car1"), 3);
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 0);
  for (const char* hidden : {"Lock", "Buy", "Price", "Purchase"})
    EXPECT_FALSE(fe.at(std::string("Canvas/Cars/") + hidden)->active_self()) << hidden;
  EXPECT_FALSE(fe.at("Canvas/Cars/Not Enough")->active_self());
  EXPECT_EQ(fe.text("Canvas/Cars/Money")->text, "Total Scores : 0");
}

TEST(ShopTest, BrowsingStopsAtTheEndsRewritesTheIdAndRemakesTheCar) {
  FrontEnd fe;
  open_car_panel(fe);
  // Each step goes on from the car the step before left. Prev on car 0 and Next on car 2 stay
  // where they are, yet both still write the id and make a new car.
  const struct {
    const char* button;
    int id;
    const char* car;
  } steps[] = {{"Prev", 0, "Car A"}, {"Next", 1, "Car B"}, {"Next", 2, "Car C"}, {"Next", 2, "Car C"},
               {"Prev", 1, "Car B"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.id));
    // Marked so that rewriting the same id shows.
    settings::write(settings::CarID(), -7);
    // Kept only to compare addresses. The click destroys this car, so the pointer must not be
    // followed afterwards.
    Object* before = fe.runtime().world().find_with_tag("Player");
    // Browsing steps from the panel's own ID and not from the store: with -7 stored, Next from car
    // 0 still gives 1.
    fe.click(std::string("Canvas/Cars/") + s.button);
    EXPECT_EQ(fe.car_select->ID, s.id);
    EXPECT_EQ(SettingsStore::current().get_int("CarID"), s.id);
    // The old car leaves every lookup at once; exactly one display car stands, a new one.
    EXPECT_EQ(fe.players(), 1);
    EXPECT_EQ(display_car(fe), s.car);
    EXPECT_NE(fe.runtime().world().find_with_tag("Player"), before);
    // Counted again a frame later, to show that the number of cars stays at one once the frame has
    // run.
    fe.frames(1);
    EXPECT_EQ(fe.players(), 1);
  }
  // The money label is left to the panel's start.
  settings::write(settings::TotalScores(), 77);
  fe.click("Canvas/Cars/Next");
  EXPECT_EQ(fe.text("Canvas/Cars/Money")->text, "Total Scores : 1400");
}

TEST(ShopTest, ACarNotOwnedIsNotRacedButTheNextVisitStartsOnIt) {
  FrontEnd fe;
  open_car_panel(fe);
  // Next stores "CarID" 1 although Car B is not owned. Select then refuses to race it, but the
  // stored id is what the next visit opens on.
  fe.click("Canvas/Cars/Next");
  fe.click("Canvas/Cars/Select");
  EXPECT_FALSE(fe.at("Canvas/Loading")->active_self());
  // A load that was requested switches scenes within two frames, so three are enough to show that
  // none was.
  fe.frames(3);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Garage");

  fe.enter("Garage");
  fe.click(level(0, "Select"));
  fe.frames(1);
  EXPECT_EQ(fe.car_select->ID, 1);
  EXPECT_EQ(display_car(fe), "Car B");
  EXPECT_EQ(fe.players(), 1);
}

TEST(ShopTest, SelectingAnOwnedCarLoadsTheChosenLevelBehindTheLoadingScreen) {
  FrontEnd fe;
  settings::write(settings::FirstRun(), settings::kSeeded);
  // With seeding switched off nothing is owned, so ownership is written by hand. Level 2 is chosen
  // below because its scene, Race_C, cannot be mistaken for the fallback to level 0.
  for (const char* owned : {"Car0", "Car1", "Level0", "Level2"}) SettingsStore::current().set_int(owned, 3);
  open_car_panel(fe);
  fe.level_select->SelectLevel(2);  // the level panel is hidden now; its operation still chooses
  fe.click("Canvas/Cars/Next");
  fe.click("Canvas/Cars/Select");
  EXPECT_TRUE(fe.at("Canvas/Loading")->active_self());
  EXPECT_EQ(SettingsStore::current().get_int("CarID"), 1);
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Garage");  // the garage runs on until the switch
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Race_C");
}

TEST(ShopTest, ARaceSceneThatFailsToLoadTakesTheLoadingScreenDownAgain) {
  FrontEnd fe;
  // Uses the scene name that level 0 loads, with a component type that does not exist, so the load
  // fails after the loading screen is already up.
  data::register_scene_text(fe.runtime(), "Race_A", R"({"name": "Race_A", "objects": [{"name": "Track",
    "components": [{"type": "No_Such_Component"}]}]})");
  open_car_panel(fe);
  log::Capture log;
  fe.click("Canvas/Cars/Select");
  EXPECT_TRUE(fe.at("Canvas/Loading")->active_self());
  // One frame more than a working load needs, so the failure has been handled by the time of the
  // checks.
  fe.frames(3);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Garage");
  EXPECT_FALSE(fe.at("Canvas/Loading")->active_self());  // the panel takes clicks again
  EXPECT_TRUE(log.contains("scene \"Race_A\" did not load"));
}

TEST(ShopTest, StoredIdsOutsideTheListsFallBackToTheFirst) {
  // 3 and 5 are the first indices past the 3 cars and 5 levels, and negative ids are tried for
  // both. The first four cases spoil one id each, the last spoils both.
  const struct {
    int car_id, level_id;
  } cases[] = {{3, 0}, {-1, 0}, {0, 5}, {0, -2}, {99, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE("CarID " + std::to_string(c.car_id) + ", LevelID " + std::to_string(c.level_id));
    // A new front end for each case starts from a fresh store, so no id or purchase carries over.
    FrontEnd fe;
    log::Capture capture;
    settings::write(settings::CarID(), c.car_id);
    settings::write(settings::LevelID(), c.level_id);
    fe.enter("Garage");
    fe.level_select->SelectLevel(0);  // opens the car panel; it writes "LevelID" 0, so it is set again
    settings::write(settings::LevelID(), c.level_id);
    fe.frames(1);
    EXPECT_EQ(fe.car_select->ID, 0);
    EXPECT_EQ(display_car(fe), "Car A");
    fe.click("Canvas/Cars/Select");
    fe.frames(2);
    EXPECT_EQ(fe.runtime().active_scene_name(), "Race_A");
    // Each message is expected exactly when its own id is bad: {3, 0} must report the car and stay
    // silent about the level.
    const bool bad_car = c.car_id < 0 || c.car_id >= 3, bad_level = c.level_id < 0 || c.level_id >= 5;
    EXPECT_EQ(capture.contains("\"CarID\" " + std::to_string(c.car_id) + " is not among the 3 cars"), bad_car);
    EXPECT_EQ(capture.contains("\"LevelID\" " + std::to_string(c.level_id) + " is not among the 5 levels"),
              bad_level);
  }
}

TEST(ShopTest, TheLoadingScreenHoldsOffClicksUntilTheRaceLoads) {
  FrontEnd fe;
  open_car_panel(fe);
  World& w = fe.runtime().world();
  // The Next button's centre on the screen: 300 canvas units right of the middle.
  const Object* next = fe.at("Canvas/Cars/Next");
  // x stays 0 when the search finds nothing, which the assertion after the loop relies on.
  Vec2 point(0.0f);
  // Walks right from the middle of the screen along its centre row until the topmost graphic is
  // the Next button, then moves 20 pixels further in from that edge. A first hit at x = 900 would
  // give the point (920, 360).
  for (float x = 640.0f; x < 1280.0f; x += 2.0f)
    if (Graphic* g = EventSystem::raycast(w, Vec2(x, 360.0f)); g && &g->object() == next) {
      point = Vec2(x + 20.0f, 360.0f);
      break;
    }
  ASSERT_NE(point.x, 0.0f) << "the Next button is not on the screen";

  // Proves that the point really hits Next, so that a click without effect later can only be due
  // to the loading screen. Prev then goes back to Car A, which is owned and can be raced.
  fe.click_at(point.x, point.y);  // without the screen the click browses
  EXPECT_EQ(SettingsStore::current().get_int("CarID"), 1);
  fe.click("Canvas/Cars/Prev");

  fe.click("Canvas/Cars/Select");
  ASSERT_TRUE(fe.at("Canvas/Loading")->active_self());
  EXPECT_EQ(&EventSystem::raycast(w, point)->object(), fe.at("Canvas/Loading"));
  // Down in the frame after the request, up in the frame of the switch: the garage still runs.
  fe.runtime().input().inject_pointer({-1, point, PointerPhase::Down});
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Garage");
  EXPECT_EQ(fe.car_select->ID, 0);
  fe.runtime().input().inject_pointer({-1, point, PointerPhase::Up});
  // Called directly, because a click would land on the loading screen and never reach the button.
  fe.car_select->SelectCar();  // a second press while the load is pending is ignored
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Race_A");
  // Still 0: the press and release over Next, split across two frames, did not browse to car 1.
  EXPECT_EQ(SettingsStore::current().get_int("CarID"), 0);
}

TEST(ShopTest, MoneyShopAddsAndSaturates) {
  FrontEnd fe;
  fe.enter("Garage");
  auto* shop = fe.at("Money Shop")->get_component<DrelmManager>();
  // The fresh store holds 1400, so adding 600 gives 2000, and the label follows without another
  // frame.
  shop->ParaEkle(600);
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 2000);
  EXPECT_EQ(fe.text("Canvas/Levels/Money")->text, "Total Scores : 2000");
  shop->ParaEkle(INT_MAX);
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), INT_MAX);
  // Two calls are needed to reach the lower limit: INT_MAX + INT_MIN is -1, which still fits, and
  // adding INT_MIN again would overflow and stops at INT_MIN.
  shop->ParaEkle(INT_MIN);
  shop->ParaEkle(INT_MIN);
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), INT_MIN);
  EXPECT_EQ(fe.text("Canvas/Levels/Money")->text, "Total Scores : " + std::to_string(INT_MIN));
}

}  // namespace
