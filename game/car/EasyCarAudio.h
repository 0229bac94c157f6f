#pragma once
// The car's audio and small effects. Minimal for now (filled in by the car audio work later): only
// the members the car controller reads and writes, with their final names and defaults, and the
// three sound operations it calls, which do nothing yet.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine {
class AudioSource;
}

namespace Quenlar {

class Shake_Utility;

class EasyCarAudio : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> engineSource;  // engine loop; the revs drive its volume and pitch
  float engineVolume = 1.0f;   // engine volume the revs step returns to (linear gain)
  float PitchMax = 1.2f;       // engine pitch at full revs (rate factor)
  float startSkidDuration = 2.3f;  // game seconds of the race-start wheel spin
  bool raceIsStarted = false;  // set at the end of the start skid and by the countdown
  engine::Ref<Shake_Utility> shakeUtility;  // the scene's first camera shake
  bool stopRandom = false;     // ends the random exhaust flames
  std::vector<bool> checkWheel;  // per wheel (wheel order): touches ground tagged "Ground" or "Road"

  // One-shot gear-shift sound (the player's up-shifts).
  void Play_ChangeGear_Sound();
  // One-shot exhaust flame with its particles (down-shifts).
  void Play_Flame_Sound();
  // Starts the random exhaust flames unless they already run (full throttle on the clutch).
  void Play_RandomFlame_Sound();

  static void reflect(engine::TypeBuilder<EasyCarAudio>& t);
};

}  // namespace Quenlar
