/*
 * Checks the texts of the settings keys, the typed reads and writes, and the clamped addition. The
 * fixture makes an empty in-memory store the current one before each test and puts the previous
 * one back afterwards, so the tests reach it through settings::read and settings::write without
 * passing it along. The key test compares texts alone, while the other two write values first and
 * read them back through the same keys.
 */
#include "game/utility/SettingsKeys.h"

#include "engine/prefs/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace Quenlar;

namespace {

class SettingsKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // set_current hands back the store it replaces. Keeping that one here is what lets TearDown
    // restore it, and no test sees values left by another.
    previous_ = engine::SettingsStore::set_current(
        std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
  }
  void TearDown() override { engine::SettingsStore::set_current(std::move(previous_)); }
  std::unique_ptr<engine::SettingsStore> previous_;
};

// Composite keys are bare concatenations; the key texts are what saved data from every earlier
// run is stored under, so a single changed character loses the player's choices.
TEST_F(SettingsKeys, CompositeKeysConcatenateWithoutSeparators) {
  struct Case {
    std::string built, expected;
  };
  const Case cases[] = {
      {settings::car_owned(0).text, "Car0"},
      {settings::car_owned(12).text, "Car12"},
      {settings::level_owned(3).text, "Level3"},
      {settings::award_level(4).text, "Award_Level_4"},
      {settings::car_color(0).text, "CarColor0"},
      {settings::car_neon(1).text, "Car1Neon"},
      {settings::car_ring(2).text, "Car2Ring"},
      {settings::car_roof(10).text, "Car10Roof"},
      {settings::car_spoiler(3).text, "Car3Spoiler"},
      {settings::car_item(0, "Item 0").text, "Car0Item 0"},
      {settings::car_suspension(5).text, "Car5Suspension"},
      {settings::truck_color(0).text, "TruckColor0"},
      {settings::truck_color("Blue").text, "TruckColorBlue"},
      // The collisions plain concatenation implies (item names are editor data).
      {settings::car_item(1, "2").text, settings::car_owned(12).text},
      {settings::car_item(4, "").text, settings::car_owned(4).text},
      {settings::car_item(2, "Neon").text, settings::car_neon(2).text},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(SettingsKeys, ReadsWithoutDefaultSeeZeroForMissingOrOtherTypedKeys) {
  EXPECT_EQ(settings::read(settings::TotalScores()), 0);
  EXPECT_EQ(settings::read(settings::Music()), 0.0f);
  settings::write(settings::Music(), 0.7f);
  settings::write(settings::TotalScores(), 1400);
  // The same texts read as the other type give 0, as a reader without a default sees them.
  EXPECT_EQ(settings::read(settings::IntKey{"Music"}), 0);
  EXPECT_EQ(settings::read(settings::FloatKey{"TotalScores"}), 0.0f);
  // Reading a key as the wrong type must leave its value alone, so both are read once more with
  // their own types.
  EXPECT_EQ(settings::read(settings::Music()), 0.7f);
  EXPECT_EQ(settings::read(settings::TotalScores()), 1400);
}

TEST_F(SettingsKeys, AddClampedSaturatesInsteadOfOverflowing) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t start;
    std::int64_t delta;
    std::int32_t expected;
  };
  // The sum is clamped, not the delta: kMax + kMin fits and gives -1, while kMax - 10 + 14000
  // stops at kMax. The last two rows use deltas at the 64-bit limits, where 5 + the largest delta
  // would overflow even a 64-bit sum.
  const Case cases[] = {
      {0, 14000, 14000},
      {1400, -1400, 0},
      {kMax - 10, 14000, kMax},
      {kMin + 5, -100, kMin},
      {kMax, kMin, -1},
      {5, std::numeric_limits<std::int64_t>::max(), kMax},
      {5, std::numeric_limits<std::int64_t>::min(), kMin},
  };
  for (const Case& c : cases) {
    settings::write(settings::Coins(), c.start);
    EXPECT_EQ(settings::add_clamped(settings::Coins(), c.delta), c.expected) << c.start << " + " << c.delta;
    EXPECT_EQ(settings::read(settings::Coins()), c.expected);
  }
}

}  // namespace
