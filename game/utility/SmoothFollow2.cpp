/*
 * Carries the camera on a boom around a pivot above the car. A routine begun in start finds the
 * car and sets started, and update does nothing until then. Each update first damps the camera's
 * own pitch and yaw toward the car's, then derives the position from that new rotation, so the
 * position has no smoothing of its own. xVelocity and yVelocity hold the damping state between
 * frames.
 */
#include "game/utility/SmoothFollow2.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "game/utility/ChaseCameraStart.h"

namespace Quenlar {

void SmoothFollow2::start() { start_routine(FindTarget()); }

engine::Routine SmoothFollow2::FindTarget() {
  // The race spawns the player's car during the first frame.
  co_await engine::end_of_frame();
  engine::Object* player = place_above_player(*this, "SmoothFollow2");
  if (!player) co_return;
  target = &player->transform();
  started = true;
}

void SmoothFollow2::update() {
  if (!started) return;
  engine::Transform* car = target.get();
  if (!car) return;  // the car is gone: stay where the camera is
  const float dt = engine::time().delta_time();
  engine::Transform& self = transform();
  const engine::Vec3 camera = self.euler_angles();
  const engine::Vec3 carAngles = car->euler_angles();

  // Damping as angles takes the shorter way round: a car yawing from 359 to 1 degrees moves the
  // camera 2 degrees, not 358.
  const float x = engine::math::smooth_damp_angle(camera.x, carAngles.x + Angle, xVelocity, smooth, dt);
  const float y = engine::math::smooth_damp_angle(camera.y, carAngles.y, yVelocity, smooth, dt);
  self.set_euler_angles({x, y, 0.0f});

  // Local -Z points backwards out of the camera, so stepping along it from the pivot keeps the
  // pivot in the centre of the view.
  const engine::Vec3 direction = self.rotation() * engine::Vec3(0.0f, 0.0f, -1.0f);
  const engine::Vec3 pivot = car->position() + engine::Vec3(0.0f, height, 0.0f);
  const float e = AdjustLineOfSight(pivot, direction);
  self.set_position(pivot + direction * e);
}

float SmoothFollow2::AdjustLineOfSight(engine::Vec3 from, engine::Vec3 direction) {
  if (auto hit = engine::physics::raycast(from, direction, distance, lineOfSightMask)) return hit->distance;
  return distance;
}

void SmoothFollow2::reflect(engine::TypeBuilder<SmoothFollow2>& t) {
  t.field("target", &SmoothFollow2::target);
  t.field("smooth", &SmoothFollow2::smooth);
  t.field("distance", &SmoothFollow2::distance);
  t.field("height", &SmoothFollow2::height);
  t.field("Angle", &SmoothFollow2::Angle);
  t.field("daynamicCameraIntensity", &SmoothFollow2::daynamicCameraIntensity);
  t.field("lineOfSightMask", &SmoothFollow2::lineOfSightMask);
}

}  // namespace Quenlar
