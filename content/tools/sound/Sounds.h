#pragma once
// The game's sounds, each a pure function of fixed seeds: the same bytes on every build.

#include "content/tools/sound/Dsp.h"

#include <string_view>
#include <vector>

namespace synth {

struct SoundRecipe {
  std::string_view name;  // file name without ".wav"
  Sound (*make)();
};

// Every sound the game ships, in the order the tool writes them.
const std::vector<SoundRecipe>& recipes();

Sound engine_low();
Sound engine_mid();
Sound engine_high();
Sound gear_shift();
Sound flame_pop();
Sound start_skid();
Sound skid_loop();
Sound crash_soft();
Sound crash_medium();
Sound crash_hard();
Sound beep();
Sound beep_final();
Sound nitro();
Sound rain();
Sound thunder();
Sound click();
Sound music();

}  // namespace synth
