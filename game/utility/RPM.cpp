/*
 * Looks for the player's car once, in a routine begun by start, and then redraws the gauge from it
 * on each update. The search is not repeated, so a car that appears later is not picked up. Needle
 * and bar have separate inputs: the radial image's fill turns the needle, the smoothed Revs fill
 * the bar.
 */
#include "game/utility/RPM.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/EasyCarController.h"

#include <cmath>

namespace Quenlar {

// With the default multiplier 1.7, 100 mph gives "170 km"; products of exactly 2.5 and 3.5 give "2
// km" and "4 km".
std::string RPM::speed_text(float mph, float multiplier) {
  // lrint rounds in the floating-point environment's mode, round-to-nearest-even by default.
  const long shown = std::lrint(mph * multiplier);
  return std::to_string(shown) + " km";
}

void RPM::start() { start_routine(find_player()); }

engine::Routine RPM::find_player() {
  co_await engine::next_frame();
  // With no tagged object a reference set beforehand is kept; a tagged object without the
  // controller clears it.
  if (engine::Object* player = world().find_with_tag("Player")) carController = player->get_component<EasyCarController>();
  if (!carController)
    engine::log::once("RPM.player:" + object().path(), engine::LogLevel::Warning,
                      "RPM on '" + object().path() + "': no EasyCarController on an object tagged 'Player'; the gauge stays idle");
}

void RPM::update() {
  EasyCarController* car = carController.get();
  if (!car) return;

  engine::Image* radial = radialImage.get();
  if (!radial || radial->type != engine::ImageType::Filled || radial->fill_method != engine::FillMethod::Radial360) {
    engine::log::warning("Image must be of type 'Filled' with 'Radial 360' fill method.");
    // Leaving here also freezes the bar and both labels, not just the needle.
    return;
  }
  // With the default limits a fill of 0.5 gives 180 degrees, 0.05 gives 18 and is raised to 30,
  // and 1 gives 360 and is cut to 300.
  const float angle = engine::math::clamp(radial->fill_amount() * 360.0f, minAngle, maxAngle);
  if (engine::RectTransform* needle = targetObject.get())
    needle->set_local_rotation(engine::math::angle_axis(-angle, engine::Vec3(0.0f, 0.0f, 1.0f)));

  // At dt 0.02 a tenth of the gap closes. The clamp stops rpm from overshooting Revs in frames
  // longer than 0.2 s.
  rpm = rpm + (car->Revs - rpm) * engine::math::clamp01(5.0f * engine::time().delta_time());
  // The bar moves only for rpm between 0.17 and 0.8; outside that it rests at 0.07 or 0.7.
  if (engine::Image* bar = rpmSlider.get()) bar->set_fill_amount(engine::math::clamp(rpm - 0.1f, 0.07f, 0.7f));
  if (engine::Text* label = speed.get()) label->text = speed_text(car->currentSpeed, speedMultiplier);
  if (engine::Text* label = gear.get()) label->text = std::to_string(car->currentGear + 1);
}

void RPM::reflect(engine::TypeBuilder<RPM>& t) {
  t.field("rpmSlider", &RPM::rpmSlider);
  t.field("speed", &RPM::speed);
  t.field("gear", &RPM::gear);
  t.field("speedMultiplier", &RPM::speedMultiplier);
  t.field("radialImage", &RPM::radialImage);
  t.field("targetObject", &RPM::targetObject);
  t.field("minAngle", &RPM::minAngle);
  t.field("maxAngle", &RPM::maxAngle);
  t.field("carController", &RPM::carController);
  t.field("rpm", &RPM::rpm);
}

}  // namespace Quenlar
