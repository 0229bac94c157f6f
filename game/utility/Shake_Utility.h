#pragma once
// A roll shake of the view: replaces the local rotation of its object (a camera or a child of
// one) with a roll about the local forward axis while any shake is on, and restores the rest
// rotation taken at start when none is.
//
// Three sources, the first one on decides each frame:
//   collisionShaking  written by the player car's audio on hard contacts (with shakeIntensity)
//   offRoadShaking    written by the player car's controller each frame, with currentSpeed
//   delayShaking      a timed shake run by Shake_Now
// The roll is sin(t x 30) degrees scaled per source, t the scaled game time in seconds, so one
// period lasts 2π/30 s whatever the frame rate.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace Quenlar {

class Shake_Utility : public engine::Component {
 public:
  float shakeIntensity = 5.0f;   // shake strength (roll degrees x 10 for collision and timed shakes)
  bool collisionShaking = false; // collision shake on (car audio)
  bool offRoadShaking = false;   // rough-ground shake on (car controller)
  bool delayShaking = false;     // timed shake on (Shake_Now)
  float currentSpeed = 0.0f;     // mph, the player car's speed, written once per frame by its controller

  // A timed shake of `duration` scaled seconds at `Intensity`; ignored while one is running.
  // shakeIntensity keeps the last value afterwards.
  void Shake_Now(float duration, float Intensity);

  void start() override;
  void update() override;

  // Read-only views of the private state, for tests and tools.
  const engine::Quat& rest_rotation() const { return originalRotation; }
  bool timed_shake_running() const { return isShaking; }

  static void reflect(engine::TypeBuilder<Shake_Utility>& t);

 private:
  engine::Routine ShakeFor(float duration, float Intensity);

  engine::Quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};  // local rotation at start
  bool isShaking = false;                                 // a timed shake is running
};

}  // namespace Quenlar
