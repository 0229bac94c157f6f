/*
 * These tests run the audio components inside a Runtime, with a loopback device that returns the
 * mixed sound as samples in place of playing it. A test builds objects in the world, changes
 * component fields, and calls step() or settle(); each step runs an engine frame, which carries
 * the fields and object positions to the emitters and listener, and then renders the same length
 * of sound. What was heard is judged by level per channel, 0 for left and 1 for right. The clip
 * loader is tested through the runtime's assets, and the last test uses no device at all.
 */
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "tests/engine/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace engine;
using audio_test::peak;
using audio_test::rms;
using audio_test::tone;

constexpr int kRate = 48000;

// A runtime with audio on a loopback device; each step runs one engine frame and then mixes
// that frame's worth of sound.
class AudioScene : public ::testing::Test {
 protected:
  void SetUp() override {
    register_audio_components();
    rt = std::make_unique<Runtime>();
    audio = install_audio(*rt, AudioDevice::open_loopback(kRate));
    // The volume is static and outlives any one Runtime, so a test that left it changed would
    // affect the next one without this reset.
    AudioListener::set_volume(1.0f);
  }
  std::vector<float> step(float seconds = 0.05f) {
    rt->frame(seconds);
    // Adding 0.5 rounds to the nearest frame count instead of truncating; 0.05 s gives 2400
    // frames.
    return audio->system().device().render(int(seconds * kRate + 0.5f));
  }
  // Mixes `seconds` over several frames and returns only the last frame, so the mixer has settled.
  std::vector<float> settle(float seconds = 0.1f) {
    std::vector<float> out;
    // The default 0.1 s makes two steps, of which the second is returned. A length of zero or less
    // runs none and returns an empty buffer.
    for (float t = 0.0f; t < seconds; t += 0.05f) out = step(0.05f);
    return out;
  }
  // The fields are set only after the component has been added, so a test that relies on
  // play_on_awake builds its objects between begin_load and end_load, or on an inactive object.
  AudioSource* source_on(Object* o, AudioClip* clip, bool loop, bool play_on_awake) {
    auto* s = o->add_component<AudioSource>();
    s->set_clip(clip);
    s->set_loop(loop);
    s->set_play_on_awake(play_on_awake);
    return s;
  }
  std::unique_ptr<Runtime> rt;
  AudioSubsystem* audio = nullptr;
};

TEST_F(AudioScene, PlayOnAwakeActsAtFirstEnableOnly) {
  World& w = rt->world();
  AudioClip* clip = tone(500.0f, 0.1f);
  w.begin_load();
  Object* a = w.create_object("engine");
  AudioSource* on = source_on(a, clip, true, true);
  Object* b = w.create_object("collision");
  AudioSource* off = source_on(b, clip, false, false);
  Object* c = w.create_object("later");
  // Inactive through the whole load, so this source's first enable comes only when the object is
  // activated below.
  c->set_active(false);
  AudioSource* later = source_on(c, clip, true, true);
  w.end_load();

  EXPECT_TRUE(on->is_playing());
  EXPECT_FALSE(off->is_playing());
  EXPECT_FALSE(later->is_playing());
  EXPECT_GT(rms(settle(), 0), 0.1f);

  c->set_active(true);  // first enable, later in the game
  EXPECT_TRUE(later->is_playing());

  on->set_enabled(false);  // disabling stops it...
  EXPECT_FALSE(on->is_playing());
  on->set_enabled(true);  // ...and enabling again does not replay it
  EXPECT_FALSE(on->is_playing());
  later->stop();
  // By now each of the three sources is stopped or was never started, so the settled output must
  // be exactly zero.
  EXPECT_EQ(peak(settle()), 0.0f);
}

TEST_F(AudioScene, FieldsReadBackExactlyAndReachTheEmitterAtFrameEnd) {
  World& w = rt->world();
  Object* o = w.create_object("car");
  AudioSource* s = source_on(o, tone(500.0f, 0.1f), true, false);
  s->play();
  // The per-frame smoothing the game does: read, move toward a target, write.
  for (int i = 0; i < 10; ++i) s->set_pitch(s->pitch() + (1.2f - s->pitch()) * 0.25f);
  float written = s->pitch();
  EXPECT_EQ(s->pitch(), written);
  s->set_volume(0.3f);
  // The emitter's values are compared only after a frame has run, since that is when the fields
  // reach it.
  step();
  EXPECT_EQ(s->emitter().pitch(), written);
  EXPECT_EQ(s->emitter().volume(), 0.3f);
  EXPECT_EQ(s->volume(), 0.3f);

  const TypeInfo* info = TypeRegistry::instance().find("AudioSource");
  ASSERT_NE(info, nullptr);
  // Fields are looked up by these strings, so renaming one in the registration breaks the lookup.
  for (const char* f : {"clip", "loop", "play_on_awake", "volume", "pitch", "spatial_blend", "min_distance",
                        "max_distance"})
    EXPECT_NE(info->field(f), nullptr) << f;
  EXPECT_NE(TypeRegistry::instance().find("AudioListener"), nullptr);
}

TEST_F(AudioScene, PositionFollowsTheObjectAndTheListenerFollowsTheCamera) {
  World& w = rt->world();
  Object* cam = w.create_object("camera");
  cam->add_component<AudioListener>();
  Object* car = w.create_object("car");
  AudioSource* s = source_on(car, tone(500.0f, 0.1f), true, false);
  s->set_spatial_blend(1.0f);
  // The car stays 4 m away, inside the minimum distance, so only panning can cause the difference
  // between the channels.
  s->set_min_distance(10.0f);
  s->play();

  car->transform().set_position({4.0f, 0.0f, 0.0f});
  auto right = settle();
  EXPECT_GT(rms(right, 1), 4.0f * rms(right, 0));
  car->transform().set_position({-4.0f, 0.0f, 0.0f});
  auto left = settle();
  EXPECT_GT(rms(left, 0), 4.0f * rms(left, 1));

  cam->transform().set_euler_angles({0.0f, 180.0f, 0.0f});  // turn round: the car is now on the right
  auto turned = settle();
  EXPECT_GT(rms(turned, 1), 4.0f * rms(turned, 0));

  // Distance attenuates: 40 m away with full volume inside 10 m hears a quarter.
  car->transform().set_position({0.0f, 0.0f, -40.0f});
  step();
  EXPECT_FLOAT_EQ(s->emitter().effective_gain(), 0.25f);
}

TEST_F(AudioScene, MostRecentlyEnabledListenerHears) {
  World& w = rt->world();
  Object* a = w.create_object("camera a");
  a->transform().set_position({100.0f, 0.0f, 0.0f});
  AudioListener* la = a->add_component<AudioListener>();
  Object* b = w.create_object("camera b");
  b->transform().set_position({-100.0f, 0.0f, 0.0f});
  AudioListener* lb = b->add_component<AudioListener>();
  EXPECT_EQ(AudioListener::active(), lb);
  step();
  // The listener's pose reaches the audio system during a frame, hence the step before each
  // position check.
  EXPECT_EQ(audio->system().listener_position().x, -100.0f);
  lb->set_enabled(false);
  EXPECT_EQ(AudioListener::active(), la);
  step();
  EXPECT_EQ(audio->system().listener_position().x, 100.0f);
  la->set_enabled(false);
  // With no listener enabled the position must stay at 100 and not fall back to the origin.
  step();  // no listener: the last pose stays
  EXPECT_EQ(audio->system().listener_position().x, 100.0f);
  EXPECT_EQ(AudioListener::active(), nullptr);
}

TEST_F(AudioScene, ListenerVolumePersistsAcrossSceneLoads) {
  AudioClip* clip = tone(500.0f, 0.1f);
  // Neither play() nor set_play_on_awake() is called, so the sound expected after loading depends
  // on sources playing on awake by default.
  auto build = [clip](World& w) {
    Object* o = w.create_object("music");
    auto* s = o->add_component<AudioSource>();
    s->set_clip(clip);
    s->set_loop(true);
  };
  rt->register_scene("Race", {[](std::string&) { return true; }, build});
  rt->register_scene("Garage", {[](std::string&) { return true; }, build});
  ASSERT_TRUE(rt->load_scene_now("Race"));
  EXPECT_GT(rms(settle(), 0), 0.1f);

  AudioListener::set_volume(0.0f);  // the pause menu's exit
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  ASSERT_TRUE(rt->load_scene_now("Garage"));
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(peak(settle()), 0.0f);
  AudioListener::set_volume(1.0f);  // the next scene's start
  // The Garage loop kept running while muted, so raising the volume is enough to hear it again
  // without another play().
  EXPECT_GT(rms(settle(), 0), 0.1f);
}

TEST_F(AudioScene, DestroyingOrCopyingSources) {
  World& w = rt->world();
  Object* o = w.create_object("crack");
  AudioSource* s = source_on(o, tone(500.0f, 0.1f), true, false);
  s->set_volume(0.5f);
  s->play();
  EXPECT_GT(rms(settle(), 0), 0.05f);

  // A copy carries the settings, plays on awake if so authored, and plays on its own.
  s->set_play_on_awake(true);
  Object* copy = w.instantiate(*o);
  AudioSource* cs = copy->get_component<AudioSource>();
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(cs->volume(), 0.5f);
  EXPECT_EQ(cs->clip(), s->clip());
  // Checked before any frame runs: the copy starts playing as part of instantiate.
  EXPECT_TRUE(cs->is_playing());

  destroy(o);
  destroy(copy);
  EXPECT_EQ(peak(settle()), 0.0f);
  // Silence alone would not show that the mixer's sources were given back, so the count is checked
  // too.
  EXPECT_EQ(audio->system().sources_in_use(), 0);
}

TEST_F(AudioScene, OneShotOnASourceBlocksASecondCollisionSound) {
  // The collision logic: play once unless the source still plays.
  World& w = rt->world();
  Object* o = w.create_object("collision");
  // No clip is set, because play_one_shot brings its own.
  AudioSource* s = source_on(o, nullptr, false, false);
  AudioClip* crash = tone(300.0f, 0.3f);
  int plays = 0;
  // The clip fills 6 of these 0.05 s frames. If its end is seen at once, plays start at frames 0,
  // 6, 12 and 18; if seen a frame late, at 0, 7 and 14. Hence three or four.
  for (int frame = 0; frame < 20; ++frame) {
    if (!s->is_playing()) {
      s->play_one_shot(crash);
      ++plays;
    }
    step(0.05f);
  }
  // 1 s of frames, 0.3 s clip: it sounds, ends, then sounds again; never two at once.
  EXPECT_GE(plays, 3);
  EXPECT_LE(plays, 4);
}

TEST_F(AudioScene, ClipLoaderFindsWavsByNameAndReportsBadOnes) {
  auto dir = std::filesystem::temp_directory_path() / ("clip_loader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // 4 frames of 16-bit mono silence.
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::ofstream(dir / "beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
    std::ofstream(dir / "broken.wav", std::ios::binary) << "not a wav";
  }
  install_clip_loader(rt->assets(), dir.string());
  AudioClip* beep = rt->assets().find<AudioClip>("beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->name(), "beep");
  EXPECT_EQ(beep->frames(), 4);
  EXPECT_EQ(rt->assets().find<AudioClip>("beep"), beep);  // loaded once, shared

  // A failed lookup returns null and logs the reason instead of throwing, so the log text is the
  // only way to tell the three failures apart.
  log::Capture capture;
  EXPECT_EQ(rt->assets().find<AudioClip>("broken"), nullptr);
  EXPECT_TRUE(capture.contains((dir / "broken.wav").string()));
  EXPECT_EQ(rt->assets().find<AudioClip>("missing"), nullptr);
  EXPECT_TRUE(capture.contains("missing.wav"));
  // Names with path parts are refused with a message of their own, which keeps lookups inside the
  // clip directory.
  EXPECT_EQ(rt->assets().find<AudioClip>("../beep"), nullptr);
  EXPECT_TRUE(capture.contains("not a plain file name"));
  std::filesystem::remove_all(dir);
}

TEST(AudioWithoutDevice, SourcesRunOnTheFrameClock) {
  register_audio_components();
  Runtime rt;
  install_audio(rt, AudioDevice::none());
  Object* o = rt.world().create_object("beep");
  AudioSource* s = o->add_component<AudioSource>();
  s->set_clip(tone(880.0f, 0.25f));
  s->play();
  rt.frame(0.1f);
  rt.frame(0.1f);
  EXPECT_TRUE(s->is_playing());
  // The 0.25 s clip has had at most 0.2 s so far. Two more frames at time scale 0 take it past its
  // end only if the clock ignores the scale.
  rt.time().set_time_scale(0.0f);  // paused: sound runs on real time
  rt.frame(0.1f);
  rt.frame(0.1f);
  EXPECT_FALSE(s->is_playing());
}

}  // namespace
