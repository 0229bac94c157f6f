#include "game/utility/FPSCounter.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/TextFormat.h"
#include "game/utility/SettingsKeys.h"

#include <climits>
#include <cmath>

namespace Quenlar {

namespace {

constexpr float kRawRatePeriod = 0.1f;  // seconds after the scene loads that show the raw rate

// The whole part of `v`, dropped toward zero, as text. A rate past the int range (or NaN, from a
// scene's SmoothSpeed) would make the conversion undefined, so it is clamped first.
std::string whole_part(float v) {
  if (std::isnan(v)) return "0";
  const double t = std::trunc(double(v));
  const double clamped = t < double(INT_MIN) ? double(INT_MIN) : t > double(INT_MAX) ? double(INT_MAX) : t;
  return engine::text::integer(static_cast<long long>(clamped));
}

}  // namespace

void FPSCounter::start() {
  if (engine::Object* shown = panel.get())
    shown->set_active(settings::read(settings::DisplayFPS()) == settings::kSwitchOn);
}

void FPSCounter::update() {
  const engine::Time& clock = engine::time();
  const float dt = clock.unscaled_delta_time();
  if (!(dt > 0.0f)) return;
  fps = 1.0f / dt;
  if (clock.time_since_level_load() < kRawRatePeriod) smoothFps = fps;
  smoothFps = smoothFps + (fps - smoothFps) * engine::math::clamp01(dt * SmoothSpeed);
  if (engine::Text* label = text.get()) {
    label->text = whole_part(smoothFps) + " fps";
    return;
  }
  engine::log::once("FPSCounter.text:" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": FPSCounter.text: none; the frame rate is not shown");
}

void FPSCounter::reflect(engine::TypeBuilder<FPSCounter>& t) {
  t.field("SmoothSpeed", &FPSCounter::SmoothSpeed);
  t.field("fps", &FPSCounter::fps);
  t.field("smoothFps", &FPSCounter::smoothFps);
  t.field("text", &FPSCounter::text);
  t.field("panel", &FPSCounter::panel);
}

}  // namespace Quenlar
