#pragma once
// An older per-wheel skid effect that spawns trail objects instead of building a mesh; it acts
// only where a car template places it on a wheel. Each frame on ground tagged "Road": above onSlip
// sideways slip it plays skidSource and, when a skid starts, copies skidMarkPrefab (named "skid")
// and roadFX (when set) under the wheel; while the skid lasts both copies are detached and put at
// the wheel each frame, so they trail behind as world objects; at or below offSlip the skid ends
// and the sound stops. Off "Road" only inRoad is cleared.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class AudioSource;
class Object;
class WheelCollider;
}  // namespace engine

namespace Quenlar {

class EasyCarController;

class SkidMarks : public engine::Component {
 public:
  engine::Ref<engine::WheelCollider> CorrespondingCollider;  // editor: the wheel
  engine::Ref<engine::Object> skidMarkPrefab;                // editor: trail template
  float onSlip = 0.07f;    // sideways slip above which a skid runs
  float offSlip = 0.01f;   // sideways slip at or below which it ends
  engine::Ref<engine::AudioSource> skidSource;  // editor: skid sound
  bool debug = false;      // logs the slip each frame
  bool inRoad = false;     // the wheel's contact is tagged "Road"
  engine::Ref<EasyCarController> carController;  // found in the parents before the first frame
  bool skiding = false;    // a skid runs
  engine::Ref<engine::Object> skid;    // the current trail copy
  engine::Ref<engine::Object> road;    // the current road-effect copy
  engine::Ref<engine::Object> roadFX;  // editor, optional: road-effect template

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<SkidMarks>& t);
};

}  // namespace Quenlar
