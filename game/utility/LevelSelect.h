#pragma once
// The garage's level panel: every level with its lock, price and best-place medal; buying levels
// with money and choosing an owned one, which hides this panel and shows the car panel.
//
// Before its first frame: the purchase message is emptied and the money label filled; for each
// level i (as many as `levelPriceText` has labels) the lock shows exactly when "Level"+i is not 3
// and the price label is empty for an owned level, else "Price : " + levelPrices[i]; each medal
// image j takes the sprite of the place stored in "Award_Level_"+j (0 gold, 1 bronze, 2 silver,
// 3 none; any other value keeps the scene's sprite).
//
//   SelectLevel(ID)  owned: "LevelID" := ID, this panel and `backgroundUI` hidden, `carSelectUI`
//                    shown, `purchaseUI` hidden. Not owned: the purchase panel opens.
//   BuyLevel()       buys the level last passed to SelectLevel: money at least the price pays it
//                    ("Level"+id := 3, lock and price label cleared, panel closed, "Successfully
//                    Purchased"); too little money shows "Not Enough Score" and changes nothing.
//                    Buying does not choose the level.
//
// Lists shorter than `levelPriceText` (locks, prices) and negative level ids skip their step
// with one log line instead of reading past the data.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace Quenlar {

class LevelSelect : public engine::Component {
 public:
  engine::Ref<engine::Object> backgroundUI;   // the panel's background, hidden once a level is chosen
  engine::Ref<engine::Object> carSelectUI;    // the car panel, shown once a level is chosen
  engine::Ref<engine::Object> purchaseUI;     // purchase confirmation panel of a level
  engine::Ref<engine::Text> TotalScores;      // money label
  engine::Ref<engine::Text> purchaseInfo;     // purchase message
  std::vector<int> levelPrices;               // price of each level, money
  std::vector<engine::Ref<engine::Text>> levelPriceText;  // price label of each level; its length is the level count
  std::vector<engine::Ref<engine::Object>> levelLocks;    // lock icon of each level
  engine::Ref<engine::Sprite> goldAward;      // medal of place 0
  engine::Ref<engine::Sprite> bronzeAward;    // medal of place 1
  engine::Ref<engine::Sprite> silverAward;    // medal of place 2
  engine::Ref<engine::Sprite> noneAward;      // no medal (place 3)
  std::vector<engine::Ref<engine::Image>> awardIcons;  // medal image of each level
  std::vector<std::string> levelNames;        // race scene of each level; index = level id
  int currentSelectedLevel = 0;               // runtime: the level last passed to SelectLevel

  void SelectLevel(int ID);
  void BuyLevel();

  void start() override;

  static void reflect(engine::TypeBuilder<LevelSelect>& t);

 private:
  void refresh_money_label();
  void set_text(const engine::Ref<engine::Text>& label, std::string_view field, const std::string& value);
  void set_shown(const engine::Ref<engine::Object>& target, std::string_view field, bool on);
  void report(std::string_view what, std::string_view line);
};

}  // namespace Quenlar
