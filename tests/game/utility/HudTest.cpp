// The race HUD's gauges and overlays at frames of 1/64 s: the rev gauge against a held controller,
// the timer's text, the mud overlay's fade and shared flag, the flip-book's frame.

#include "game/utility/RPM.h"

#include "../ai/RaceTestWorld.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Screen_Mud.h"
#include "game/utility/TextureVideo.h"
#include "game/utility/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace engine;
using Quenlar::EasyCarController;
using Quenlar::RPM;
using Quenlar::Screen_Mud;
using Quenlar::TextureVideo;
using Quenlar::Timer;
using racetest::kDt;

namespace {

// A player car whose controller is switched off, so the test holds its revs, speed and gear;
// the gauge with its bar, needle, radial image and labels.
struct Gauge {
  Gauge() {
    World& w = env.world();
    Object* car = w.create_object("Player Car");
    car->set_tag("Player");
    controller = car->add_component<EasyCarController>();
    controller->set_enabled(false);
    Object* hud = w.create_object("HUD");
    bar = w.create_object("Bar", hud)->add_component<Image>();
    radial = w.create_object("Radial", hud)->add_component<Image>();
    radial->type = ImageType::Filled;
    radial->fill_method = FillMethod::Radial360;
    needle = w.create_object("Needle", hud)->add_component<RectTransform>();
    speed = w.create_object("Speed", hud)->add_component<Text>();
    gear = w.create_object("Gear", hud)->add_component<Text>();
    gauge = hud->add_component<RPM>();
    gauge->rpmSlider = bar;
    gauge->radialImage = radial;
    gauge->targetObject = needle;
    gauge->speed = speed;
    gauge->gear = gear;
  }
  // Needle angle in degrees, clockwise from up (the rotation is -angle about z).
  float needle_angle() const {
    const Vec3 r = needle->local_rotation() * Vec3(0.0f, 1.0f, 0.0f);
    float a = std::atan2(r.x, r.y) * 180.0f / math::kPi;
    return a < 0.0f ? a + 360.0f : a;
  }

  racetest::RaceRuntime env;
  EasyCarController* controller = nullptr;
  Image* bar = nullptr;
  Image* radial = nullptr;
  RectTransform* needle = nullptr;
  Text* speed = nullptr;
  Text* gear = nullptr;
  RPM* gauge = nullptr;
};

TEST(HudRpm, BindsThePlayerAFrameAfterItsStartAndIdlesBefore) {
  Gauge g;
  g.speed->text = "untouched";
  g.env.frames(1, kDt);
  EXPECT_EQ(g.gauge->carController.get(), nullptr);
  EXPECT_EQ(g.speed->text, "untouched");
  g.env.frames(2, kDt);
  EXPECT_EQ(g.gauge->carController.get(), g.controller);
  EXPECT_EQ(g.speed->text, "0 km");
}

TEST(HudRpm, BarNeedleAndLabels) {
  struct Case {
    float revs, fill, speed, multiplier;
    int gear;
    float bar, angle;
    const char* speed_text;
    const char* gear_text;
  };
  const Case cases[] = {
      {1.0f, 0.05f, 50.0f, 1.7f, 0, 0.7f, 30.0f, "85 km", "1"},     // settled at the top; needle at its minimum
      {0.0f, 1.0f, 2.5f, 1.0f, 3, 0.07f, 300.0f, "2 km", "4"},      // bar at its floor; needle at its maximum
      {0.5f, 0.5f, 3.5f, 1.0f, 1, 0.4f, 180.0f, "4 km", "2"},       // halves to the even neighbour
      {0.3f, 0.25f, -10.0f, 1.7f, 5, 0.2f, 90.0f, "-17 km", "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed_text);
    Gauge g;
    g.controller->Revs = c.revs;
    g.controller->currentSpeed = c.speed;
    g.controller->currentGear = c.gear;
    g.gauge->speedMultiplier = c.multiplier;
    g.radial->set_fill_amount(c.fill);
    g.env.frames(640, kDt);  // 10 s: rpm has followed the revs
    EXPECT_NEAR(g.bar->fill_amount(), c.bar, 1e-4f);
    EXPECT_NEAR(g.needle_angle(), c.angle, 1e-3f);
    EXPECT_EQ(g.speed->text, c.speed_text);
    EXPECT_EQ(g.gear->text, c.gear_text);
  }
}

TEST(HudRpm, RevsAreSmoothedByFiveTimesTheFrameTime) {
  Gauge g;
  g.env.frames(3, kDt);
  g.controller->Revs = 1.0f;
  g.env.frames(1, kDt);
  EXPECT_FLOAT_EQ(g.gauge->rpm, 5.0f * kDt);
  EXPECT_FLOAT_EQ(g.bar->fill_amount(), 0.07f);
}

TEST(HudRpm, ANonRadialImageWarnsEveryFrameAndStopsTheStep) {
  Gauge g;
  g.radial->fill_method = FillMethod::Horizontal;
  g.controller->Revs = 1.0f;
  g.env.frames(3, kDt);
  log::Capture capture;
  g.speed->text = "untouched";
  g.env.frames(2, kDt);
  int warnings = 0;
  for (const auto& line : capture.lines())
    if (line.text == "Image must be of type 'Filled' with 'Radial 360' fill method.") ++warnings;
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(g.speed->text, "untouched");
  EXPECT_EQ(g.gauge->rpm, 0.0f);
}

TEST(HudTimer, FormatsMinutesSecondsAndHundredths) {
  EXPECT_EQ(Timer::format(1, 5, 37), "01 : 05 : 37");
  EXPECT_EQ(Timer::format(123, 0, 0), "123 : 00 : 00");

  racetest::RaceRuntime env;
  Text* label = env.world().create_object("Time")->add_component<Text>();
  Timer* timer = label->object().add_component<Timer>();
  timer->timerLabel = label;
  env.frames(1, kDt);
  EXPECT_FLOAT_EQ(timer->starttime, kDt);
  env.frames(4832, kDt);  // 75.5 s
  EXPECT_FLOAT_EQ(timer->timecount, 75.5f);
  EXPECT_EQ(label->text, "01 : 15 : 50");
  EXPECT_EQ(timer->minutes, 1);
  EXPECT_EQ(timer->seconds, 15);
  EXPECT_EQ(timer->fraction, 50);
}

TEST(HudMud, FadesTowardItsAlphasAndRunsShareOneFlag) {
  racetest::RaceRuntime env;
  Image* image = env.world().create_object("Mud")->add_component<Image>();
  image->color = Color(0.4f, 0.3f, 0.2f, 1.0f);
  Screen_Mud* mud = image->object().add_component<Screen_Mud>();
  mud->minAlpha = 0.0f;
  mud->maxAlpha = 0.8f;
  env.frames(1, kDt);  // start: alpha moves by clamp01(100 x dt) = 1, straight to minAlpha
  EXPECT_EQ(image->color, Color(0.4f, 0.3f, 0.2f, 0.0f));

  mud->Apply_Mud(0.0f);
  EXPECT_TRUE(mud->mudOn);
  env.frames(1, kDt);
  EXPECT_NEAR(image->color.a, 0.8f * 15.0f * kDt, 1e-6f);
  env.frames(63, kDt);  // 1 s later a second run
  mud->Apply_Mud(0.0f);
  env.frames(127, kDt);
  EXPECT_TRUE(mud->mudOn);
  EXPECT_NEAR(image->color.a, 0.8f, 1e-4f);
  env.frames(2, kDt);  // 3 s after the first run: its end clears the flag the second still waits on
  EXPECT_FALSE(mud->mudOn);
  const float fading = image->color.a;
  EXPECT_LT(fading, 0.8f);
  env.frames(128, kDt);  // the second run ends; nothing turns mud on again
  EXPECT_FALSE(mud->mudOn);
  EXPECT_LT(image->color.a, fading);
  EXPECT_EQ(image->color.r, 0.4f) << "only the alpha changes";
}

TEST(HudTextureVideo, ShowsTheFrameOfTheGameTime) {
  racetest::RaceRuntime env;
  std::vector<std::shared_ptr<render::Texture>> textures;
  Object* screen = env.world().create_object("Screen");
  auto* renderer = screen->add_component<render::MeshRenderer>();
  auto shared = render::Material::create(nullptr, "Screen");
  renderer->set_shared_material(shared.get());
  TextureVideo* video = screen->add_component<TextureVideo>();
  for (std::uint32_t i = 1; i <= 3; ++i) {
    textures.push_back(render::Texture::view(render::TextureHandle{i, 1}, {}));
    video->frames.emplace_back(textures.back().get());
  }
  video->framesPerSecond = 4.0f;
  struct Step {
    int frames;         // run this many frames of 1/64 s first
    std::uint32_t shown;  // the texture index then
  };
  // Game time 1/64 s: frame 0; 0.25 s: frame 1; 0.5 s: 2; 0.75 s: back to 0.
  for (const Step& s : {Step{1, 1}, Step{15, 2}, Step{16, 3}, Step{16, 1}}) {
    env.frames(s.frames, kDt);
    EXPECT_EQ(renderer->material()->main_texture().index, s.shown) << "at " << env.runtime().time().time();
  }
  EXPECT_NE(renderer->material(), shared.get()) << "the renderer's own instance changes, not the shared material";
  EXPECT_FALSE(shared->main_texture().is_set());
}

}  // namespace
