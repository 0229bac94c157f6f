// Car audio and collision effects: collision thresholds with shake, sparks and mud, a second hit
// while the clip plays, engine pitch heard through the loopback mixer, the start skid, the garage
// switch-off and body-part collisions.

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/CollisionEffects.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Screen_Mud.h"
#include "game/utility/Shake_Utility.h"
#include "tests/engine/audio/AudioTestUtil.h"
#include "tests/game/TestCar.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

// Builds a car whose sounds are plain tones, hands collisions and revs straight to its audio
// component, and checks how the sources, sparks, shake, mud and mass respond. Tests in the fixture
// build the car with audio_car, then advance time with env.frames, or with step when sound has to
// be mixed too. The shake and mud components belong to the scene and outlive a car, so the
// threshold test resets them for each car it builds. The garage test stands apart, because its car
// is built while a named scene loads.
constexpr int kRate = 48000;  // the loopback device's default
constexpr float kDt = 0.02f;

// Holds plain pointers to components that live in the world, so they must not be used once
// car.root has been destroyed.
struct AudioCar {
  testcar::TestCar car;
  engine::AudioSource* collision = nullptr;
  engine::AudioSource* start_skid = nullptr;
  engine::render::ParticleSystem* spark = nullptr;
};

// A car with every audio part: its own child for the collision source, sparks with emission off,
// the four wheel smokes as wheelSmokes, tone clips for every sound.
AudioCar audio_car(engine::World& w, const std::string& tag = "Player", float mass = 1200.0f,
                   float engine_hz = 400.0f) {
  AudioCar out;
  testcar::TestCarOptions o;
  o.tag = tag;
  o.mass = mass;
  o.configure = [&](testcar::TestCar& car) {
    Quenlar::EasyCarAudio& a = *car.audio;
    // A hit moves this source's object to the contact point, so it needs its own child; on the
    // root, the move would shift the whole car.
    engine::Object* hit = w.create_object("CollisionSound", car.root);
    out.collision = hit->add_component<engine::AudioSource>();
    out.start_skid = car.root->add_component<engine::AudioSource>();
    a.collisionSource = out.collision;
    a.gearSource = car.root->add_component<engine::AudioSource>();
    a.startSkidSource = out.start_skid;
    a.engineSound = audio_test::tone(engine_hz, 1.0f);
    // Half a second is 25 frames of kDt, so the clip is still playing when the second-hit test
    // strikes again one step later.
    a.collisionClip = audio_test::tone(700.0f, 0.5f);
    a.gearShift = audio_test::tone(900.0f, 0.1f);
    a.startSkidClip = audio_test::tone(300.0f, 1.0f);
    engine::Object* spark = w.create_object("Spark", car.root);
    out.spark = spark->add_component<engine::render::ParticleSystem>();
    a.collisionSpark = spark;
    for (engine::render::ParticleSystem* s : car.smoke) a.wheelSmokes.emplace_back(&s->object());
  };
  // The callback captures out by reference and fills its pointers during this call, which
  // therefore has to finish before out is returned.
  out.car = testcar::build_test_car(w, o);
  return out;
}

// The point is in world space, so a caller that wants a spot on the car adds the root's position.
// Only the length of the velocity varies between tests.
engine::Collision hit(float speed, const Vec3& point = {0.0f, 0.8f, 2.1f}) {
  engine::Collision c;
  c.relative_velocity = {0.0f, 0.0f, speed};
  c.contacts.push_back({point, {0.0f, 0.0f, -1.0f}, 0.0f, nullptr, nullptr});
  return c;
}

struct CarAudioTest : ::testing::Test {
  testcar::CarRuntime env{engine::AudioMode::Loopback};
  Quenlar::Shake_Utility* shake = nullptr;
  Quenlar::Screen_Mud* mud = nullptr;
  void SetUp() override {
    testcar::build_ground(env.world());
    testcar::build_main_camera(env.world());
    // Has to follow the two builders, since the fresh world holds no shake component until one of
    // them has made it.
    shake = env.world().find_first<Quenlar::Shake_Utility>();
    mud = env.world().create_object("Mud")->add_component<Quenlar::Screen_Mud>();
  }
  // One frame, then that frame's worth of mixed sound.
  std::vector<float> step() {
    env.frames(1, kDt);
    // 0.02 x 48000 is 960 per frame. Adding 0.5 before the cast rounds to nearest, so a float
    // product just under 960 is not cut to 959.
    return engine::AudioSystem::current()->device().render(int(kDt * kRate + 0.5f));
  }
};

TEST_F(CarAudioTest, CollisionReactsAboveItsThresholds) {
  struct Case {
    float speed;
    bool sound, sparks;
  };
  // 5.0 itself stays silent, so the sound limit is exclusive. 5.1 gives sound without sparks,
  // which shows that the sparks have a higher limit of their own.
  for (const Case& k : {Case{5.0f, false, false}, Case{5.1f, true, false}, Case{8.1f, true, true}}) {
    SCOPED_TRACE(k.speed);
    AudioCar a = audio_car(env.world(), "Player");
    env.frames(1, kDt);
    // Clears what the previous case left on the shared components; otherwise the silent case could
    // not be told from an earlier hit.
    shake->collisionShaking = false;
    shake->shakeIntensity = 0.0f;
    mud->mudOn = false;
    a.car.controller->currentSpeed = 20.0f;
    const Vec3 point{0.3f, 0.8f, 2.1f};
    a.car.audio->on_collision_enter(hit(k.speed, a.car.root->transform().position() + point));
    // Playing at once, inside the callback: the other side's callback of the contact adds nothing.
    EXPECT_EQ(a.collision->is_playing(), k.sound);
    EXPECT_EQ(shake->collisionShaking, k.sound);
    // The intensity follows the car's own speed, not the speed of the hit: 20 / 5 = 4 here, and 30
    // / 5 = 6 in the second-hit test.
    EXPECT_FLOAT_EQ(shake->shakeIntensity, k.sound ? 4.0f : 0.0f);
    EXPECT_EQ(mud->mudOn, k.sound);
    EXPECT_EQ(a.spark->emission().enabled, k.sparks);
    if (k.sound) {
      const Vec3 p = a.collision->object().transform().position();
      EXPECT_NEAR(glm::distance(p, a.car.root->transform().position() + point), 0.0f, 1e-4f);
    }
    // Removes this car before the next case, which would otherwise build its car on top of it.
    env.world().destroy(a.car.root);
    env.frames(1, kDt);
  }
}

TEST_F(CarAudioTest, SecondHitWhileTheClipPlaysUpdatesEffectsOnly) {
  AudioCar a = audio_car(env.world(), "Player");
  step();
  a.car.controller->currentSpeed = 20.0f;
  a.car.audio->on_collision_enter(hit(5.1f));
  step();
  ASSERT_TRUE(a.collision->is_playing());
  const float t = a.collision->time();
  // Cleared by hand so that a second splash would show up as true again.
  mud->mudOn = false;
  a.car.controller->currentSpeed = 30.0f;
  a.car.audio->on_collision_enter(hit(8.1f));
  EXPECT_TRUE(a.spark->emission().enabled);
  EXPECT_FLOAT_EQ(shake->shakeIntensity, 6.0f);
  EXPECT_FALSE(mud->mudOn) << "no second splash while the clip plays";
  // The step after the first hit moved the clip about 0.02 s in; a restart would set the time back
  // to 0, below t.
  EXPECT_GE(a.collision->time(), t) << "the clip was not restarted";

  // A slow stay, then the end of the contact: sparks and shake off.
  a.car.audio->on_collision_stay(hit(7.9f));
  EXPECT_FALSE(a.spark->emission().enabled);
  // 7.9 is well above the 5 that starts a shake on entry, yet a stay at that speed ends the shake
  // together with the sparks.
  EXPECT_FALSE(shake->collisionShaking);
  // Lights the sparks again so that the exit below has something to switch off.
  a.car.audio->on_collision_enter(hit(9.0f));
  EXPECT_TRUE(a.spark->emission().enabled);
  // The collision is empty, so the exit handler must not index into its contacts.
  a.car.audio->on_collision_exit(engine::Collision{});
  EXPECT_FALSE(a.spark->emission().enabled);
  EXPECT_FALSE(shake->collisionShaking);
}

// The tag alone makes the difference: 9.0 is above both limits, so a car tagged Player would shake
// the camera here.
TEST_F(CarAudioTest, RacerCollisionPlaysWithoutShakeOrMud) {
  AudioCar a = audio_car(env.world(), "Racer");
  step();
  shake->collisionShaking = false;
  a.car.audio->on_collision_enter(hit(9.0f));
  EXPECT_TRUE(a.collision->is_playing());
  EXPECT_TRUE(a.spark->emission().enabled);
  EXPECT_FALSE(shake->collisionShaking);
  EXPECT_FALSE(mud->mudOn);
}

TEST_F(CarAudioTest, BodyPartCollisionPlaysThroughTheRootAudio) {
  AudioCar a = audio_car(env.world(), "Player");
  engine::Object* part = env.world().create_object("Bumper", a.car.root);
  auto* effects = part->add_component<Quenlar::CollisionEffects>();
  step();
  // The part has to find the audio component on its root during the frame above; the hits below go
  // through that link.
  ASSERT_EQ(effects->carAudio.get(), a.car.audio);
  effects->on_collision_enter(hit(5.0f));
  EXPECT_FALSE(a.collision->is_playing());
  effects->on_collision_enter(hit(8.1f));
  EXPECT_TRUE(a.collision->is_playing());
  EXPECT_TRUE(a.spark->emission().enabled);
  // The car is tagged Player, but a hit passed on by a body part leaves the camera shake and the
  // mud alone.
  EXPECT_FALSE(shake->collisionShaking);
  EXPECT_FALSE(mud->mudOn);
  effects->on_collision_exit(engine::Collision{});
  EXPECT_FALSE(a.spark->emission().enabled);
}

// Engine pitch follows revs x revMultiplier from PitchMin, capped at PitchMax; heard as the engine
// tone's frequency in the mixed output.
TEST_F(CarAudioTest, EnginePitchFollowsTheRevs) {
  struct Case {
    float revs, pitch;
  };
  // The two cases sit at the ends of the range: no revs gives the lowest pitch, and 1.5 is enough
  // to reach the cap.
  for (const Case& k : {Case{0.0f, 0.43f}, Case{1.5f, 1.2f}}) {
    SCOPED_TRACE(k.revs);
    AudioCar a = audio_car(env.world(), "Racer", 1200.0f, 400.0f);
    a.car.controller->set_enabled(false);  // it would simulate its own revs
    std::vector<float> heard;
    for (int i = 0; i < 150; ++i) {
      a.car.controller->Revs = k.revs;
      std::vector<float> out = step();
      // Keeps the last 10 of 150 steps, 0.2 s after 2.8 s of settling, so that start-up sound does
      // not blur the measured frequency.
      if (i >= 140) heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_NEAR(a.car.engine_source->pitch(), k.pitch, 1e-3f);
    // The 400 Hz tone should be heard at 400 x 0.43 = 172 Hz and 400 x 1.2 = 480 Hz, within one
    // percent.
    EXPECT_NEAR(audio_test::frequency(heard, kRate), 400.0f * k.pitch, 400.0f * k.pitch * 0.01f);
    // The old engine has to go before the next case, or its tone would be mixed into the next
    // measurement.
    env.world().destroy(a.car.root);
    step();
  }
}

TEST_F(CarAudioTest, StartSkidHalvesTheMassForItsDuration) {
  AudioCar a = audio_car(env.world(), "Player", 1500.0f);
  step();
  a.car.audio->start_routine(a.car.audio->StartSkid());
  // No frame has run yet, so the routine must do its first part inside start_routine, before its
  // first wait.
  EXPECT_FLOAT_EQ(a.car.body->mass(), 750.0f);
  EXPECT_TRUE(a.start_skid->is_playing());
  EXPECT_TRUE(a.car.smoke[0]->emission().enabled);
  EXPECT_TRUE(a.car.smoke[1]->emission().enabled);
  EXPECT_FALSE(a.car.smoke[2]->emission().enabled);
  env.frames(113, kDt);  // 2.26 s
  EXPECT_FLOAT_EQ(a.car.body->mass(), 750.0f);
  EXPECT_FALSE(a.car.audio->raceIsStarted);
  // 113 + 4 = 117 frames make 2.34 s, just beyond the end, while the check before it at 2.26 s
  // falls just short.
  env.frames(4, kDt);  // past 2.3 s
  EXPECT_FLOAT_EQ(a.car.body->mass(), 1500.0f);
  EXPECT_FALSE(a.start_skid->is_playing());
  EXPECT_FALSE(a.car.smoke[0]->emission().enabled);
  EXPECT_FALSE(a.car.smoke[1]->emission().enabled);
  EXPECT_TRUE(a.car.audio->raceIsStarted);
}

TEST_F(CarAudioTest, RandomFlamesRunOneSequence) {
  AudioCar a = audio_car(env.world(), "Player");
  step();
  a.car.audio->stopRandom = false;
  a.car.audio->Play_RandomFlame_Sound();
  EXPECT_TRUE(a.car.audio->isFlamePlaying);
  // Ten more calls over 0.2 s, made while the first sequence is still running, must not start
  // another one.
  for (int i = 0; i < 10; ++i) {
    a.car.audio->Play_RandomFlame_Sound();
    a.car.audio->stopRandom = false;
    step();
  }
  a.car.audio->stopRandom = true;
  // 60 frames are 1.2 s, long enough for a sequence in its longest wait to wake, see stopRandom
  // and clear its flag.
  env.frames(60, kDt);  // the longest wait is 1 s
  EXPECT_FALSE(a.car.audio->isFlamePlaying) << "a second sequence would still be waiting";
}

TEST(CarAudioScene, GarageSceneSwitchesTheAudioOff) {
  for (const std::string scene : {"Garage_Showroom", "Race_Track"}) {
    SCOPED_TRACE(scene);
    // A new runtime for each scene, so nothing carries over from the one before.
    testcar::CarRuntime env;
    Quenlar::EasyCarAudio* audio = nullptr;
    env.runtime().register_scene(scene, {[](std::string&) { return true; }, [&](engine::World& w) {
                                           testcar::build_ground(w);
                                           testcar::TestCarOptions o;
                                           o.configure = [](testcar::TestCar& t) {
                                             t.audio->engineSound = audio_test::tone(400.0f, 1.0f);
                                           };
                                           // Written through the captured reference while the
                                           // scene loads, so audio stays null until load_scene_now
                                           // has run this function.
                                           audio = testcar::build_test_car(w, o).audio;
                                         }});
    ASSERT_TRUE(env.runtime().load_scene_now(scene));
    env.frames(1, kDt);
    ASSERT_NE(audio, nullptr);
    // Compared with npos because the match in "Garage_Showroom" is at index 0, which would read as
    // false if used directly.
    const bool garage = scene.find("Garage") != std::string::npos;
    EXPECT_EQ(audio->enabled(), !garage);
    EXPECT_EQ(audio->engineSource->is_playing(), !garage);
  }
}

}  // namespace
