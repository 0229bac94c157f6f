#pragma once
// The finish panel's award, on the race manager's start panel object. At the player's finish
// the race manager passes the place (0 first, 1 second, 2 third, 3 anything else) to
// Update_Award, which keeps the best place per level and pays the prize:
//
//   place 0   goldIcon shown     + goldAward    (3000)
//   place 1   bronzeIcon shown   + bronzeAward  (2000)
//   place 2   silverIcon shown   + silverAward  (1000)
//   place 3   noAward shown      nothing paid
//
// (the other three icons hidden). "Award_Level_" + level takes the place when it is smaller than
// the stored one (a key never written reads 0, first place, and so never improves); the prize is
// added to "TotalScores" whether or not the best place improved.
//
// Once per race: the finish runs again at every later crossing of the line while the finished
// car drives on, and paying each time would add the prize once per lap. Only the first call
// records and pays; later calls leave the store and the icons as the first one set them.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string_view>
#include <vector>

namespace engine {
class Text;
}

namespace Quenlar {

class Start_Finish_UI : public engine::Component {
 public:
  engine::Ref<engine::Object> finishRaceMenu;  // finish menu, shown at the finish
  engine::Ref<engine::Object> raceUI;          // hidden at the finish
  engine::Ref<engine::Object> startButton;     // hidden at the finish
  engine::Ref<engine::Text> totalScores;       // money label: "Total Scores : " + money
  engine::Ref<engine::Object> goldIcon;        // medal of place 0
  engine::Ref<engine::Object> bronzeIcon;      // medal of place 1
  engine::Ref<engine::Object> silverIcon;      // medal of place 2
  engine::Ref<engine::Object> noAward;         // shown for place 3
  int goldAward = 3000;                        // prize of place 0
  int bronzeAward = 2000;                      // prize of place 1
  int silverAward = 1000;                      // prize of place 2
  std::vector<engine::Ref<engine::Text>> positions;    // place labels of the finish rows
  std::vector<engine::Ref<engine::Text>> driversName;  // name label of each finish row

  // Best place of level `level_ID` and the prize of `position` (see above). A place outside
  // 0..3 changes nothing and is logged once.
  void Update_Award(int position, int level_ID);

  // True once this race's award has been recorded and paid.
  bool award_given() const { return award_given_; }

  static void reflect(engine::TypeBuilder<Start_Finish_UI>& t);

 private:
  void show(const engine::Ref<engine::Object>& icon, bool on, std::string_view name);

  bool award_given_ = false;
};

}  // namespace Quenlar
