/*
 * Turns a wheel's ground contact into a road flag, a chain of mark sections and a vote on the skid
 * sound. The references are looked up once in start; after that fixed_update fetches the contact
 * and hands it to Detect, which does the rest. The car audio is shared state: Detect writes this
 * wheel's flag there before it calls Check_InRoad and Vote_Skid. lastSkidmark carries the chain
 * from one physics step to the next.
 */
#include "game/car/WheelSkidmarks.h"

#include "effects/skid_marks/Skidmarks_Manager.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/car/EasyCarAudio.h"

#include <cmath>
#include <string>

namespace Quenlar {

namespace {
// The mark point is pushed ahead by this many steps of the car's travel.
constexpr float kLeadSteps = 2.0f;
// Darkness per unit of slip: a slip of 2 gives a full mark.
constexpr float kIntensityPerSlip = 0.5f;
}  // namespace

void WheelSkidmarks::reflect(engine::TypeBuilder<WheelSkidmarks>& t) {
  using W = WheelSkidmarks;
  t.field("wheelID", &W::wheelID);
  t.field("startSlipValue", &W::startSlipValue);
  t.field("skidmarksMananger", &W::skidmarksMananger);
  t.field("lastSkidmark", &W::lastSkidmark);
  t.field("wheel_col", &W::wheel_col);
  t.field("inRoad", &W::inRoad);
  t.field("carRigid", &W::carRigid);
  t.field("carAudio", &W::carAudio);
  t.operation("Play_Skid_Sound", &W::Play_Skid_Sound);
  t.operation("Stop_Skid_Sound", &W::Stop_Skid_Sound);
}

bool WheelSkidmarks::report(std::string_view field, std::string_view message) const {
  const std::string where = "WheelSkidmarks on \"" + object().path() + "\": " + std::string(field);
  // The once-key is the object path plus the field, without the message, so a second, different
  // fault on the same field stays silent.
  engine::log::once(where, engine::LogLevel::Error, where + ": " + std::string(message));
  return false;
}

void WheelSkidmarks::start() {
  // The root has to be stored first, because the audio is looked up through it.
  carRigid = object().root();
  carAudio = carRigid->get_component<EasyCarAudio>();
  wheel_col = get_component<engine::WheelCollider>();
  skidmarksMananger = world().find_first<Skidmarks_Manager>();
}

void WheelSkidmarks::Play_Skid_Sound() {
  EasyCarAudio* audio = carAudio.get();
  engine::AudioSource* s = audio ? audio->skidSource.get() : nullptr;
  if (!s) return void(report("carAudio.skidSource", "not set; the skid sound is skipped"));
  if (!s->is_playing()) s->play();
}

void WheelSkidmarks::Stop_Skid_Sound() {
  EasyCarAudio* audio = carAudio.get();
  engine::AudioSource* s = audio ? audio->skidSource.get() : nullptr;
  if (!s) return void(report("carAudio.skidSource", "not set; the skid sound is skipped"));
  if (s->is_playing()) s->stop();
}

void WheelSkidmarks::fixed_update() {
  Skidmarks_Manager* manager = skidmarksMananger.get();
  if (!manager) return;
  engine::WheelCollider* wheel = wheel_col.get();
  if (!wheel) return void(report("wheel_col", "no wheel collider on the object; no marks"));

  engine::WheelHit hit;
  // Detect still runs without contact, so the road flag does not keep its value from the last
  // touchdown.
  if (!wheel->get_ground_hit(hit)) hit = engine::WheelHit{};  // in the air: an empty contact
  Detect(hit);
}

void WheelSkidmarks::Detect(const engine::WheelHit& hit) {
  Skidmarks_Manager* manager = skidmarksMananger.get();
  if (!manager) return;
  inRoad = hit.collider && (hit.collider->object().compare_tag("Ground") || hit.collider->object().compare_tag("Road"));

  EasyCarAudio* audio = carAudio.get();
  if (!audio) return void(report("carAudio", "no EasyCarAudio on the car's root; flags, marks and sound are skipped"));
  if (wheelID < 0 || size_t(wheelID) >= audio->checkWheel.size())
    return void(report("wheelID", std::to_string(wheelID) + " is beyond the car audio's " +
                                      std::to_string(audio->checkWheel.size()) + " wheel flags; the step is skipped"));
  audio->checkWheel[size_t(wheelID)] = inRoad;

  // Slip is signed, so the magnitude lets both directions mark. With a threshold of 0.4, a slip of
  // -0.6 counts as 0.6 and marks at intensity 0.3, while exactly 0.4 does not mark.
  const float slip = std::abs(hit.sideways_slip);
  if (slip > startSlipValue) {
    // Stays zero without a root or rigid body, which puts the mark at the contact point itself. At
    // 30 m/s and a 0.02 s step the lead is 30 x 2 x 0.02 = 1.2 m.
    engine::Vec3 velocity(0.0f);
    if (engine::Object* root = carRigid.get())
      if (engine::RigidBody* body = root->get_component<engine::RigidBody>()) velocity = body->velocity();
    const float dt = engine::time().fixed_delta_time();
    lastSkidmark = manager->AddSkidMark(hit.point + velocity * kLeadSteps * dt, hit.normal, slip * kIntensityPerSlip,
                                        lastSkidmark);
    audio->Check_InRoad();
    audio->Vote_Skid(true);
  } else {
    // Forgetting the index makes the next slip pass -1 instead of joining on to the old section.
    lastSkidmark = -1;
    audio->Check_InRoad();
    audio->Vote_Skid(false);
  }
}

}  // namespace Quenlar
