// Nitro on the test car: the HUD's tank drains, lightens the car and refills at a fixed frame of
// 0.02 s; the panels follow the control type; the computer car's coin flips every few seconds.

#include "game/utility/Nitro.h"

#include "../TestCar.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/Screen_Mud.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace engine;
using Quenlar::InputSystem;
using Quenlar::InputType;
using Quenlar::Nitro;
using Quenlar::Nitro_Feature;
using Quenlar::NitroBoostPower;
using Quenlar::Racer_Nitro;
using Quenlar::Screen_Mud;

namespace {

constexpr float kDt = 1.0f / 64.0f;

// The nitro's sound and flame on a car root.
struct NitroParts {
  // The source and the particle system belong to the car's world. The clip is held here because
  // the source receives only a raw pointer to it.
  AudioSource* sound = nullptr;
  render::ParticleSystem* flame = nullptr;
  std::shared_ptr<AudioClip> clip;
};

NitroParts add_parts(Object& root) {
  NitroParts parts;
  parts.clip = AudioClip::from_samples("Nitro", std::vector<float>(48000, 0.25f), 1, 48000);
  Object* sound = root.world().create_object("Nitro Sound", &root);
  parts.sound = sound->add_component<AudioSource>();
  parts.sound->set_play_on_awake(false);
  // The clip lasts one second (48000 samples at 48000 per second). Without looping, the sound
  // would end halfway through the two-second burn and burning() would turn false.
  parts.sound->set_loop(true);
  parts.sound->set_clip(parts.clip.get());
  parts.flame = root.world().create_object("Nitro Flame", &root)->add_component<render::ParticleSystem>();
  return parts;
}

// The player car with its tank, the HUD's nitro with both bars and panels, the mud overlay and
// the input, bound after the HUD's two set-up frames.
struct NitroHud {
  // The car, its tank, the input and the mud exist before the HUD's component is added, and every
  // field is set before the first frame. The HUD's links to the car, tank, mud and input are
  // deliberately not assigned here, because the set-up test checks that it finds them itself.
  explicit NitroHud(InputType control, bool enable_nitro = true) {
    World& w = env.world();
    testcar::build_ground(w);
    car = testcar::build_test_car(w, {.tag = "Player"});
    parts = add_parts(*car.root);
    tank = car.root->add_component<Nitro_Feature>();
    tank->enableNitro = enable_nitro;
    tank->nitroSource = parts.sound;
    tank->nitroParticles.emplace_back(&parts.flame->object());

    Object* input_object = w.create_object("Race Manager");
    input = input_object->add_component<InputSystem>();
    // With automatic switching off, the control type passed in by the test stays in force on
    // whatever platform the tests run.
    input->autoSwitchPlatform = false;
    input->controlType = control;

    Object* mud_object = w.create_object("Mud");
    mud_object->add_component<Image>();
    mud = mud_object->add_component<Screen_Mud>();

    Object* hud = w.create_object("Nitro HUD");
    mobile_panel = w.create_object("Mobile", hud);
    pc_panel = w.create_object("PC", hud);
    mobile_bar = mobile_panel->add_component<Image>();
    pc_bar = pc_panel->add_component<Image>();
    nitro = hud->add_component<Nitro>();
    nitro->nitroSliderMobile = mobile_bar;
    nitro->nitroSliderPC = pc_bar;
    nitro->mobileUI = mobile_panel;
    nitro->PcUI = pc_panel;
    env.frames(3);
  }

  void start_race() { tank->raceIsStarted = true; }
  float mass() const { return car.body->mass(); }
  // Throttle mode, flame and sound must all be on. restored() asks for all of them off plus the
  // normal mass, so it is not the plain opposite: a half-switched car fails both.
  bool burning() const {
    return car.controller->nitro_Mode && parts.flame->emission().enabled && parts.sound->is_playing();
  }
  bool restored() const {
    return !car.controller->nitro_Mode && !parts.flame->emission().enabled && !parts.sound->is_playing() &&
           mass() == 1200.0f;
  }
  void key(bool down) { env.runtime().input().inject_key(KeyCode::LeftShift, down); }

  // Owns the world. The raw pointers below refer to objects inside it and are usable only while it
  // lives.
  testcar::CarRuntime env;
  testcar::TestCar car;
  NitroParts parts;
  Nitro_Feature* tank = nullptr;
  InputSystem* input = nullptr;
  Screen_Mud* mud = nullptr;
  Nitro* nitro = nullptr;
  Object* mobile_panel = nullptr;
  Object* pc_panel = nullptr;
  Image* mobile_bar = nullptr;
  Image* pc_bar = nullptr;
};

TEST(NitroHud, SetUpBindsThePlayerAndShowsThePanelOfTheControlType) {
  struct Case {
    InputType control;
    bool pc_mode, mobile_shown, pc_shown;
  };
  for (const Case& c : {Case{InputType::Keyboard, true, false, true}, Case{InputType::Mobile, false, true, false}}) {
    SCOPED_TRACE(int(c.control));
    NitroHud s(c.control);
    EXPECT_EQ(s.nitro->carController.get(), s.car.controller);
    EXPECT_EQ(s.nitro->nitroController.get(), s.tank);
    EXPECT_EQ(s.nitro->screenMud.get(), s.mud);
    EXPECT_EQ(s.nitro->inputSystem.get(), s.input);
    // The normal mass is read from the body during set-up; it is what boosting divides and what
    // the car gets back afterwards.
    EXPECT_FLOAT_EQ(s.nitro->mass, 1200.0f);
    EXPECT_EQ(s.nitro->PC_Mode, c.pc_mode);
    EXPECT_EQ(s.mobile_panel->active_self(), c.mobile_shown);
    EXPECT_EQ(s.pc_panel->active_self(), c.pc_shown);
    EXPECT_FALSE(s.parts.flame->emission().enabled) << "the tank switches its flames off before the first frame";
  }
}

// A full tank of 100 loses one unit per 0.02 s frame, so it lasts 100 frames, or two seconds. The
// mass is 1200 / 3 = 400 throughout, and both bars follow the tank although only one panel is
// shown.
TEST(NitroHud, TouchBurnLastsTwoSecondsAtAThirdOfTheMassAndStopsAtEmptyWithTheButtonHeld) {
  NitroHud s(InputType::Mobile);
  s.start_race();
  s.nitro->Apply_Nitro();
  for (int frame = 1; frame < 100; ++frame) {
    s.env.frames(1);
    ASSERT_FLOAT_EQ(s.tank->Amount, 100.0f - frame) << "frame " << frame;
    ASSERT_FLOAT_EQ(s.mass(), 400.0f) << "frame " << frame;
    ASSERT_TRUE(s.burning()) << "frame " << frame;
    ASSERT_TRUE(s.mud->mudOn);
    ASSERT_FLOAT_EQ(s.mobile_bar->fill_amount(), s.tank->Amount / 100.0f);
    ASSERT_FLOAT_EQ(s.pc_bar->fill_amount(), s.tank->Amount / 100.0f);
  }
  // The 100th frame of 0.02 s lands exactly on 0: the s.car is back to normal although held.
  s.env.frames(1);
  EXPECT_EQ(s.tank->Amount, 0.0f);
  EXPECT_TRUE(s.restored());
  // nitroState records that the button is held, not that anything burns, so it remains true with
  // an empty tank.
  EXPECT_TRUE(s.nitro->nitroState);
  s.env.frames(50);
  EXPECT_EQ(s.tank->Amount, 0.0f) << "a held button keeps the s.tank from refilling";
  EXPECT_TRUE(s.restored());
  // Pressing again at empty asks for nothing; releasing refills.
  s.nitro->Apply_Nitro();
  EXPECT_FALSE(s.nitro->nitroState);
  s.env.frames(1);
  // One frame of refilling adds 0.2 units, a fifth of what a burning frame takes.
  EXPECT_NEAR(s.tank->Amount, 0.2f, 1e-6f);
}

TEST(NitroHud, KeyboardReleaseAtFortyRefillsInSixSeconds) {
  NitroHud s(InputType::Keyboard);
  s.start_race();
  // Called before the key goes down, so the false state checked after the next frame belongs to
  // this call alone.
  s.nitro->Apply_Nitro();  // the touch button does nothing in keyboard mode
  s.env.frames(1);
  EXPECT_FALSE(s.nitro->nitroState);
  s.key(true);
  s.env.frames(60);
  EXPECT_FLOAT_EQ(s.tank->Amount, 40.0f);
  EXPECT_FLOAT_EQ(s.mass(), 400.0f);
  s.key(false);
  s.env.frames(1);  // the s.key-up frame refills and restores
  EXPECT_FALSE(s.nitro->nitroState);
  EXPECT_TRUE(s.restored());
  // The release frame was the first refill, so this makes 299 of them: 40 + 299 x 0.2 = 99.8,
  // still short of full. The two frames below pass the 300th, which nominally reaches 100.
  s.env.frames(298);
  EXPECT_LT(s.tank->Amount, 100.0f);
  s.env.frames(2);  // 300 frames of 0.2 units, one frame's rounding either way
  EXPECT_GE(s.tank->Amount, 100.0f);
  // Repeated additions of 0.2 may end slightly above 100, so the value is remembered and compared
  // with itself, not with 100.
  const float full = s.tank->Amount;
  s.env.frames(10);
  EXPECT_EQ(s.tank->Amount, full) << "a full s.tank stays where the last refill left it";
  EXPECT_FLOAT_EQ(s.pc_bar->fill_amount(), 1.0f);
}

// Either switch alone blocks the burn, and the tank keeps exactly 100. They differ on screen:
// before the start the panel is already visible, while a disabled nitro hides both.
TEST(NitroHud, NothingBurnsBeforeTheRaceOrWithNitroDisabled) {
  struct Case {
    const char* name;
    bool enable_nitro, race_started;
    bool panels_shown;
  };
  for (const Case& c : {Case{"before the start", true, false, true}, Case{"disabled", false, true, false}}) {
    SCOPED_TRACE(c.name);
    NitroHud s(InputType::Mobile, c.enable_nitro);
    s.tank->raceIsStarted = c.race_started;
    s.nitro->Apply_Nitro();
    s.env.frames(20);
    EXPECT_FALSE(s.nitro->nitroState);
    EXPECT_EQ(s.tank->Amount, 100.0f);
    EXPECT_EQ(s.mass(), 1200.0f);
    EXPECT_EQ(s.mobile_panel->active_self() || s.pc_panel->active_self(), c.panels_shown);
  }
}

// The divisor is one more than the number in the name: X1 halves the mass, X2 leaves a third and
// X3 a quarter.
TEST(NitroMass, BoostFactors) {
  EXPECT_FLOAT_EQ(Quenlar::boosted_mass(1200.0f, NitroBoostPower::X1), 600.0f);
  EXPECT_FLOAT_EQ(Quenlar::boosted_mass(1200.0f, NitroBoostPower::X2), 400.0f);
  EXPECT_FLOAT_EQ(Quenlar::boosted_mass(1200.0f, NitroBoostPower::X3), 300.0f);
}

// A computer car at frames of 1/64 s (exact in binary, so the waits end on whole frames): its start
// runs in frame 1, the first flip comes 10 s later in frame 641 and one more every 320 frames.
struct RacerNitro {
  RacerNitro(bool enabled, bool limited) {
    // A fixed seed makes the sequence of flips repeatable, which the check that both sides occur
    // relies on.
    env.runtime().random().seed(7);
    testcar::build_ground(env.world());
    car = testcar::build_test_car(env.world(), {.tag = "Racer"});
    parts = add_parts(*car.root);
    racer = car.root->add_component<Racer_Nitro>();
    racer->isEnabled = enabled;
    racer->inSpeedLimiter = limited;
    racer->nitroSource = parts.sound;
    racer->nitroParticles.emplace_back(&parts.flame->object());
    racer->raceIsStarted = true;
  }
  // Runs to just after the next flip; the sentinel mass shows whether the flip wrote the mass.
  void to_flip(int frames) {
    // Stops one frame short, plants 999, then runs the flip frame. Since 999 is neither 1200 nor
    // 400, finding it afterwards means that nothing wrote the mass in that frame.
    env.frames(frames - 1, kDt);
    car.body->set_mass(999.0f);
    env.frames(1, kDt);
  }

  testcar::CarRuntime env;
  testcar::TestCar car;
  NitroParts parts;
  Racer_Nitro* racer = nullptr;
};

TEST(RacerNitro, EveryFlipSetsMassFlamesAndSoundByItsSide) {
  RacerNitro s(true, false);
  // The first frame lets the component read the real mass of 1200. The sentinel must come later
  // than that, or 999 would be taken for the normal mass.
  s.env.frames(1, kDt);
  EXPECT_FLOAT_EQ(s.racer->mass, 1200.0f);
  bool seen[2] = {false, false};
  // Frame 1 has already run, so 640 more end on frame 641. The test below starts from frame 0 and
  // therefore passes 641.
  s.to_flip(640);
  for (int flip = 0; flip < 12; ++flip) {
    SCOPED_TRACE(flip);
    // Asserted before use, because the next line indexes a two-element array with it.
    ASSERT_TRUE(s.racer->randomNitro == 0 || s.racer->randomNitro == 1);
    seen[s.racer->randomNitro] = true;
    const bool on = s.racer->randomNitro == 1;
    EXPECT_EQ(s.racer->nitroState, on);
    EXPECT_FLOAT_EQ(s.car.body->mass(), on ? 400.0f : 1200.0f);
    EXPECT_EQ(s.parts.flame->emission().enabled, on);
    EXPECT_EQ(s.parts.sound->is_playing(), on);
    EXPECT_FALSE(s.car.controller->nitro_Mode) << "the computer driver keeps its own throttle";
    // Moves on to the next flip at the end of the pass, so each pass examines the flip made just
    // before it: 5 s x 64 = 320 frames apart.
    s.to_flip(320);
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the seeded flips show both sides";
}

TEST(RacerNitro, LimitedZoneKeepsTheNormalMassAndDisabledNeverFlips) {
  {
  // Inside a limited zone a flip still writes the mass, replacing 999 with 1200, but never the
  // boosted 400, and the flame stays off whichever side comes up.
  RacerNitro s(true, true);
  s.to_flip(641);
  for (int flip = 0; flip < 8; ++flip) {
    EXPECT_FLOAT_EQ(s.car.body->mass(), 1200.0f);
    EXPECT_FALSE(s.parts.flame->emission().enabled);
    s.to_flip(320);
  }
  }
  // The inner block has ended, so the first car's runtime is gone before this one is built. Frames
  // 641 and 961 would be its first two flips, and 999 survives both.
  RacerNitro s(false, false);
  s.to_flip(641);
  s.to_flip(320);
  EXPECT_FLOAT_EQ(s.car.body->mass(), 999.0f) << "no flip writes the mass";
  EXPECT_FALSE(s.racer->nitroState);
}

}  // namespace
