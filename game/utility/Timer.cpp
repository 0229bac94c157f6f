/*
 * Measures elapsed time by subtracting a start stamp from the game clock on each update, so no
 * error builds up from summing frame times, then splits it for the label.
 */
#include "game/utility/Timer.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>

namespace Quenlar {

std::string Timer::format(int minutes, int seconds, int fraction) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d : %02d : %02d", minutes, seconds, fraction);
  return text;
}

void Timer::start() { starttime = engine::time().time(); }

void Timer::update() {
  timecount = engine::time().time() - starttime;
  minutes = static_cast<int>(std::floor(timecount / 60.0f));
  seconds = static_cast<int>(std::floor(std::fmod(timecount, 60.0f)));
  // Scaling by 100 before the remainder gives hundredths: a timecount of 75.5 yields minutes 1,
  // seconds 15 and 7550 mod 100 = 50, shown as "01 : 15 : 50".
  fraction = static_cast<int>(std::floor(std::fmod(timecount * 100.0f, 100.0f)));
  if (engine::Text* label = timerLabel.get()) label->text = format(minutes, seconds, fraction);
}

void Timer::reflect(engine::TypeBuilder<Timer>& t) {
  t.field("timerLabel", &Timer::timerLabel);
  t.field("timecount", &Timer::timecount);
  t.field("starttime", &Timer::starttime);
  t.field("fraction", &Timer::fraction);
  t.field("minutes", &Timer::minutes);
  t.field("seconds", &Timer::seconds);
}

}  // namespace Quenlar
