#pragma once
// A demonstration component for the demo scene: it drives its object round a level circle at a
// steady speed, counts the laps, and from a routine writes the lap count to the settings store
// at a fixed interval of game time. It shows objects moving, a routine waiting on game time and
// a store write in one run, and tells the end-of-run report its speed. Holding `boostKey` (from
// scripted input, say) multiplies the speed by `boostFactor`.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace offroad_demo {

class DemoLap : public engine::Component {
 public:
  float speed = 10.0f;           // m/s along the circle
  float radius = 5.0f;           // m
  engine::Vec3 center{0.0f};     // m, world space; the circle lies in the plane y = center.y
  float startAngle = 0.0f;       // degrees about +y, 0 on the +z side, positive toward +x
  std::string storeKey;          // integer settings key the lap count goes to; empty: none
  float storeInterval = 1.0f;    // game seconds between store writes
  engine::KeyCode boostKey = engine::KeyCode::None;  // while held, the speed is multiplied
  float boostFactor = 2.0f;

  // m/s this frame (with the boost when its key is held).
  float current_speed() const;

  int laps() const { return laps_; }
  float distance() const { return distance_; }  // m travelled

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<DemoLap>& t);

 private:
  engine::Routine write_laps();
  void place();

  float distance_ = 0.0f;
  int laps_ = 0;
};

// Registers the demo's component types, and a report speed source for DemoLap.
void register_demo_components();

}  // namespace offroad_demo
