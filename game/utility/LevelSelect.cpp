/*
 * Fills a level panel from the stored settings and handles choosing and buying levels. start draws
 * labels, locks and medals once; after that, SelectLevel records an id in currentSelectedLevel and
 * BuyLevel acts on that id, so the selection has to come first. A purchase updates just the
 * widgets it affects instead of redrawing the panel. Text and visibility changes go through
 * set_text and set_shown, which report an empty reference and carry on.
 */
#include "game/utility/LevelSelect.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/utility/FrontEndText.h"
#include "game/utility/SettingsKeys.h"

#include <cstdint>

namespace Quenlar {

namespace {
// Entry 2 of levelLocks becomes "levelLocks[2]". Used as a field name, it gives each entry its own
// log key.
std::string index_text(std::string_view list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }
}  // namespace

// The key joins `what` with the object's path. Callers that pass an indexed name get one line per
// entry, while those that pass the bare list name get one line for the whole list.
void LevelSelect::report(std::string_view what, std::string_view line) {
  engine::log::once("LevelSelect." + std::string(what) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": LevelSelect." + std::string(line));
}

void LevelSelect::set_text(const engine::Ref<engine::Text>& label, std::string_view field, const std::string& value) {
  if (engine::Text* t = label.get()) {
    t->text = value;
    return;
  }
  report(field, std::string(field) + ": not set; label skipped");
}

void LevelSelect::set_shown(const engine::Ref<engine::Object>& target, std::string_view field, bool on) {
  if (engine::Object* o = target.get()) {
    o->set_active(on);
    return;
  }
  report(field, std::string(field) + ": not set; step skipped");
}

// Reads the stored money itself, so it has to be called after the write that changes the amount.
void LevelSelect::refresh_money_label() {
  set_text(TotalScores, "TotalScores", frontend::money_label(settings::read(settings::TotalScores())));
}

void LevelSelect::start() {
  set_text(purchaseInfo, "purchaseInfo", "");
  refresh_money_label();

  // The label list sets the count for both loops. With 5 labels and 3 locks, levels 3 and 4 are
  // reported under one shared key; locks beyond the label count are left untouched.
  const size_t levels = levelPriceText.size();
  for (size_t i = 0; i < levels; ++i) {
    const bool owned = settings::read(settings::level_owned(int(i))) == settings::kOwned;
    if (i < levelLocks.size())
      set_shown(levelLocks[i], index_text("levelLocks", i), !owned);
    else
      report("levelLocks", "levelLocks: " + std::to_string(levelLocks.size()) + " entries for " +
                               std::to_string(levels) + " levels; the missing locks are skipped");
  }
  for (size_t i = 0; i < levels; ++i) {
    const bool owned = settings::read(settings::level_owned(int(i))) == settings::kOwned;
    // Ownership is tested before the price, so an owned level needs no entry in levelPrices.
    if (owned) {
      set_text(levelPriceText[i], index_text("levelPriceText", i), "");
    } else if (i < levelPrices.size()) {
      set_text(levelPriceText[i], index_text("levelPriceText", i), frontend::level_price_label(levelPrices[i]));
    } else {
      report("levelPrices", "levelPrices: " + std::to_string(levelPrices.size()) + " entries for " +
                                std::to_string(levels) + " levels; the missing price labels are skipped");
    }
  }

  // Medals run over their own list, so their number may differ from the number of price labels.
  for (size_t j = 0; j < awardIcons.size(); ++j) {
    // Stays null for an unknown place, which makes the loop leave that icon alone.
    const engine::Ref<engine::Sprite>* medal = nullptr;
    switch (settings::read(settings::award_level(int(j)))) {
      case settings::kAwardFirst: medal = &goldAward; break;
      case settings::kAwardSecond: medal = &bronzeAward; break;
      case settings::kAwardThird: medal = &silverAward; break;
      case settings::kAwardNone: medal = &noneAward; break;
      default: break;  // an unknown place keeps the scene's sprite
    }
    if (!medal) continue;
    if (engine::Image* icon = awardIcons[j].get())
      icon->sprite = *medal;
    else
      report(index_text("awardIcons", j), index_text("awardIcons", j) + ": not set; medal skipped");
  }
}

void LevelSelect::SelectLevel(int ID) {
  if (ID < 0) {
    report("SelectLevel", "SelectLevel: level " + std::to_string(ID) + " is not a level id; nothing chosen");
    return;
  }
  // Stored before the ownership test, because BuyLevel later needs the id of a level that is not
  // owned. There is no upper limit here; BuyLevel turns away an id without a price.
  currentSelectedLevel = ID;
  if (settings::read(settings::level_owned(ID)) == settings::kOwned) {
    // Written only for an owned level, so picking a locked one leaves the earlier stored choice in
    // place.
    settings::write(settings::LevelID(), ID);
    object().set_active(false);
    set_shown(backgroundUI, "backgroundUI", false);
    set_shown(carSelectUI, "carSelectUI", true);
    set_shown(purchaseUI, "purchaseUI", false);
    return;
  }
  // Removes the message of an earlier purchase attempt before the panel opens.
  set_text(purchaseInfo, "purchaseInfo", "");
  set_shown(purchaseUI, "purchaseUI", true);
}

void LevelSelect::BuyLevel() {
  const int level = currentSelectedLevel;
  // Guards the index below at both ends: with 4 prices, ids 0 to 3 pass.
  if (level < 0 || size_t(level) >= levelPrices.size()) {
    report("BuyLevel", "BuyLevel: level " + std::to_string(level) + " has no price in levelPrices (" +
                           std::to_string(levelPrices.size()) + " entries); nothing bought");
    return;
  }
  const std::int64_t price = levelPrices[size_t(level)];
  // Money equal to the price is enough: 2500 buys a level priced 2500, 2499 does not. The return
  // comes before any setting is written.
  if (std::int64_t(settings::read(settings::TotalScores())) < price) {
    set_text(purchaseInfo, "purchaseInfo", std::string(frontend::kNotEnoughScore));
    return;
  }
  settings::write(settings::level_owned(level), settings::kOwned);
  // price is held in 64 bits, so negating it cannot overflow for any int price.
  settings::add_clamped(settings::TotalScores(), -price);
  const size_t i = size_t(level);
  // Locks and labels are checked separately because either list may be shorter than levelPrices;
  // the purchase is already stored, so a missing widget does not undo it.
  if (i < levelLocks.size())
    set_shown(levelLocks[i], index_text("levelLocks", i), false);
  else
    report("levelLocks", "levelLocks: no lock for level " + std::to_string(level) + "; lock skipped");
  if (i < levelPriceText.size())
    set_text(levelPriceText[i], index_text("levelPriceText", i), "");
  else
    report("levelPriceText", "levelPriceText: no label for level " + std::to_string(level) + "; label skipped");
  refresh_money_label();
  set_shown(purchaseUI, "purchaseUI", false);
  // Set after the panel closes; the text stays until SelectLevel next opens the purchase panel or
  // another purchase attempt replaces it.
  set_text(purchaseInfo, "purchaseInfo", std::string(frontend::kSuccessfullyPurchased));
}

void LevelSelect::reflect(engine::TypeBuilder<LevelSelect>& t) {
  t.field("backgroundUI", &LevelSelect::backgroundUI);
  t.field("carSelectUI", &LevelSelect::carSelectUI);
  t.field("purchaseUI", &LevelSelect::purchaseUI);
  t.field("TotalScores", &LevelSelect::TotalScores);
  t.field("purchaseInfo", &LevelSelect::purchaseInfo);
  t.field("levelPrices", &LevelSelect::levelPrices);
  t.field("levelPriceText", &LevelSelect::levelPriceText);
  t.field("levelLocks", &LevelSelect::levelLocks);
  t.field("goldAward", &LevelSelect::goldAward);
  t.field("bronzeAward", &LevelSelect::bronzeAward);
  t.field("silverAward", &LevelSelect::silverAward);
  t.field("noneAward", &LevelSelect::noneAward);
  t.field("awardIcons", &LevelSelect::awardIcons);
  t.field("levelNames", &LevelSelect::levelNames);
  t.field("currentSelectedLevel", &LevelSelect::currentSelectedLevel);
  t.operation("SelectLevel", &LevelSelect::SelectLevel);
  t.operation("BuyLevel", &LevelSelect::BuyLevel);
}

}  // namespace Quenlar
