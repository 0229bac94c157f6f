// The road a new player takes, on the small front-end documents and a race scene with its race
// manager and pause menu: menu -> garage -> buy car 1 -> level 0 -> race (car 1 spawned, a win
// paid) -> pause Exit -> garage with the sound and the game speed back, the car panel on car 1
// and the money label right. The store is a file, and what the run bought is there when the game
// starts again, without a second first-run seeding.

#include "FrontEndTestScenes.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/data/Content.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ai/Race_Manager.h"
#include "game/utility/CarSelect.h"
#include "game/utility/ControllSelection.h"
#include "game/utility/MainMenu.h"
#include "game/utility/Pause_Menu.h"
#include "game/utility/Start_Finish_UI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <memory>
#include <string>

using namespace engine;
using frontend_test::FrontEnd;

namespace {

// A race on level 0 at time scale 2: the manager spawns playerPrefabs["CarID"] on the grid; the
// start panel carries the award; the pause menu's Exit goes back to the garage.
const char* kRace = R"({"name": "Race_A", "objects": [
 {"name": "Race Manager", "components": [{"type": "Race_Manager", "levelID": 0, "timeScale": 2,
   "startUI": "Race UI/Start Panel", "raceFinishUI": "Race UI/Start Panel", "positionUI": "Race UI/Positions",
   "mobileControls": "Race UI/Controls",
   "playerPrefabs": [{"template": "Car A"}, {"template": "Car B"}, {"template": "Car C"}],
   "racerPrefabs": [{"template": "Car A"}], "spawnPositions": ["Grid/Spawn 0"]}]},
 {"name": "Grid", "children": [{"name": "Spawn 0", "transform": {"position": [5, 0, 40]}}]},
 {"name": "Pause Menu", "components": [{"type": "Pause_Menu", "pauseMenu": "Race UI/Pause Panel",
   "Loading": "Race UI/Loading"}]},
 {"name": "Race UI", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
   {"name": "Start Panel", "components": [{"type": "Start_Finish_UI"}]},
   {"name": "Positions"}, {"name": "Controls"},
   {"name": "Pause Panel", "active": false},
   {"name": "Loading", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";

class FrontEndFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("offroad_front_end_flow_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::unique_ptr<SettingsStore> file_store() { return std::make_unique<SettingsStore>(SettingsStore::open(dir_ / "settings.db")); }

  std::filesystem::path dir_;
};

TEST_F(FrontEndFlowTest, MenuGarageRaceAndBackToTheGarage) {
  {
    FrontEnd fe(file_store());
    data::register_scene_text(fe.runtime(), "Race_A", kRace);

    fe.enter("Menu");
    EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 1400);
    fe.click("Canvas/Play");
    fe.frames(1);
    ASSERT_EQ(fe.runtime().active_scene_name(), "Garage");

    fe.click("Canvas/Levels/Level 0/Select");
    fe.frames(1);
    fe.click("Canvas/Cars/Next");
    fe.click("Canvas/Cars/Buy");
    fe.click("Canvas/Cars/Purchase/Confirm");
    EXPECT_EQ(SettingsStore::current().get_int("Car1"), 3);
    EXPECT_EQ(fe.text("Canvas/Cars/Money")->text, "Total Scores : 400");
    fe.click("Canvas/Cars/Select");
    fe.frames(2);
    ASSERT_EQ(fe.runtime().active_scene_name(), "Race_A");

    // The race's set-up spawned the bought car for the player and installed the race's speed.
    fe.frames(2);
    Object* player = fe.runtime().world().find_with_tag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "Car B");
    EXPECT_EQ(fe.runtime().world().find_all_with_tag("Player").size(), 1u);
    EXPECT_EQ(fe.runtime().time().time_scale(), 2.0f);

    // A win on this level pays the prize; then the pause menu's Exit leaves for the garage with
    // the sound off and the race's speed, as it always does.
    auto* award = fe.at("Race UI/Start Panel")->get_component<Quenlar::Start_Finish_UI>();
    ASSERT_NE(award, nullptr);
    award->Update_Award(0, 0);
    EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 3400);
    auto* pause = fe.at("Pause Menu")->get_component<Quenlar::Pause_Menu>();
    ASSERT_NE(pause, nullptr);
    pause->Exit();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    fe.frames(1);
    ASSERT_EQ(fe.runtime().active_scene_name(), "Garage");
    // Restored at the garage's creation, before any of its starts.
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(fe.runtime().time().time_scale(), 1.0f);
    fe.frames(1);

    // The level panel comes first again, with the medal won and the money with the prize.
    EXPECT_TRUE(fe.at("Canvas/Levels")->active_self());
    EXPECT_FALSE(fe.at("Canvas/Cars")->active_self());
    EXPECT_EQ(fe.image("Canvas/Levels/Level 0/Medal")->sprite.get(), fe.sprite("Gold"));
    EXPECT_EQ(fe.text("Canvas/Levels/Money")->text, "Total Scores : 3400");
    fe.click("Canvas/Levels/Level 0/Select");
    fe.frames(1);
    EXPECT_EQ(fe.car_select->ID, 1);
    EXPECT_EQ(fe.runtime().world().find_with_tag("Player")->name(), "Car B");
    EXPECT_EQ(fe.players(), 1);
    EXPECT_EQ(fe.text("Canvas/Cars/Money")->text, "Total Scores : 3400");
    EXPECT_FALSE(fe.at("Canvas/Cars/Lock")->active_self());
  }

  // The next start of the game reads what this one left, and seeds nothing again.
  FrontEnd again(file_store());
  again.enter("Menu");
  EXPECT_EQ(SettingsStore::current().get_int("TotalScores"), 3400);
  EXPECT_EQ(SettingsStore::current().get_int("Car1"), 3);
  EXPECT_EQ(SettingsStore::current().get_int("CarID"), 1);
  EXPECT_EQ(SettingsStore::current().get_int("Award_Level_0"), 0);
}

TEST_F(FrontEndFlowTest, TheMenuShowsItsLoadingScreenOnlyForASceneThatExists) {
  FrontEnd fe;
  fe.enter("Menu");
  auto* menu = fe.at("Main Menu")->get_component<Quenlar::MainMenu>();
  ASSERT_NE(menu, nullptr);
  {
    log::Capture log;
    menu->LoadLevel("Garag");
    EXPECT_TRUE(log.contains("no scene named \"Garag\""));
  }
  EXPECT_FALSE(fe.at("Canvas/Loading")->active_self());
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Menu");
  menu->LoadLevel("Garage");
  EXPECT_TRUE(fe.at("Canvas/Loading")->active_self());
  fe.frames(1);  // synchronous: the switch comes at the end of this frame
  EXPECT_EQ(fe.runtime().active_scene_name(), "Garage");
}

TEST_F(FrontEndFlowTest, ControlChoiceIsStoredAndTheMenuLoadsSynchronously) {
  FrontEnd fe;
  data::register_scene_text(fe.runtime(), "Controls", R"({"name": "Controls", "objects": [
   {"name": "Control Selection", "components": [{"type": "ControllSelection"}]},
   {"name": "Panel"}]})");
  fe.enter("Controls");
  Object* chooser = fe.at("Control Selection");
  // Through the registry, as the screen's buttons call them.
  TypeRegistry& types = TypeRegistry::instance();
  Component& c = *chooser->get_component<Quenlar::ControllSelection>();
  for (int id : {2, 1, 0}) {
    ASSERT_TRUE(types.invoke(c, "SelectControl", BoundArg(id)));
    EXPECT_EQ(SettingsStore::current().get_int("ControlType"), id);
  }
  ASSERT_TRUE(types.invoke(c, "SetFalse", BoundArg(Ref<Object>(fe.at("Panel")))));
  EXPECT_FALSE(fe.at("Panel")->active_self());
  ASSERT_TRUE(types.invoke(c, "LoadLevel", BoundArg(std::string("Menu"))));
  EXPECT_EQ(fe.runtime().active_scene_name(), "Controls");  // the switch comes at the end of the frame
  fe.frames(1);
  EXPECT_EQ(fe.runtime().active_scene_name(), "Menu");
}

}  // namespace
