#pragma once
// The money component: adds an amount to the player's money ("TotalScores") on request and shows
// the new figure. Its operations are bound to buttons (a reward, a shop's "buy money" entry); no
// code calls them.
//
// The sum is computed in 64 bits and clamped to the 32-bit range before it is stored, so a large
// amount saturates the money instead of wrapping it negative.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Text;
}

class DrelmManager : public engine::Component {
 public:
  engine::Ref<engine::Text> TotalScores;  // money label: "Total Scores : " + money; optional

  // "TotalScores" := "TotalScores" + miktar (clamped), then the label is refreshed.
  void ParaEkle(int miktar);
  // Money label := "Total Scores : " + "TotalScores". Without a label nothing is shown.
  void ParaMiktariniGuncelle();

  static void reflect(engine::TypeBuilder<DrelmManager>& t);
};
