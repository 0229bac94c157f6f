#pragma once
// The race's elapsed-time label: minutes, seconds and hundredths of game time since the start,
// as "MM : SS : HH" (each at least two digits).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <string>

namespace engine {
class Text;
}

namespace Quenlar {

class Timer : public engine::Component {
 public:
  engine::Ref<engine::Text> timerLabel;  // editor: the label
  float timecount = 0.0f;                // runtime: game seconds since start
  float starttime = 0.0f;                // runtime: game time at start, seconds
  int fraction = 0;                      // runtime: hundredths of the current second
  int minutes = 0;                       // runtime
  int seconds = 0;                       // runtime: 0..59

  void start() override;
  void update() override;

  // "{minutes:00} : {seconds:00} : {fraction:00}".
  static std::string format(int minutes, int seconds, int fraction);

  static void reflect(engine::TypeBuilder<Timer>& t);
};

}  // namespace Quenlar
