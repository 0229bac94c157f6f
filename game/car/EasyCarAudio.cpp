/*
 * Drives a car's sounds and the particle effects tied to them. start() finds the controller and
 * sets up the audio sources from the clip and volume fields; update() then bends the engine pitch
 * toward the controller's Revs. The skid sound works by votes, which Vote_Skid gathers per time
 * stamp and apply_skid_decision turns into play or stop. Collisions arrive through the callbacks
 * here or from other components through collision_sound_and_sparks and sparks_off. The start skid
 * and the random flames run as routines because they wait between steps.
 */
#include "game/car/EasyCarAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Screen_Mud.h"
#include "game/utility/Shake_Utility.h"

#include <algorithm>
#include <string>

namespace Quenlar {

namespace {

// Above collisionVelocity by this much (m/s) a contact throws sparks.
constexpr float kSparkMargin = 3.0f;
// Random flames wait this long (game seconds) between bursts.
constexpr float kFlameWaitMin = 0.3f;
constexpr float kFlameWaitMax = 1.0f;

// Yields null both for an empty reference and for an object without a particle system, so callers
// need one check.
engine::render::ParticleSystem* particles(const engine::Ref<engine::Object>& o) {
  return o ? o->get_component<engine::render::ParticleSystem>() : nullptr;
}

void set_emission(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::render::ParticleSystem* p = particles(o)) p->emission().enabled = on;
}

}  // namespace

void EasyCarAudio::reflect(engine::TypeBuilder<EasyCarAudio>& t) {
  using A = EasyCarAudio;
  t.field("engineSource", &A::engineSource);
  t.field("collisionSource", &A::collisionSource);
  t.field("gearSource", &A::gearSource);
  t.field("startSkidSource", &A::startSkidSource);
  t.field("skidSource", &A::skidSource);
  t.field("flameSource", &A::flameSource);
  t.field("engineSound", &A::engineSound);
  t.field("gearShift", &A::gearShift);
  t.field("collisionClip", &A::collisionClip);
  t.field("startSkidClip", &A::startSkidClip);
  t.field("skidClip", &A::skidClip);
  t.field("flameClip", &A::flameClip);
  t.field("engineVolume", &A::engineVolume);
  t.field("gearVolume", &A::gearVolume);
  t.field("collisionVolume", &A::collisionVolume);
  t.field("startSkidVolume", &A::startSkidVolume);
  t.field("skidVolume", &A::skidVolume);
  t.field("flameVolume", &A::flameVolume);
  t.field("pitchMultiplier", &A::pitchMultiplier);
  t.field("revMultiplier", &A::revMultiplier);
  t.field("PitchMin", &A::PitchMin);
  t.field("PitchMax", &A::PitchMax);
  t.field("collisionVelocity", &A::collisionVelocity);
  t.field("startSkidDuration", &A::startSkidDuration);
  t.field("wheelSmokes", &A::wheelSmokes);
  t.field("exhaustFlame", &A::exhaustFlame);
  t.field("collisionSpark", &A::collisionSpark);
  t.field("garageSceneName", &A::garageSceneName);
  t.field("m_vehicleController", &A::m_vehicleController);
  t.field("raceIsStarted", &A::raceIsStarted);
  t.field("shakeUtility", &A::shakeUtility);
  t.field("isFlamePlaying", &A::isFlamePlaying);
  t.field("stopRandom", &A::stopRandom);
  t.field("inRoadCheck", &A::inRoadCheck);
  t.field("checkWheel", &A::checkWheel);
  t.operation("Stop_Effects", &A::Stop_Effects);
  t.operation("Play_StartSkid_Sound", &A::Play_StartSkid_Sound);
  t.operation("Play_ChangeGear_Sound", &A::Play_ChangeGear_Sound);
  t.operation("Play_Flame_Sound", &A::Play_Flame_Sound);
  t.operation("Play_RandomFlame_Sound", &A::Play_RandomFlame_Sound);
  t.operation("Check_InRoad", &A::Check_InRoad);
}

// Returns false so that a caller can log and fail in one statement. The key is the object and
// field without the message, so a field is logged once even if its messages differ.
bool EasyCarAudio::report(std::string_view field, std::string_view message) const {
  const std::string where = "EasyCarAudio on \"" + object().path() + "\": " + std::string(field);
  engine::log::once(where, engine::LogLevel::Error, where + ": " + std::string(message));
  return false;
}

// Does not clamp value: from 1 to 2, a value of 1.2 gives 2.2, which is why update() caps the
// result itself.
float EasyCarAudio::ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }

void EasyCarAudio::start() {
  // Comes first so that smoke and sparks left emitting in the template are off from the start.
  Stop_Effects();
  m_vehicleController = get_component<EasyCarController>();
  if (!m_vehicleController) report("m_vehicleController", "no EasyCarController on the car's object; pitch and collisions are skipped");
  shakeUtility = world().find_first<Shake_Utility>();
  // One flag per wheel collider; the size is fixed here and is 0 without a controller.
  checkWheel.assign(m_vehicleController ? m_vehicleController->Wheel_Colliders.size() : 0, false);

  if (engine::AudioSource* s = gearSource.get()) {
    s->set_loop(false);
    s->set_play_on_awake(false);
    s->set_clip(gearShift.get());
    // The gear source would otherwise keep whatever volume the template gave it; the field is
    // the car's one place to tune it, like the other volumes.
    s->set_volume(gearVolume);
  } else {
    report("gearSource", "not set; gear-shift sounds are skipped");
  }
  if (engine::AudioSource* s = engineSource.get()) {
    s->set_clip(engineSound.get());
    s->set_loop(true);
    s->set_volume(engineVolume);
    s->play();
  } else {
    report("engineSource", "not set; the engine sound is skipped");
  }
  if (engine::AudioSource* s = collisionSource.get()) {
    s->set_loop(false);
    s->set_play_on_awake(false);
    s->set_clip(collisionClip.get());
    s->set_volume(collisionVolume);
  } else {
    report("collisionSource", "not set; collision sounds are skipped");
  }
  // These sources may be absent without a message here. A missing skidSource is reported later,
  // when the first skid decision is applied.
  auto optional = [](engine::AudioSource* s, engine::AudioClip* clip, bool loop, float volume) {
    if (!s) return;
    s->set_play_on_awake(false);
    s->set_clip(clip);
    s->set_loop(loop);
    s->set_volume(volume);
  };
  optional(startSkidSource.get(), startSkidClip.get(), false, startSkidVolume);
  optional(skidSource.get(), skidClip.get(), true, skidVolume);
  optional(flameSource.get(), flameClip.get(), false, flameVolume);

  const std::string& scene = world().name();
  // Any scene name containing "Garage" matches, as does an exact garageSceneName. The engine
  // source was started above, so it has to be stopped before the component is disabled.
  if (scene.find("Garage") != std::string::npos || scene == garageSceneName) {
    if (engine::AudioSource* s = engineSource.get()) s->stop();
    set_enabled(false);
  }
}

void EasyCarAudio::update() {
  // The last physics step's skid decision, before the frame's sound goes out.
  apply_skid_decision();

  EasyCarController* controller = m_vehicleController.get();
  engine::AudioSource* s = engineSource.get();
  if (!controller || !s) return;  // reported at start
  // With PitchMin 1 and PitchMax 2, r = 0.5 gives 1.5, while r = 1.2 would give 2.2 and is held at
  // 2.
  const float r = controller->Revs * revMultiplier;
  const float p = std::min(ULerp(PitchMin, PitchMax, r), PitchMax);
  // No lower clamp: revs below 0 give a pitch below PitchMin; the audio layer keeps it positive.
  const float k = engine::math::clamp01(5.0f * engine::time().delta_time());
  // Closes a share of the remaining gap each frame: at 0.02 s k is 0.1, a tenth of the way. From
  // 0.2 s upward k is 1 and the pitch jumps straight to its target.
  s->set_pitch(engine::math::lerp_unclamped(s->pitch(), pitchMultiplier * p, k));
}

void EasyCarAudio::Stop_Effects() {
  for (size_t i = 0; i < wheelSmokes.size(); ++i) set_emission(wheelSmokes[i], false);
  if (collisionSpark) set_emission(collisionSpark, false);
}

// Plays the skid, smokes the first two wheels and halves the body's mass for startSkidDuration,
// then undoes all three. A mass of 1200 becomes 600 and returns to 1200.
engine::Routine EasyCarAudio::StartSkid() {
  if (engine::AudioSource* s = startSkidSource.get()) s->play();
  for (size_t i = 0; i < 2; ++i) {
    if (i < wheelSmokes.size() && particles(wheelSmokes[i])) set_emission(wheelSmokes[i], true);
    else report("wheelSmokes", "needs particle systems at entries 0 and 1 for the start skid; the missing smoke is skipped");
  }
  // A weak reference: the body may be destroyed during the wait.
  engine::Ref<engine::RigidBody> body(object().get_component<engine::RigidBody>());
  const float mass = body ? body->mass() : 0.0f;
  if (body) body->set_mass(mass * 0.5f);
  else report("RigidBody", "no rigid body on the car's object; the start skid leaves the mass alone");
  co_await engine::wait_seconds(startSkidDuration);
  if (body) body->set_mass(mass);
  if (engine::AudioSource* s = startSkidSource.get(); s && s->is_playing()) s->stop();
  for (size_t i = 0; i < 2 && i < wheelSmokes.size(); ++i) set_emission(wheelSmokes[i], false);
  // Set last, so raceIsStarted turns true only after the wait is over and the mass is back.
  raceIsStarted = true;
}

void EasyCarAudio::Play_StartSkid_Sound() { start_routine(StartSkid()); }

void EasyCarAudio::Play_ChangeGear_Sound() {
  engine::AudioSource* s = gearSource.get();
  if (!s) return void(report("gearSource", "not set; gear-shift sounds are skipped"));
  s->play_one_shot(gearShift.get());
}

void EasyCarAudio::Play_Flame_Sound() {
  if (engine::AudioSource* s = flameSource.get()) s->play_one_shot(flameClip.get());
  for (size_t i = 0; i < exhaustFlame.size(); ++i) {
    if (engine::render::ParticleSystem* p = particles(exhaustFlame[i])) p->play();
    else report("exhaustFlame", "entry " + std::to_string(i) + " has no particle system; it is skipped");
  }
}

void EasyCarAudio::Play_RandomFlame_Sound() {
  // The flag keeps a second loop from starting beside a running one.
  if (!isFlamePlaying) start_routine(RandomFlame());
}

engine::Routine EasyCarAudio::RandomFlame() {
  isFlamePlaying = true;
  // stopRandom is tested only between rounds, so a wait already under way still ends with one more
  // burst.
  while (!stopRandom) {
    co_await engine::wait_seconds(engine::runtime().random().range(kFlameWaitMin, kFlameWaitMax));
    Play_Flame_Sound();
  }
  isFlamePlaying = false;
}

void EasyCarAudio::Check_InRoad() {
  for (size_t i = 0; i < checkWheel.size(); ++i) inRoadCheck = checkWheel[i];
}

// Collects one skid vote, and a single true vote is enough: false, true, false, false at one time
// stamp plays the sound. Votes belong together while the clock reads the same.
void EasyCarAudio::Vote_Skid(bool marking) {
  const double step = engine::time().time_as_double();
  // A new time stamp settles the previous step before its votes are cleared, so several physics
  // steps within one frame are each decided in turn; update() settles the last one.
  if (skid_pending_ && step != skid_step_) apply_skid_decision();
  if (!skid_pending_) {
    skid_step_ = step;
    skid_pending_ = true;
    skid_any_ = false;
  }
  skid_any_ = skid_any_ || marking;
}

void EasyCarAudio::apply_skid_decision() {
  // Without new votes the sound is left as it is, playing or silent.
  if (!skid_pending_) return;
  skid_pending_ = false;
  engine::AudioSource* s = skidSource.get();
  if (!s) return void(report("skidSource", "not set; the skid sound is skipped"));
  if (skid_any_) {
    // Starting only a silent source keeps the loop from restarting at every decision.
    if (!s->is_playing()) s->play();
  } else if (s->is_playing()) {
    s->stop();
  }
}

// Returns true only when a new sound was started, which the caller uses to decide on the mud
// splash. With collisionVelocity 5, a hit at 7 m/s gives sound alone and one at 9 m/s adds sparks.
bool EasyCarAudio::collision_sound_and_sparks(const engine::Collision& c, float v) {
  const engine::Vec3 point = c.contacts.empty() ? object().transform().position() : c.contacts.front().point;
  engine::AudioSource* s = collisionSource.get();
  // This moves the whole object that holds the source, so the source needs an object of its own
  // rather than the car's.
  if (s) s->object().transform().set_position(point);
  if (engine::Object* spark = collisionSpark.get(); spark && v > collisionVelocity + kSparkMargin) {
    // Placed before emission is enabled, so the sparks come from this contact and not the previous
    // one.
    spark->transform().set_position(point);
    set_emission(collisionSpark, true);
  }
  if (!s) return report("collisionSource", "not set; collision sounds are skipped");
  // Further hits during a playing sound are dropped, so a tumble does not stack copies of the
  // clip.
  if (s->is_playing()) return false;
  s->play_one_shot(collisionClip.get());
  return true;
}

void EasyCarAudio::sparks_off() {
  if (collisionSpark) set_emission(collisionSpark, false);
}

void EasyCarAudio::on_collision_enter(const engine::Collision& c) {
  const float v = engine::math::magnitude(c.relative_velocity);
  if (!(v > collisionVelocity)) return;
  EasyCarController* controller = m_vehicleController.get();
  const bool player = controller && controller->isPlayer;
  if (player) {
    if (Shake_Utility* shake = shakeUtility.get()) {
      shake->collisionShaking = true;
      // At a currentSpeed of 60 with collisionShakeIntensity 0.5 the intensity is 60 / 5 * 0.5 =
      // 6. It grows with the car's speed, not with the force of the hit.
      shake->shakeIntensity = controller->currentSpeed / 5.0f * controller->collisionShakeIntensity;
    }
  }
  // The call comes first in the condition, so every car gets sound and sparks and only the player
  // goes on to the mud.
  if (collision_sound_and_sparks(c, v) && player) {
    if (Screen_Mud* mud = world().find_first<Screen_Mud>()) mud->Apply_Mud(0.0f);
    else report("Screen_Mud", "the scene has no Screen_Mud; the player's mud splash is skipped");
  }
}

void EasyCarAudio::on_collision_stay(const engine::Collision& c) {
  if (!collisionSpark) return;
  // Uses the same limit that lights the sparks, so a contact that slows to a gentle scrape ends
  // them before the colliders part.
  if (!(engine::math::magnitude(c.relative_velocity) < collisionVelocity + kSparkMargin)) return;
  EasyCarController* controller = m_vehicleController.get();
  if (controller && controller->isPlayer)
    if (Shake_Utility* shake = shakeUtility.get()) shake->collisionShaking = false;
  sparks_off();
}

void EasyCarAudio::on_collision_exit(const engine::Collision&) {
  if (!collisionSpark) return;
  EasyCarController* controller = m_vehicleController.get();
  if (controller && controller->isPlayer)
    if (Shake_Utility* shake = shakeUtility.get()) shake->collisionShaking = false;
  sparks_off();
}

}  // namespace Quenlar
