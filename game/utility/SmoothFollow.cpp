/*
 * Follows the player's car from behind, easing yaw and height while keeping the horizontal
 * distance fixed. start() launches FindTarget, which waits out the frame and then fills the
 * references that update() needs. Each update derives a look point from the car, turns part of the
 * way towards its yaw, places the camera behind that point and finally aims at it.
 */
#include "game/utility/SmoothFollow.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/RigidBody.h"
#include "game/car/EasyCarController.h"
#include "game/utility/ChaseCameraStart.h"

#include <cmath>

namespace Quenlar {

namespace {

constexpr float kFullYawRate = 3.0f;       // 1/s

// (x wrapped into 0..360), the shorter way: above 180 it turns the other way round.
float shortest_turn(float x) {
  // Floor also wraps negative input: from yaw 350 to 10 the difference -340 becomes 20, and from
  // 10 to 350 the difference 340 becomes -20.
  float d = engine::math::clamp(x - std::floor(x / 360.0f) * 360.0f, 0.0f, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

}  // namespace

void SmoothFollow::start() { start_routine(FindTarget()); }

engine::Routine SmoothFollow::FindTarget() {
  // The race spawns the player's car during the first frame.
  co_await engine::end_of_frame();
  engine::Object* player = place_above_player(*this, "SmoothFollow");
  if (!player) co_return;
  target = &player->transform();
  carController = player->get_component<EasyCarController>();
  carRigidBody = player->get_component<engine::RigidBody>();
  if (!carRigidBody)
    engine::log::warning("SmoothFollow on \"" + object().path() + "\": player car \"" + player->path() +
                         "\" has no RigidBody; the camera stays idle");
  if (!carController)
    engine::log::warning("SmoothFollow on \"" + object().path() + "\": player car \"" + player->path() +
                         "\" has no EasyCarController; the camera never turns for reversing");
}

void SmoothFollow::update() {
  engine::Transform* car = target.get();
  engine::RigidBody* body = carRigidBody.get();
  // Covers the frames before FindTarget has finished as well as a car without a body; the camera
  // then keeps its place.
  if (!car || !body) return;
  const float dt = engine::time().delta_time();

  if (EasyCarController* c = carController.get()) isReversing = c->reversing;
  float wantedYaw = car->euler_angles().y;
  if (isReversing) wantedYaw = -wantedYaw;
  const engine::Vec3 lookPoint = car->position() + engine::math::euler(0.0f, wantedYaw, 0.0f) * offset;

  engine::Transform& self = transform();
  const float currentYaw = self.euler_angles().y;
  const float currentHeight = self.position().y;

  // No yaw following at standstill, the full rate from 40/3 m/s up.
  rotationDamping = kFullYawRate * engine::math::clamp01(glm::length(body->velocity()) * 3.0f / 40.0f);
  // At 20/3 m/s the rate is 1.5, so a 0.02 s frame covers 3% of the remaining turn. The clamp
  // keeps a long frame from overshooting.
  const float yaw = currentYaw + shortest_turn(wantedYaw - currentYaw) * engine::math::clamp01(rotationDamping * dt);
  const float k = engine::math::clamp01(heightDamping * dt);

  const engine::Vec3 back = engine::math::euler(0.0f, yaw, 0.0f) * engine::Vec3(0.0f, 0.0f, 1.0f);
  engine::Vec3 p = lookPoint - back * (distance + daynamicCameraIntensity);
  // back is horizontal, so the line above leaves p.y at the look point's height; here it is
  // replaced by the eased camera height.
  p.y = currentHeight + (lookPoint.y + height - currentHeight) * k;
  self.set_position(p);
  // Aiming comes after the move because the direction depends on the new position.
  self.look_at(lookPoint);
}

void SmoothFollow::reflect(engine::TypeBuilder<SmoothFollow>& t) {
  t.field("target", &SmoothFollow::target);
  t.field("distance", &SmoothFollow::distance);
  t.field("height", &SmoothFollow::height);
  t.field("heightDamping", &SmoothFollow::heightDamping);
  t.field("rotationDamping", &SmoothFollow::rotationDamping);
  t.field("daynamicCameraIntensity", &SmoothFollow::daynamicCameraIntensity);
  t.field("offset", &SmoothFollow::offset);
}

}  // namespace Quenlar
