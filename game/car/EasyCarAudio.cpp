#include "game/car/EasyCarAudio.h"

#include "engine/audio/AudioSource.h"
#include "game/utility/Shake_Utility.h"

namespace Quenlar {

void EasyCarAudio::reflect(engine::TypeBuilder<EasyCarAudio>& t) {
  t.field("engineSource", &EasyCarAudio::engineSource);
  t.field("engineVolume", &EasyCarAudio::engineVolume);
  t.field("PitchMax", &EasyCarAudio::PitchMax);
  t.field("startSkidDuration", &EasyCarAudio::startSkidDuration);
  t.field("raceIsStarted", &EasyCarAudio::raceIsStarted);
  t.field("shakeUtility", &EasyCarAudio::shakeUtility);
  t.field("stopRandom", &EasyCarAudio::stopRandom);
  t.field("checkWheel", &EasyCarAudio::checkWheel);
  t.operation("Play_ChangeGear_Sound", &EasyCarAudio::Play_ChangeGear_Sound);
  t.operation("Play_Flame_Sound", &EasyCarAudio::Play_Flame_Sound);
  t.operation("Play_RandomFlame_Sound", &EasyCarAudio::Play_RandomFlame_Sound);
}

// The sounds come with the car audio work.
void EasyCarAudio::Play_ChangeGear_Sound() {}
void EasyCarAudio::Play_Flame_Sound() {}
void EasyCarAudio::Play_RandomFlame_Sound() {}

}  // namespace Quenlar
