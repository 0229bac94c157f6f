#pragma once
// The car's sounds and small effects, on the car's root beside EasyCarController: the engine loop
// whose pitch follows the simulated revs, one-shot gear, flame and collision sounds, the shared
// skid loop the wheels' skid detectors drive, the race-start wheelspin, exhaust flames, wheel
// smoke and collision sparks, and for the player car a camera shake and a mud splash on hard
// contacts. It also holds the per-wheel ground flags the controller's smoke reads.
//
// Skid sound: every wheel of a car shares skidSource. Each detector votes once per physics step
// (Vote_Skid); the car decides once per step that the loop plays while any wheel marks, so one
// gripping wheel cannot restart and stop the loop every step.
//
// Missing optional parts (startSkidSource, skidSource, flameSource, collisionSpark, the shake, the
// scene's Screen_Mud) skip their step; missing required parts are logged once per car and field.
// In a scene named like the garage the component switches itself off before the first frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class Object;
}  // namespace engine

namespace Quenlar {

class EasyCarController;
class Shake_Utility;

class EasyCarAudio : public engine::Component {
 public:
  // ---- fields, in declaration order ------------------------------------------------------------
  engine::Ref<engine::AudioSource> engineSource;     // engine loop; the revs drive its volume and pitch
  engine::Ref<engine::AudioSource> collisionSource;  // collision one-shots; its object is moved to each contact
  engine::Ref<engine::AudioSource> gearSource;       // gear-shift one-shots
  engine::Ref<engine::AudioSource> startSkidSource;  // optional: race-start wheel spin
  engine::Ref<engine::AudioSource> skidSource;       // optional: skid loop, driven by the wheels
  engine::Ref<engine::AudioSource> flameSource;      // optional: exhaust-flame one-shots
  engine::Ref<engine::AudioClip> engineSound;        // engine loop clip
  engine::Ref<engine::AudioClip> gearShift;          // gear-shift clip
  engine::Ref<engine::AudioClip> collisionClip;      // collision clip
  engine::Ref<engine::AudioClip> startSkidClip;      // start skid clip
  engine::Ref<engine::AudioClip> skidClip;           // skid loop clip
  engine::Ref<engine::AudioClip> flameClip;          // exhaust-flame clip
  float engineVolume = 1.0f;     // linear gain the revs step returns the engine to
  float gearVolume = 1.0f;       // linear gain of the gear-shift source (applied at start)
  float collisionVolume = 1.0f;  // linear gain
  float startSkidVolume = 1.0f;  // linear gain
  float skidVolume = 1.0f;       // linear gain
  float flameVolume = 1.0f;      // linear gain
  float pitchMultiplier = 1.0f;  // scales the engine pitch
  float revMultiplier = 1.0f;    // scales the revs before they map to pitch
  float PitchMin = 0.43f;        // engine pitch (rate factor) at zero revs
  float PitchMax = 1.2f;         // engine pitch at full revs, also the cap
  float collisionVelocity = 5.0f;  // m/s of relative speed above which a contact counts as a collision
  float startSkidDuration = 2.3f;  // game seconds of the race-start wheel spin
  std::vector<engine::Ref<engine::Object>> wheelSmokes;   // wheel smoke particles, wheel order (0, 1: start skid)
  std::vector<engine::Ref<engine::Object>> exhaustFlame;  // exhaust-flame particles
  engine::Ref<engine::Object> collisionSpark;             // optional: sparks, moved to the contact point
  std::string garageSceneName = "Garage";                 // scene in which the audio switches itself off
  engine::Ref<EasyCarController> m_vehicleController;     // runtime: the sibling controller
  bool raceIsStarted = false;    // set at the end of the start skid and by the countdown
  engine::Ref<Shake_Utility> shakeUtility;  // the scene's first camera shake (may be none)
  bool isFlamePlaying = false;   // the random-flame sequence is running
  bool stopRandom = false;       // ends the random-flame sequence (written by the revs step)
  bool inRoadCheck = false;      // copy of the last wheel's ground flag
  std::vector<bool> checkWheel;  // per wheel (wheel order): touches ground tagged "Ground" or "Road"

  // ---- operations ------------------------------------------------------------------------------
  // Emission off for every wheel smoke and the sparks.
  void Stop_Effects();
  // The race-start wheelspin: start skid sound and smokes 0 and 1, the rigid-body mass halved for
  // startSkidDuration game seconds, then restored; raceIsStarted is set at the end.
  engine::Routine StartSkid();
  // Starts the same sequence on this component.
  void Play_StartSkid_Sound();
  // One-shot gear-shift sound (the player's up-shifts).
  void Play_ChangeGear_Sound();
  // One-shot exhaust flame with its particles (down-shifts).
  void Play_Flame_Sound();
  // Starts the random exhaust flames unless they already run (full throttle on the clutch).
  void Play_RandomFlame_Sound();
  // Flames at random intervals of 0.3 to 1 game seconds until stopRandom is set.
  engine::Routine RandomFlame();
  // (1 - value) x from + value x to.
  static float ULerp(float from, float to, float value);
  // Copies the ground flags in order into inRoadCheck (so it ends as the last wheel's).
  void Check_InRoad();
  // One wheel's skid state in the current physics step. The loop plays while any wheel of the car
  // marked in a step and stops after a step in which none did; decided once per step.
  void Vote_Skid(bool marking);

  // ---- callbacks -------------------------------------------------------------------------------
  void start() override;
  void update() override;
  void on_collision_enter(const engine::Collision& c) override;
  void on_collision_stay(const engine::Collision& c) override;
  void on_collision_exit(const engine::Collision& c) override;

  // Shared by CollisionEffects: moves the collision sound (and, above collisionVelocity + 3, the
  // sparks) to the first contact point and plays the clip unless it plays. Returns true when the
  // clip was started by this call.
  bool collision_sound_and_sparks(const engine::Collision& c, float v);
  // Spark emission off (when there is a spark object).
  void sparks_off();
  // Logs a fault of this car's audio once per field; returns false.
  bool report(std::string_view field, std::string_view message) const;

  static void reflect(engine::TypeBuilder<EasyCarAudio>& t);

 private:
  void apply_skid_decision();

  double skid_step_ = -1.0;   // fixed time of the step the votes belong to
  bool skid_pending_ = false; // votes of that step not yet applied
  bool skid_any_ = false;     // some wheel marked in that step
};

}  // namespace Quenlar
