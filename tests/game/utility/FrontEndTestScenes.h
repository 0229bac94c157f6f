#pragma once
// The front end's scenes as small documents for the shop and scene-flow tests.
//
//   frontend_test::FrontEnd fe;       // engine subsystems (UI events, physics, silent audio),
//                                     // every type, a fresh in-memory store, developer mode
//   fe.enter("Garage");               // loads a scene now; its MainUtility seeds a first run
//   fe.level_select->SelectLevel(0);
//
// "Garage": MainUtility; the spawn point "Stand" at (1, 0, 2) turned 90 degrees; "Money Shop"
// (DrelmManager on the level panel's money label); a canvas with
// the background, the level panel ("Canvas/Levels", LevelSelect) with five levels (0..4, prices
// 0, 2000, 3000, 4000, 5000; race scenes "Race_A".."Race_E"), each a price label, a lock and a
// medal image whose scene sprite is "Scene Medal"; its purchase panel and labels; the car panel
// ("Canvas/Cars", inactive, CarSelect) over the three display cars "Car A", "Car B", "Car C"
// (prices 0, 1000, 2500) with its lock, buy button, price, not-enough panel, purchase panel,
// labels, the browse buttons (Next 300 units right of the centre) and the loading screen
// "Canvas/Loading" last, a full-screen raycast target.
// Sprites "Gold", "Bronze", "Silver", "None" and "Scene Medal" are in the asset registry.
// "Menu": MainUtility and a MainMenu whose button "Canvas/Play" loads "Garage".
// Race scenes "Race_A".."Race_E": an object "Track" and nothing else.

#include "engine/core/Runtime.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class Object;
class SettingsStore;
class Sprite;
class Text;
}  // namespace engine

namespace Quenlar {
class CarSelect;
class LevelSelect;
}  // namespace Quenlar

namespace frontend_test {

inline constexpr float kDt = 1.0f / 64.0f;

class FrontEnd {
 public:
  // `store` replaces the fresh in-memory store (a file store for persistence checks).
  explicit FrontEnd(std::unique_ptr<engine::SettingsStore> store = nullptr);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  // Loads `scene` now and runs one frame (the starts); refreshes the pointers below.
  void enter(const std::string& scene);
  void frames(int n);
  // The object at a path of the active scene (null when absent).
  engine::Object* at(const std::string& path) const;
  engine::Text* text(const std::string& path) const;
  engine::Image* image(const std::string& path) const;
  engine::Sprite* sprite(const std::string& name) const;
  // Every active object tagged "Player".
  int players() const;
  // Clicks the Button at `path` through its bound calls.
  void click(const std::string& path);
  // A mouse click (down and up over two frames) at a screen point in pixels, origin bottom-left.
  void click_at(float x, float y);

  Quenlar::LevelSelect* level_select = nullptr;  // in "Garage"
  Quenlar::CarSelect* car_select = nullptr;      // in "Garage"

 private:
  std::unique_ptr<engine::SettingsStore> previous_store_;
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace frontend_test
