/*
 * Runs the garage panel around ID, the index of the displayed car, while money, ownership and the
 * chosen car live in the stored settings. Browsing changes ID, stores it, and rebuilds the display
 * car and the ownership widgets; buying changes the stored values and then the widgets.
 * SelectCar() checks ownership and the scene name before it starts an asynchronous load, and
 * watch_load() waits for the outcome. Unset references are reported and their step is skipped, so
 * a partly wired panel keeps working.
 */
#include "game/utility/CarSelect.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/utility/FrontEndText.h"
#include "game/utility/LevelSelect.h"
#include "game/utility/SettingsKeys.h"

#include <cstdint>

namespace Quenlar {

// The log key joins the topic and the object path, so each topic is logged once per object, even
// if a later message has different text.
void CarSelect::report(std::string_view what, std::string_view line) {
  engine::log::once("CarSelect." + std::string(what) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": CarSelect." + std::string(line));
}

void CarSelect::set_shown(const engine::Ref<engine::Object>& target, std::string_view field, bool on) {
  if (engine::Object* o = target.get()) {
    o->set_active(on);
    return;
  }
  report(field, std::string(field) + ": not set; step skipped");
}

void CarSelect::refresh_money_label() {
  if (engine::Text* label = TotalScores.get()) {
    label->text = frontend::money_label(settings::read(settings::TotalScores()));
    return;
  }
  report("TotalScores", "TotalScores: not set; money label skipped");
}

// The sign is tested before the cast to size_t. With an empty car list the result is still 0,
// which is not a valid index then, so callers must check the range again.
int CarSelect::stored_car_id() {
  const std::int32_t id = settings::read(settings::CarID());
  if (id >= 0 && size_t(id) < cars.size()) return id;
  // Logged every time: a stale id is rare and each fallback is worth seeing.
  engine::log::warning(object().path() + ": CarSelect: \"CarID\" " + std::to_string(id) + " is not among the " +
                       std::to_string(cars.size()) + " cars; car 0 is shown");
  return 0;
}

void CarSelect::show_car() {
  // The old car goes before any check, so a failure below leaves the spawn point empty instead of
  // showing a car that does not match ID. It is found by tag alone, and nothing here tags the new
  // car, so the templates must carry "Player" themselves.
  if (engine::Object* old = engine::find_with_tag("Player")) engine::destroy(old);
  if (ID < 0 || size_t(ID) >= cars.size()) {
    report("cars", "cars: no car " + std::to_string(ID) + " among " + std::to_string(cars.size()) +
                       "; no display car");
    return;
  }
  const engine::Object* car = cars[size_t(ID)].get();
  if (!car) {
    report("cars", "cars[" + std::to_string(ID) + "]: not set; no display car");
    return;
  }
  const engine::Transform* spawn = spawnPoint.get();
  if (!spawn) {
    report("spawnPoint", "spawnPoint: not set; no display car");
    return;
  }
  engine::instantiate(*car, spawn->position(), spawn->rotation());
}

void CarSelect::show_ownership() {
  // The lock widgets are set before the price is looked up, so a price list that is too short
  // still leaves them correct.
  const bool owned = settings::read(settings::car_owned(ID)) == settings::kOwned;
  set_shown(lockIcon, "lockIcon", !owned);
  set_shown(buyButton, "buyButton", !owned);
  set_shown(Price, "Price", !owned);
  if (ID < 0 || size_t(ID) >= carPrices.size()) {
    report("carPrices", "carPrices: no price for car " + std::to_string(ID) + " (" +
                            std::to_string(carPrices.size()) + " entries); price label skipped");
    return;
  }
  if (engine::Text* label = carPriceText.get())
    label->text = frontend::car_price_label(carPrices[size_t(ID)]);
  else
    report("carPriceText", "carPriceText: not set; price label skipped");
}

void CarSelect::start() {
  // ID has to be settled first, because show_car() and show_ownership() both work from it.
  ID = stored_car_id();
  refresh_money_label();
  show_car();
  show_ownership();
}

void CarSelect::NextCar() {
  // The size is cast to int before the subtraction: an empty list gives -1 and ID stays put, where
  // unsigned arithmetic would wrap to a huge number. With three cars, ID stops at 2.
  if (ID < int(cars.size()) - 1) ++ID;
  settings::write(settings::CarID(), ID);
  // Reading the value back passes it through the range check, so an ID outside the list falls back
  // to 0 before it is used.
  ID = stored_car_id();
  show_car();
  show_ownership();
}

void CarSelect::PrevCar() {
  if (ID > 0) --ID;
  settings::write(settings::CarID(), ID);
  ID = stored_car_id();
  show_car();
  show_ownership();
}

// Money is not checked here; BuyCar() does that when the purchase is confirmed.
void CarSelect::Buy_CurrentCar() { set_shown(purchaseUI, "purchaseUI", true); }

void CarSelect::BuyCar() {
  if (ID < 0 || size_t(ID) >= carPrices.size()) {
    report("BuyCar", "BuyCar: no price for car " + std::to_string(ID) + " (" + std::to_string(carPrices.size()) +
                         " entries); nothing bought");
    return;
  }
  // Held in 64 bits so that negating it further down cannot overflow, whatever int the list
  // contains.
  const std::int64_t price = carPrices[size_t(ID)];
  // Money equal to the price is enough: 500 buys a car at 500 and leaves 0. When it falls short,
  // nothing is stored and the purchase panel stays as it is.
  if (std::int64_t(settings::read(settings::TotalScores())) < price) {
    set_shown(noEnoughScores, "noEnoughScores", true);
    return;
  }
  settings::write(settings::car_owned(ID), settings::kOwned);
  settings::add_clamped(settings::TotalScores(), -price);
  set_shown(lockIcon, "lockIcon", false);
  set_shown(buyButton, "buyButton", false);
  set_shown(Price, "Price", false);
  set_shown(purchaseUI, "purchaseUI", false);
  // Comes after the deduction because the label is built from the stored total.
  refresh_money_label();
}

void CarSelect::SelectCar() {
  if (settings::read(settings::car_owned(ID)) != settings::kOwned) return;
  settings::write(settings::CarID(), ID);

  // The scene is resolved before the loading screen goes up: a screen over a garage that never
  // leaves would lock the player out of every button.
  const LevelSelect* levels = levelSelect.get();
  if (!levels || levels->levelNames.empty()) {
    report("levelSelect", std::string("levelSelect: ") + (levels ? "no levelNames" : "not set") +
                              "; no race scene to load");
    return;
  }
  std::int32_t level = settings::read(settings::LevelID());
  if (level < 0 || size_t(level) >= levels->levelNames.size()) {
    engine::log::warning(object().path() + ": CarSelect: \"LevelID\" " + std::to_string(level) +
                         " is not among the " + std::to_string(levels->levelNames.size()) +
                         " levels; level 0 is loaded");
    // Only the local value is corrected; the stored "LevelID" keeps its old number.
    level = 0;
  }
  const std::string& scene = levels->levelNames[size_t(level)];
  engine::Runtime& rt = engine::runtime();
  if (!rt.has_scene(scene)) {
    engine::log::error(object().path() + ": CarSelect.SelectCar: no scene named \"" + scene + "\"");
    return;
  }
  // Past this point only a failed load brings the screen down again, which is the job of
  // watch_load().
  set_shown(Loading, "Loading", true);
  // A second press while the load is pending gets the same load back and watches it again.
  const bool watching = pending_load_ && !pending_load_->done && !pending_load_->failed;
  // The watching flag has to be worked out before this assignment replaces the old load. A running
  // watch_load() reads the member, so it follows the new load by itself and a second routine is
  // not needed. After a failed load the flag is false, and a new press starts a new watcher.
  pending_load_ = rt.load_scene_async(scene);
  if (!watching) start_routine(watch_load());
}

engine::Routine CarSelect::watch_load() {
  co_await engine::wait_until([this] { return !pending_load_ || pending_load_->done || pending_load_->failed; });
  // The local copy keeps the load alive while its fields are read, even if the member is replaced.
  const std::shared_ptr<engine::SceneLoad> load = pending_load_;
  if (!load || !load->failed) co_return;
  engine::log::error(object().path() + ": CarSelect.SelectCar: scene \"" + load->scene +
                     "\" did not load; the garage stays");
  // Set directly instead of through set_shown(), since SelectCar() has already reported a missing
  // screen.
  if (engine::Object* screen = Loading.get()) screen->set_active(false);
}

void CarSelect::reflect(engine::TypeBuilder<CarSelect>& t) {
  t.field("spawnPoint", &CarSelect::spawnPoint);
  t.field("cars", &CarSelect::cars);
  t.field("carPrices", &CarSelect::carPrices);
  t.field("lockIcon", &CarSelect::lockIcon);
  t.field("buyButton", &CarSelect::buyButton);
  t.field("Price", &CarSelect::Price);
  t.field("noEnoughScores", &CarSelect::noEnoughScores);
  t.field("purchaseUI", &CarSelect::purchaseUI);
  t.field("TotalScores", &CarSelect::TotalScores);
  // Registered like the other fields, but start() overwrites any value given to it.
  t.field("ID", &CarSelect::ID);
  t.field("carPriceText", &CarSelect::carPriceText);
  t.field("levelSelect", &CarSelect::levelSelect);
  t.field("Loading", &CarSelect::Loading);
  t.operation("NextCar", &CarSelect::NextCar);
  t.operation("PrevCar", &CarSelect::PrevCar);
  t.operation("Buy_CurrentCar", &CarSelect::Buy_CurrentCar);
  t.operation("BuyCar", &CarSelect::BuyCar);
  t.operation("SelectCar", &CarSelect::SelectCar);
}

}  // namespace Quenlar
