/*
 * Splits the overlay into a switch and a fade: the routines begun by Apply_Mud only set and clear
 * mudOn, while update reads the flag and lets fade ease the alpha. mudColor carries the alpha from
 * frame to frame.
 */
#include "game/utility/Screen_Mud.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"

namespace Quenlar {

void Screen_Mud::Apply_Mud(float delay) { start_routine(Mud_Duration(delay)); }

engine::Routine Screen_Mud::Mud_Duration(float delay) {
  mudOn = true;
  co_await engine::wait_seconds(delay);
  co_await engine::wait_seconds(3.0f);
  mudOn = false;
}

void Screen_Mud::fade(float target, float rate) {
  engine::Image* image = mudImage.get();
  if (!image) {
    engine::log::once("Screen_Mud.image:" + object().path(), engine::LogLevel::Warning,
                      "Screen_Mud on '" + object().path() + "' has no image; the overlay does not fade");
    return;
  }
  const float dt = engine::time().delta_time();
  // At dt 0.02, rate 15 closes 30% of the gap and rate 1 only 2%, so mud appears quickly and
  // clears slowly.
  mudColor.a = mudColor.a + (target - mudColor.a) * engine::math::clamp01(rate * dt);
  // Writes the whole colour, so a tint given to the image after start is replaced on the next
  // update.
  image->color = mudColor;
}

void Screen_Mud::start() {
  mudImage = get_component<engine::Image>();
  // Must come before the fade, which writes mudColor back to the image.
  if (engine::Image* image = mudImage.get()) mudColor = image->color;
  // At rate 100 a frame of 0.01 s or longer jumps straight to minAlpha.
  fade(minAlpha, 100.0f);
}

void Screen_Mud::update() {
  if (mudOn)
    fade(maxAlpha, 15.0f);
  else
    fade(minAlpha, 1.0f);
}

void Screen_Mud::reflect(engine::TypeBuilder<Screen_Mud>& t) {
  t.field("mudImage", &Screen_Mud::mudImage);
  t.field("mudColor", &Screen_Mud::mudColor);
  t.field("minAlpha", &Screen_Mud::minAlpha);
  t.field("maxAlpha", &Screen_Mud::maxAlpha);
  t.field("mudOn", &Screen_Mud::mudOn);
  t.operation("Apply_Mud", &Screen_Mud::Apply_Mud);
}

}  // namespace Quenlar
