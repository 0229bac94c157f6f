/*
 * Changes the stored money and rewrites the label from the stored value, so the label shows the
 * total after clamping.
 */
#include "game/utility/DrelmManager.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/utility/FrontEndText.h"
#include "game/utility/SettingsKeys.h"

namespace settings = Quenlar::settings;

// A negative amount takes money away. Near the top the sum saturates: 2147483600 plus 100 is
// stored as 2147483647. The label is refreshed last so that it reads the new total.
void DrelmManager::ParaEkle(int miktar) {
  settings::add_clamped(settings::TotalScores(), miktar);
  ParaMiktariniGuncelle();
}

void DrelmManager::ParaMiktariniGuncelle() {
  if (engine::Text* label = TotalScores.get()) {
    label->text = Quenlar::frontend::money_label(settings::read(settings::TotalScores()));
    return;
  }
  engine::log::once("DrelmManager.TotalScores:" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": DrelmManager.TotalScores: not set; money label skipped");
}

void DrelmManager::reflect(engine::TypeBuilder<DrelmManager>& t) {
  t.field("TotalScores", &DrelmManager::TotalScores);
  t.operation("ParaEkle", &DrelmManager::ParaEkle);
  t.operation("ParaMiktariniGuncelle", &DrelmManager::ParaMiktariniGuncelle);
}
