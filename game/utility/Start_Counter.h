#pragma once
// The start countdown of a race scene, on an object that also carries the beep's audio source.
// At its start the start lights take color_0. StartCounter() (from the race manager's start-race
// sequence) runs the countdown, in game seconds with T = timeScale (the race's time scale, so each
// T lasts one real second):
//
//   0      lights color_1, counter_0 shown alone, beep
//   T      lights color_2, counter_1 alone, beep
//   2T     lights color_3, counter_2 alone, beep
//   3T     lights color_4, counter_3 alone, beep at pitch 1.23   (the cars are released now)
//   4.5T   lights color_4, every counter hidden; every Car_Position's displayPosition := the race
//          manager's showLocalPosition
//   + the first EasyCarAudio's startSkidDuration: every EasyCarAudio's raceIsStarted := true, and
//          the countdown's own object is deactivated.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string_view>

namespace engine {
class AudioSource;
}

namespace Quenlar {

class Start_Neons;

class Start_Counter : public engine::Component {
 public:
  // Start-light colours (HDR, with alpha): 0 before the countdown, 1 to 4 for its four steps.
  engine::Color color_0{0, 0, 0, 0};
  engine::Color color_1{0, 0, 0, 0};
  engine::Color color_2{0, 0, 0, 0};
  engine::Color color_3{0, 0, 0, 0};
  engine::Color color_4{0, 0, 0, 0};
  // The four counter displays, shown one at a time; required.
  engine::Ref<engine::Object> counter_0;
  engine::Ref<engine::Object> counter_1;
  engine::Ref<engine::Object> counter_2;
  engine::Ref<engine::Object> counter_3;
  int currentCount = 0;                           // unused
  engine::Ref<engine::AudioSource> counterAudio;  // runtime: the beep, the source on this object
  float timeScale = 0.0f;                         // runtime: T, written by the race manager's set-up
  engine::Ref<Start_Neons> startNeons;            // runtime: the scene's start lights

  // Starts the countdown routine.
  void StartCounter();
  engine::Routine StartRaceCounter();

  void start() override;

  static void reflect(engine::TypeBuilder<Start_Counter>& t);

 private:
  void lights(const engine::Color& color);
  // Shows counter_`index` and hides the other three (index -1 hides all four).
  void show_only(int index);
  void beep();
  void report(std::string_view what, std::string_view line);
};

}  // namespace Quenlar
