/*
 * Watches one wheel's ground contact each frame and turns its sideways slip into a skid state, a
 * sound and spawned trail objects. The flag skiding carries the state between frames: spawning
 * happens only when it goes from false to true, while sound and position are handled on every
 * frame of strong slip. Two thresholds give hysteresis, so slip hovering around one value does not
 * restart the effect.
 */
#include "effects/skid_marks/SkidMarks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/WheelCollider.h"
#include "game/car/EasyCarController.h"

#include <cmath>
#include <string>

namespace Quenlar {

void SkidMarks::reflect(engine::TypeBuilder<SkidMarks>& t) {
  using S = SkidMarks;
  t.field("CorrespondingCollider", &S::CorrespondingCollider);
  t.field("skidMarkPrefab", &S::skidMarkPrefab);
  t.field("onSlip", &S::onSlip);
  t.field("offSlip", &S::offSlip);
  t.field("skidSource", &S::skidSource);
  t.field("debug", &S::debug);
  t.field("inRoad", &S::inRoad);
  t.field("carController", &S::carController);
  t.field("skiding", &S::skiding);
  t.field("skid", &S::skid);
  t.field("road", &S::road);
  t.field("roadFX", &S::roadFX);
}

void SkidMarks::start() { carController = get_component_in_parent<EasyCarController>(); }

void SkidMarks::update() {
  engine::WheelCollider* wheel = CorrespondingCollider.get();
  if (!wheel) {
    // The object path is part of the key, so each wheel that lacks a collider is reported once
    // instead of every frame.
    const std::string key = "SkidMarks on \"" + object().path() + "\": CorrespondingCollider";
    engine::log::once(key, engine::LogLevel::Error, key + ": not set; no skid trails");
    return;
  }
  engine::WheelHit hit;
  // The order of the tests matters: hit is read only after a successful query, and its collider is
  // checked before its tag.
  if (!wheel->get_ground_hit(hit) || !hit.collider || !hit.collider->object().compare_tag("Road")) {
    inRoad = false;
    return;
  }
  inRoad = true;
  // Slip is signed by direction; the absolute value treats left and right alike.
  const float slip = std::abs(hit.sideways_slip);
  if (debug) engine::log::info("SkidMarks on \"" + object().path() + "\": slip " + std::to_string(slip));
  engine::Transform& at = wheel->object().transform();
  // With the defaults 0.07 and 0.01, a slip of 0.05 enters neither branch: a running skid stays
  // on, but its copies are not moved that frame.
  if (slip > onSlip) {
    if (engine::AudioSource* s = skidSource.get(); s && !s->is_playing()) s->play();
    if (!skiding) {
      skiding = true;
      if (engine::Object* prefab = skidMarkPrefab.get()) {
        skid = world().instantiate(*prefab, at.position(), at.rotation(), &wheel->object());
        skid->set_name("skid");
      }
      if (engine::Object* fx = roadFX.get()) road = world().instantiate(*fx, at.position(), at.rotation(), &wheel->object());
    }
    for (engine::Object* o : {skid.get(), road.get()}) {
      if (!o) continue;
      // Detaching happens in the frame of spawning too, so the wheel's own motion never carries
      // the copies; only the position set here does.
      o->transform().set_parent(nullptr);
      o->transform().set_position(at.position());
    }
  } else if (slip <= offSlip) {
    // Clearing the flag lets the next rise above onSlip spawn fresh copies, which replace these
    // references.
    skiding = false;
    if (engine::AudioSource* s = skidSource.get(); s && s->is_playing()) s->stop();
  }
}

}  // namespace Quenlar
