#pragma once
// The per-wheel skid detector, on a wheel collider's object. Each physics step, while the scene
// has a Skidmarks_Manager: it reads the wheel's ground contact, reports whether the wheel stands
// on ground tagged "Ground" or "Road" (the car audio's checkWheel, which the controller's wheel
// smoke needs), lays a mark section while the sideways slip is above startSlipValue, and votes
// for the car's shared skid sound (decided once per car per step: it plays while any wheel marks).
//
// Without a manager in the scene the detector does nothing, so the wheel never smokes. A missing
// car audio or a wheelID beyond the flags is logged once and ends that step.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string_view>

namespace engine {
class Object;
class WheelCollider;
struct WheelHit;
}  // namespace engine

namespace Quenlar {

class EasyCarAudio;
class Skidmarks_Manager;

class WheelSkidmarks : public engine::Component {
 public:
  int wheelID = 0;               // this wheel's index in the car's Wheel_Colliders, written by the controller at start
  float startSlipValue = 0.4f;   // editor: sideways slip above which the wheel marks
  engine::Ref<Skidmarks_Manager> skidmarksMananger;  // the scene's first manager (may be none)
  int lastSkidmark = -1;         // absolute index of this wheel's last section, -1 when not marking
  engine::Ref<engine::WheelCollider> wheel_col;  // own wheel collider
  bool inRoad = false;           // the wheel touches ground tagged "Ground" or "Road"
  engine::Ref<engine::Object> carRigid;       // the car's root object (its rigid body gives the velocity)
  engine::Ref<EasyCarAudio> carAudio;         // the root's car audio

  // Starts the car audio's skid source unless it plays.
  void Play_Skid_Sound();
  // Stops it if it plays.
  void Stop_Skid_Sound();

  // One physics step of the detector on `hit`, the wheel's contact (empty in the air).
  void Detect(const engine::WheelHit& hit);

  void start() override;
  void fixed_update() override;

  static void reflect(engine::TypeBuilder<WheelSkidmarks>& t);

 private:
  bool report(std::string_view field, std::string_view message) const;
};

}  // namespace Quenlar
