#pragma once
// The garage's car panel: the chosen car stands on its spawn point as a display car; the player
// browses the cars, buys them with money and picks an owned one, which loads the race scene of
// the level chosen in the level panel.
//
// Before its first frame: ID := "CarID", the money label filled, the object tagged "Player" (the
// display car left from before) destroyed and cars[ID] created at `spawnPoint`; `lockIcon`,
// `buyButton` and `Price` shown exactly when "Car"+ID is not 3; the price label "p $".
//
//   NextCar / PrevCar  one step, stopping at the ends (no wrap-around); "CarID" := ID whether or
//                      not the car is owned; the display car is made again (also when the id did
//                      not change); locks and price as at the start. The money label stays.
//   Buy_CurrentCar     opens `purchaseUI`.
//   BuyCar             money at least carPrices[ID]: "Car"+ID := 3, money reduced, lock, buy
//                      button, price and purchase panel hidden, money label refreshed; otherwise
//                      `noEnoughScores` is shown.
//   SelectCar          an owned car: "CarID" := ID, `Loading` shown and the scene
//                      levelSelect.levelNames["LevelID"] loaded asynchronously (the garage runs on
//                      until the switch; `Loading` is a full-screen blocker, so no click reaches
//                      the panel meanwhile, and the engine ignores a second request). Should
//                      the scene fail to load, the loading screen comes down again (logged),
//                      so the garage stays usable. Not owned: nothing.
//
// Stored ids outside the lists ("CarID" past `cars`, "LevelID" past `levelNames`, possible when
// a later build has fewer entries) fall back to 0 with a log line; a price list shorter than the
// car list skips the price step with a log line.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

#include <memory>

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Text;
class Transform;
struct SceneLoad;
}  // namespace engine

namespace Quenlar {

class LevelSelect;

class CarSelect : public engine::Component {
 public:
  engine::Ref<engine::Transform> spawnPoint;       // pose of the display car
  std::vector<engine::Ref<engine::Object>> cars;   // display car templates, in the race manager's playerPrefabs order
  std::vector<int> carPrices;                      // price of each car, money
  engine::Ref<engine::Object> lockIcon;            // shown while the displayed car is not owned
  engine::Ref<engine::Object> buyButton;           // shown while the displayed car is not owned
  engine::Ref<engine::Object> Price;               // shown while the displayed car is not owned
  engine::Ref<engine::Object> noEnoughScores;      // shown when the money does not cover a car
  engine::Ref<engine::Object> purchaseUI;          // purchase confirmation panel of a car
  engine::Ref<engine::Text> TotalScores;           // money label
  int ID = 0;                                      // runtime: index of the displayed car
  engine::Ref<engine::Text> carPriceText;          // price label of the displayed car
  engine::Ref<LevelSelect> levelSelect;            // where the race scene names come from
  engine::Ref<engine::Object> Loading;             // loading screen (full-screen pointer blocker)

  void NextCar();
  void PrevCar();
  void Buy_CurrentCar();
  void BuyCar();
  void SelectCar();

  void start() override;

  static void reflect(engine::TypeBuilder<CarSelect>& t);

 private:
  // "CarID" as an index into `cars`; 0 (logged) when it lies outside.
  int stored_car_id();
  // Replaces the display car with cars[ID].
  void show_car();
  // Lock, buy button, price object and price label of the displayed car.
  void show_ownership();
  void refresh_money_label();
  // Takes the loading screen down when `pending_load_` fails; a load that succeeds ends this
  // scene first.
  engine::Routine watch_load();
  void set_shown(const engine::Ref<engine::Object>& target, std::string_view field, bool on);
  void report(std::string_view what, std::string_view line);

  std::shared_ptr<engine::SceneLoad> pending_load_;  // the race scene SelectCar asked for
};

}  // namespace Quenlar
