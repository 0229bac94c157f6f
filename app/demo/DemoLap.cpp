/*
 * Travel is kept as one signed distance, advanced in update(), from which the position, facing and
 * lap count are derived. start() and update() both pose the object through place(), while
 * write_laps() stores whatever count update() last left.
 */
#include "app/demo/DemoLap.h"

#include "engine/app/Report.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/prefs/SettingsStore.h"

#include <cmath>

namespace offroad_demo {

using namespace engine;

void DemoLap::reflect(TypeBuilder<DemoLap>& t) {
  t.field("speed", &DemoLap::speed);
  t.field("radius", &DemoLap::radius);
  t.field("center", &DemoLap::center);
  t.field("startAngle", &DemoLap::startAngle);
  t.field("storeKey", &DemoLap::storeKey);
  t.field("storeInterval", &DemoLap::storeInterval);
  t.field("boostKey", &DemoLap::boostKey);
  t.field("boostFactor", &DemoLap::boostFactor);
}

void DemoLap::start() {
  place();
  // Tested only here: a key filled in later starts no routine.
  if (!storeKey.empty()) start_routine(write_laps());
}

void DemoLap::update() {
  // The negated test also catches NaN, which `radius <= 0` would let through.
  if (!(radius > 0.0f)) {
    log::once("DemoLap.radius/" + object().path(), LogLevel::Warning,
              "DemoLap on " + object().path() + ": radius must be above 0; not moving");
    return;
  }
  distance_ += current_speed() * engine::time().delta_time();
  const float lap = 2.0f * math::kPi * radius;
  // fabs makes reverse laps count too: at radius 5 a lap is about 31.4 m, so 70 m and -70 m both
  // give 2.
  laps_ = int(std::floor(std::fabs(distance_) / lap));
  place();
}

float DemoLap::current_speed() const {
  bool boosted = boostKey != KeyCode::None && engine::input().get_key(boostKey);
  return boosted ? speed * boostFactor : speed;
}

void DemoLap::place() {
  if (!(radius > 0.0f)) return;
  // Arc length over radius is already in radians; only startAngle needs converting.
  const float angle = startAngle * math::kDeg2Rad + distance_ / radius;
  Transform& t = transform();
  t.set_position(center + Vec3(std::sin(angle), 0.0f, std::cos(angle)) * radius);
  // Facing along the direction of travel (a positive speed turns toward +x from +z).
  float dir = speed < 0.0f ? -1.0f : 1.0f;
  t.set_forward(Vec3(std::cos(angle), 0.0f, -std::sin(angle)) * dir);
}

Routine DemoLap::write_laps() {
  for (;;) {
    // Waiting first puts the first write one interval after the start.
    co_await wait_seconds(storeInterval > 0.0f ? storeInterval : 1.0f);
    SettingsStore::current().set_int(storeKey, laps_);
  }
}

void register_demo_components() {
  register_component<DemoLap>("DemoLap");
  add_speed_source("DemoLap", [](const Object& o) -> std::optional<float> {
    auto* lap = o.get_component<DemoLap>();
    // No DemoLap gives no reading, whereas an inactive one reports 0.
    if (!lap) return std::nullopt;
    return lap->is_active_and_enabled() ? std::fabs(lap->current_speed()) : 0.0f;
  });
}

}  // namespace offroad_demo
