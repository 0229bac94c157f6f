// The race scenes' ambience at frames of 1/64 s: the car's rain by scene, thunder flashes and
// their timing at two time scales, the wind and exposure globals, texture panning, rotators,
// clouds turning to the player and timed destruction.

#include "game/utility/RainLights.h"

#include "../ai/RaceTestWorld.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "game/Pyxo_WindController.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Cloud_Billboard.h"
#include "game/utility/Imposter_Exposure.h"
#include "game/utility/Pyxo_WindController.h"
#include "game/utility/Rain_Effect.h"
#include "game/utility/Rotator.h"
#include "game/utility/TimedObjectDetroyer.h"
#include "game/utility/UV_Panner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::EasyCarController;
using Quenlar::RainLights;
using Quenlar::Rain_Effect;
using racetest::kDt;

namespace {

// The fallback of -1 matches no value expected in these tests, so a global that was never written
// fails its check instead of passing as 0.
float global(const char* name) { return render::ShaderGlobals::get_float(render::shader_property_id(name), -1.0f); }

// A car root with a switched-off controller (wheel effects on) and an inactive rain child.
struct RainCar {
  // Holds plain pointers to objects owned by the world, so the struct itself may be a temporary;
  // the rain scene test below keeps only the controller of its second car.
  RainCar(World& w, const std::string& tag) {
    root = w.create_object(tag + " car");
    root->set_tag(tag);
    controller = root->add_component<EasyCarController>();
    // The controller is switched off because the tests need only its fields, not a driving car.
    controller->set_enabled(false);
    controller->enableWheelEffects = true;
    rain = w.create_object("Rain", root);
    rain->set_active(false);
  }
  Object* root = nullptr;
  EasyCarController* controller = nullptr;
  Object* rain = nullptr;
};

TEST(AmbienceRain, TheCarShowsRainOnlyInTheRainScene) {
  struct Case {
    const char* scene;
    bool rain;
    bool wheel_effects_set;  // the car's wheel effects take the component's value, else the settings' value stays
  };
  for (const Case& c : {Case{"Race_Track_2", true, true}, Case{"Race_Track_1", false, false}}) {
    SCOPED_TRACE(c.scene);
    racetest::RaceRuntime env;
    Object* rain = nullptr;
    EasyCarController* controller = nullptr;
    EasyCarController* plain = nullptr;  // a car without the component: the settings' value
    // The scene's build function passes its objects out through the captured pointers, which stay
    // null until load_scene_now has run it.
    env.runtime().register_scene(c.scene, {[](std::string&) { return true; }, [&](World& w) {
                                             RainCar car(w, "Racer");
                                             car.rain->set_active(true);  // the template's state must not matter
                                             auto* effect = car.root->add_component<Rain_Effect>();
                                             effect->rainEffect = car.rain;
                                             rain = car.rain;
                                             controller = car.controller;
                                             // This car has no Rain_Effect, so its
                                             // enableWheelEffects shows the value a car has when
                                             // the component does not interfere.
                                             plain = RainCar(w, "Player").controller;
                                           }});
    ASSERT_TRUE(env.runtime().load_scene_now(c.scene));
    for (bool value : {false, true}) {
      controller->get_component<Rain_Effect>()->enableWheelEffects = value;
      // Each pass begins again from the untouched car's value. Otherwise the value written in the
      // first pass could still be there in the second and hide a start() that writes nothing.
      controller->enableWheelEffects = plain->enableWheelEffects;
      // start() is called by hand so that both values of the flag can be tried in one loaded
      // scene.
      controller->get_component<Rain_Effect>()->start();
      EXPECT_EQ(rain->active_self(), c.rain);
      EXPECT_EQ(controller->enableWheelEffects, c.wheel_effects_set ? value : plain->enableWheelEffects);
    }
    env.frames(1, kDt);  // and through the engine's own start
    EXPECT_EQ(rain->active_self(), c.rain);
  }
}

// The thunder's light and lightning material, recorded each frame as on/off runs in game time.
struct Thunder {
  // With player_rain false the player's rainParticle is left unset, while the inactive rain child
  // still exists and can be checked.
  explicit Thunder(float time_scale, bool player_rain = true) {
    World& w = env.world();
    env.runtime().time().set_time_scale(time_scale);
    player = std::make_unique<RainCar>(w, "Player");
    if (player_rain) player->controller->rainParticle = player->rain;
    racer = std::make_unique<RainCar>(w, "Racer");
    Object* sky = w.create_object("Thunder");
    light = sky->add_component<render::Light>();
    // 0.3 is neither the flash intensity of 1 nor 0, so a test can tell whether the light has been
    // touched yet.
    light->intensity = 0.3f;
    material = render::Material::create(nullptr, "Lightning");
    // The starting emission of 2 differs from the lit value 5 and the dark value 0, so either one
    // proves that the component wrote the colour.
    material->set_color("_EmissionColor", glm::vec4(2.0f));
    auto* bolt = w.create_object("Bolt", sky)->add_component<render::MeshRenderer>();
    bolt->set_shared_material(material.get());
    thunder = sky->add_component<RainLights>();
    thunder->rLight = light;
    thunder->ThunderMat = bolt;
    // Equal limits take the chance out of the pause between flashes, which is then exactly 2 s.
    thunder->minTime = 2.0f;
    thunder->maxTime = 2.0f;
  }
  // 1 while flashing, 0 while dark; checks that light and emission agree.
  int state() const {
    // Only an intensity of exactly 1 counts as lit, so the light's initial 0.3 reads as dark. The
    // emission must already be 0 by then, which is why runs() lets the set-up frames pass before
    // its first call.
    const glm::vec4 e = material->get_color("_EmissionColor");
    const bool lit = light->intensity == 1.0f;
    EXPECT_EQ(e, lit ? glm::vec4(5.0f) : glm::vec4(0.0f));
    return lit ? 1 : 0;
  }
  // Game-time lengths of the runs of equal state over `frames` after the three set-up frames,
  // from the first change on.
  std::vector<float> runs(int frames) {
    env.frames(3, kDt);
    std::vector<float> out;
    int last = state();
    // A negative value means that no change has been seen yet. The first change only starts the
    // clock, because the dark stretch before it was not observed from its beginning. The run still
    // open at the end is dropped too.
    double since = -1.0;
    for (int i = 0; i < frames; ++i) {
      env.frames(1, kDt);
      const int now = state();
      if (now == last) continue;
      // Time is read as a double and narrowed only after the subtraction, so the difference of two
      // clock readings keeps its precision.
      const double t = env.runtime().time().time_as_double();
      if (since >= 0.0) out.push_back(float(t - since));
      since = t;
      last = now;
    }
    return out;
  }

  // The runtime is declared first, so it is built before the members that depend on its world and
  // destroyed after them.
  racetest::RaceRuntime env;
  std::unique_ptr<RainCar> player, racer;
  render::Light* light = nullptr;
  std::shared_ptr<render::Material> material;
  RainLights* thunder = nullptr;
};

TEST(AmbienceThunder, SetUpSwitchesTheRainOnAndEveryCarsWheelEffectsOff) {
  Thunder t(1.0f);
  // Set-up is spread over three frames: nothing visible changes in the first, the rain comes on in
  // the second, and the wheel effects go off in the third. The checks below pin that order.
  t.env.frames(1, kDt);
  EXPECT_FALSE(t.player->rain->active_self());
  t.env.frames(1, kDt);
  EXPECT_TRUE(t.player->rain->active_self());
  EXPECT_FALSE(t.racer->rain->active_self()) << "only the player's rain";
  // The second frame must not have touched the wheel effects yet, so the true set by RainCar still
  // stands.
  EXPECT_TRUE(t.racer->controller->enableWheelEffects);
  t.env.frames(1, kDt);
  EXPECT_FALSE(t.player->controller->enableWheelEffects);
  EXPECT_FALSE(t.racer->controller->enableWheelEffects);
  EXPECT_EQ(t.material->get_color("_EmissionColor"), glm::vec4(0.0f));
  EXPECT_EQ(t.light->intensity, 0.3f) << "the light keeps its own intensity until the first flash";
  EXPECT_EQ(t.thunder->delayTime, 2.0f);
}

TEST(AmbienceThunder, FlashTimingFollowsTheTimeScale) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    Thunder t(scale);
    // Runs from the first flash: flash, gap, flash, pause, flash, gap, flash, pause, flash.
    const std::vector<float> r = t.runs(int(9.0f / (kDt * scale)));
    ASSERT_GE(r.size(), 8u);
    const float step = kDt * scale;  // game time per frame: a wait ends in the first frame after it
    // Takes the runs four at a time and leaves out an incomplete cycle at the end.
    for (size_t cycle = 0; cycle + 3 < r.size(); cycle += 4) {
      SCOPED_TRACE(cycle);
      // Measured in game time, flashes and gaps shrink with the scale: 0.1 s becomes 0.05 s at
      // scale 0.5. The pause checked last in the cycle stays at 2 s at both scales.
      EXPECT_GE(r[cycle], 0.1f * scale);
      // The first flash of a cycle has no fixed length, so it gets a range up to 0.5 s, plus one
      // frame for the wait to be noticed.
      EXPECT_LE(r[cycle], 0.5f * scale + step);
      EXPECT_NEAR(r[cycle + 1], 0.1f * scale, step);
      EXPECT_NEAR(r[cycle + 2], 0.1f * scale, step);
      EXPECT_NEAR(r[cycle + 3], 2.0f, step);
    }
  }
}

TEST(AmbienceThunder, APlayerCarWithoutRainParticlesIsFine) {
  Thunder t(1.0f, false);
  // The capture starts before the first frame, so errors logged during set-up are caught as well.
  log::Capture capture;
  const std::vector<float> r = t.runs(int(3.0f / kDt));
  EXPECT_FALSE(t.player->rain->active_self());
  EXPECT_GE(r.size(), 3u) << "the flashes go on";
  for (const auto& line : capture.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST(AmbienceWind, EachFrameWritesTheGlobalsAndTheLastUpdatedWins) {
  struct Case {
    bool kit_first;
    // The frequency of whichever controller is created second: 0.03 for the global-namespace one
    // and 0.047 for the Quenlar one.
    float frequency;
  };
  for (const Case& c : {Case{true, 0.03f}, Case{false, 0.047f}}) {
    SCOPED_TRACE(c.kit_first);
    racetest::RaceRuntime env;
    World& w = env.world();
    auto add_kit = [&] { w.create_object("Kit Wind")->add_component<Quenlar::Pyxo_WindController>(); };
    // Only this helper returns its component, because the test changes the speed of this one
    // later.
    auto add_pack = [&] { return w.create_object("Wind")->add_component<::Pyxo_WindController>(); };
    ::Pyxo_WindController* pack = nullptr;
    if (c.kit_first) {
      add_kit();
      pack = add_pack();
    } else {
      pack = add_pack();
      add_kit();
    }
    env.frames(1, kDt);
    EXPECT_FLOAT_EQ(global("WindSpeed"), 2.41f);
    EXPECT_FLOAT_EQ(global("WorldFrequency"), c.frequency);
    EXPECT_FLOAT_EQ(global("BendAmount"), 0.047f);
    // Zeroing the global shows that it is written again each frame. The new speed of 3 survives
    // only if this controller updates last; otherwise the other one overwrites it with 2.41.
    render::ShaderGlobals::set_float("WindSpeed", 0.0f);
    pack->speed = 3.0f;
    env.frames(1, kDt);
    EXPECT_FLOAT_EQ(global("WindSpeed"), c.kit_first ? 3.0f : 2.41f);
  }
}

TEST(AmbienceExposure, AppliedAtStartAndOnceWhenAsked) {
  racetest::RaceRuntime env;
  auto* exposure = env.world().create_object("Exposure")->add_component<Quenlar::Imposter_Exposure>();
  // Set before the first frame, since the component applies its exposure when it starts.
  exposure->exposure = 1.5f;
  env.frames(1, kDt);
  EXPECT_FLOAT_EQ(global("ImposterExposure"), 1.5f);
  // The global is cleared from outside. It stays 0 after the next frame, so the component does not
  // write it continuously.
  render::ShaderGlobals::set_float("ImposterExposure", 0.0f);
  env.frames(1, kDt);
  EXPECT_FLOAT_EQ(global("ImposterExposure"), 0.0f);
  exposure->exposure = 0.7f;
  // apply works as a one-shot request: the component writes the exposure in the next frame and
  // resets the flag itself.
  exposure->apply = true;
  env.frames(1, kDt);
  EXPECT_FLOAT_EQ(global("ImposterExposure"), 0.7f);
  EXPECT_FALSE(exposure->apply);
  render::ShaderGlobals::set_float("ImposterExposure", 0.0f);
  env.frames(1, kDt);
  EXPECT_FLOAT_EQ(global("ImposterExposure"), 0.0f) << "applied once";
}

TEST(AmbiencePanner, OffsetIsGameTimeTimesTheSpeedsEachPhysicsStep) {
  racetest::RaceRuntime env;
  env.runtime().time().set_fixed_delta_time(kDt);  // one physics step per frame
  auto shared = render::Material::create(nullptr, "River");
  Object* a = env.world().create_object("River A");
  Object* b = env.world().create_object("River B");
  // Both renderers use one material and only the first object has a panner. The offset is read
  // from the shared material, so scrolling one river scrolls the other.
  a->add_component<render::MeshRenderer>()->set_shared_material(shared.get());
  b->add_component<render::MeshRenderer>()->set_shared_material(shared.get());
  auto* panner = a->add_component<Quenlar::UV_Panner>();
  panner->verticalScrollSpeed = -0.5f;
  env.frames(64, kDt);
  EXPECT_NEAR(shared->main_texture_offset().x, 0.25f, 1e-6f);
  EXPECT_NEAR(shared->main_texture_offset().y, -0.5f, 1e-6f);
  // Another 7 s brings the clock to 8 s, and 8 * 0.25 = 2.0. The offset is not wrapped at 1.
  env.frames(64 * 7, kDt);
  EXPECT_NEAR(shared->main_texture_offset().x, 2.0f, 1e-5f) << "the offset grows without bound";
  // Each call toggles the panner: this one stops it and the one further down starts it again.
  panner->DoActivateTrigger();
  env.frames(64, kDt);
  EXPECT_NEAR(shared->main_texture_offset().x, 2.0f, 1e-5f) << "stopped";
  panner->DoActivateTrigger();
  env.runtime().time().set_time_scale(0.0f);
  env.frames(64, kDt);
  EXPECT_NEAR(shared->main_texture_offset().x, 2.0f, 1e-5f) << "no physics steps during a pause";
  env.runtime().time().set_time_scale(1.0f);
  env.frames(1, kDt);
  // The clock stands at 9 s plus one frame: 8 s of scrolling, 1 s while stopped, and nothing for
  // the pause. The offset jumps from 2.0 to about 2.254, so the second spent stopped is not left
  // out.
  EXPECT_NEAR(shared->main_texture_offset().x, 0.25f * (9.0f + kDt), 1e-5f) << "the offset is read off the clock";
}

TEST(AmbienceRotator, TurnsAboutItsOwnAxesByDirTimesSpeed) {
  racetest::RaceRuntime env;
  Object* fan = env.world().create_object("Fan");
  // The tilt separates the object's own y axis from the world's. Without it, turning about either
  // one would give the same result.
  const Quat tilted = math::angle_axis(90.0f, Vec3(1, 0, 0));
  fan->transform().set_local_rotation(tilted);
  auto* rotator = fan->add_component<Quenlar::Rotator>();
  rotator->dir = Vec3(0, 1, 0);
  rotator->speed = 90.0f;
  // The component takes its own object's transform as target when none is assigned.
  EXPECT_EQ(rotator->target.get(), &fan->transform());
  env.frames(64, kDt);  // one second
  // The turn stands on the right of the tilt, which applies it about the object's own axis. The
  // reverse order would describe a turn about the world's y axis.
  const Quat expected = tilted * math::angle_axis(90.0f, Vec3(0, 1, 0));
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared.
  EXPECT_NEAR(std::abs(glm::dot(fan->transform().local_rotation(), expected)), 1.0f, 1e-4f);
  // The own y axis is the world's -z after the tilt: the blades' x axis turns within the world's x-y plane.
  const Vec3 x = fan->transform().right();
  EXPECT_NEAR(x.z, 0.0f, 1e-4f);
}

TEST(AmbienceCloud, FacesThePlayerAndTurnsOnlyWhileUnseen) {
  racetest::RaceRuntime env;
  World& w = env.world();
  Object* player = w.create_object("Player");
  player->set_tag("Player");
  player->transform().set_position(Vec3(0, 0, 100));
  Object* cloud_object = w.create_object("Cloud");
  auto* cloud = cloud_object->add_component<Quenlar::Cloud_Billboard>();
  auto facing = [&] {
    // The result is the cosine of the angle to the player: 1 when the cloud faces it, 0 at a right
    // angle.
    const Vec3 to = glm::normalize(player->transform().position() - cloud_object->transform().position());
    return glm::dot(cloud_object->transform().forward(), to);
  };
  env.frames(2, kDt);
  EXPECT_NEAR(facing(), 1.0f, 1e-5f);
  // Visibility is reported by hand, as the cloud has no renderer in this test.
  cloud->on_became_visible();
  player->transform().set_position(Vec3(100, 0, 0));
  env.frames(128, kDt);
  // The player moved from the +z side to the +x side, so a cloud that held its direction is now
  // exactly 90 degrees off.
  EXPECT_NEAR(facing(), 0.0f, 1e-5f) << "a seen cloud does not turn";
  cloud->on_became_invisible();
  env.frames(64, kDt);
  EXPECT_NEAR(facing(), 1.0f, 1e-5f);
}

TEST(AmbienceDestroyer, DestroysItsObjectAfterDestroyTime) {
  racetest::RaceRuntime env;
  Object* debris = env.world().create_object("Debris");
  env.world().create_object("Chunk", debris);
  debris->add_component<Quenlar::TimedObjectDetroyer>();
  // The Ref turns false once the object is destroyed, whereas the raw pointer would dangle and
  // could not be tested.
  Ref<Object> ref(debris);
  env.frames(192, kDt);  // started in frame 1: 3 s end in frame 193
  EXPECT_TRUE(ref);
  env.frames(1, kDt);
  EXPECT_FALSE(ref);
  // The child has no timer of its own; it goes together with its parent.
  EXPECT_EQ(env.world().find("Chunk"), nullptr);
}

}  // namespace
