/*
 * These tests use AudioEmitter and AudioSystem directly, without a world or components. Calls on
 * an emitter change its own state at once, but the mixer hears of them only at the next sync(), so
 * most tests change something, run a frame, and then measure the rendered samples. The Loopback
 * fixture ties the clock given to sync() to the number of samples rendered, which makes the timing
 * repeatable. The later tests cover identical output from identical input, a system with no
 * device, and an emitter that outlives its system.
 */
#include "engine/audio/AudioEmitter.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using audio_test::frequency;
using audio_test::peak;
using audio_test::rms;
using audio_test::tone;
using engine::AudioDevice;
using engine::AudioEmitter;
using engine::AudioSystem;

constexpr int kRate = 48000;

// A loopback system whose frame clock is the rendered sample count, as a game frame would be.
class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    system = std::make_unique<AudioSystem>(AudioDevice::open_loopback(kRate));
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with the wrong
    // kind of device.
    ASSERT_EQ(system->device().kind(), AudioDevice::Kind::Loopback);
    system->sync(0.0);
  }
  // Sends the frame's state, then mixes `seconds` of output.
  std::vector<float> frame(double seconds) {
    system->sync(now);
    int frames = int(seconds * kRate + 0.5);
    now += double(frames) / kRate;
    return system->device().render(frames);
  }
  std::unique_ptr<AudioSystem> system;
  double now = 0.0;
};

TEST_F(Loopback, LoopingToneFrequencyFollowsPitch) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  source.play();
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    source.set_pitch(pitch);
    frame(0.05);  // let the resampler settle on the new rate
    auto out = frame(0.5);
    // Pitch scales the playback rate, so the 500 Hz tone must measure 500, 1000 and 250 Hz.
    EXPECT_NEAR(frequency(out, kRate), 500.0f * pitch, 1.0f);
    EXPECT_GT(rms(out, 0), 0.2f);
    EXPECT_TRUE(source.is_playing());
  }
}

TEST_F(Loopback, VolumeAndPitchReadBackExactlyAndTinyPitchStillPlays) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  // Out-of-range values are stored as given; any limiting is left to the point where they are sent
  // on, so game code reads back what it wrote.
  for (float v : {0.7f, 0.0f, 1.3f, -0.25f}) {
    source.set_volume(v);
    EXPECT_EQ(source.volume(), v);
  }
  for (float p : {0.43f, 1.2f * 0.95f, 0.0f, -1.0f}) {
    source.set_pitch(p);
    EXPECT_EQ(source.pitch(), p);
  }
  source.set_volume(1.0f);
  source.set_pitch(std::numeric_limits<float>::quiet_NaN());
  source.play();
  frame(0.05);
  // NaN never equals itself, so this cannot be an EXPECT_EQ.
  EXPECT_TRUE(std::isnan(source.pitch()));
  source.set_pitch(-1.0f);  // raised to the minimum at the AL boundary: very slow, not an error
  frame(0.05);
  EXPECT_TRUE(source.is_playing());
  EXPECT_EQ(source.pitch(), -1.0f);
}

TEST_F(Loopback, OneShotKeepsSourcePlayingUntilItEnds) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  auto shot = tone(300.0f, 0.2f);
  source.play_one_shot(shot, 0.5f);
  EXPECT_TRUE(source.is_playing());  // visible before any sync
  EXPECT_GT(rms(frame(0.15), 0), 0.05f);
  frame(0.0);
  EXPECT_TRUE(source.is_playing());
  // This brings the total to 0.25 s, past the 0.2 s shot; the empty frame after it lets the
  // emitter see that the voice has ended.
  frame(0.1);
  frame(0.0);
  EXPECT_FALSE(source.is_playing());
  EXPECT_EQ(peak(frame(0.05)), 0.0f);

  // A one-shot holds the source while the main clip has already ended.
  source.play();
  source.play_one_shot(shot);
  // At 0.12 s the 0.1 s main clip is over and the 0.2 s shot is not; another 0.1 s ends both.
  frame(0.12);
  frame(0.0);
  EXPECT_TRUE(source.is_playing());
  frame(0.1);
  frame(0.0);
  EXPECT_FALSE(source.is_playing());
}

TEST_F(Loopback, OneShotsOverlapInABoundedPool) {
  AudioEmitter source(system.get());
  auto shot = tone(400.0f, 1.0f, kRate, 0.1f);
  source.play_one_shot(shot);
  auto single = frame(0.05);
  // With the shot already sounding, this asks for three voices more than the pool holds. Each
  // lasts 1 s, so none can finish and free its place before the count is taken.
  for (int i = 0; i < AudioEmitter::kOneShotVoices + 2; ++i) source.play_one_shot(shot);
  frame(0.01);
  EXPECT_EQ(system->sources_in_use(), AudioEmitter::kOneShotVoices);
  source.stop();
  frame(0.0);
  EXPECT_EQ(system->sources_in_use(), 0);
  EXPECT_GT(rms(single, 0), 0.0f);
}

TEST_F(Loopback, StopSilencesMainVoiceAndOneShots) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  source.play();
  source.play_one_shot(tone(300.0f, 2.0f));
  EXPECT_GT(rms(frame(0.1), 0), 0.2f);
  source.stop();
  EXPECT_FALSE(source.is_playing());
  auto out = frame(0.1);
  // OpenAL fades a stopped voice out over a few samples rather than cutting it.
  EXPECT_EQ(peak(std::vector<float>(out.begin() + 2 * 256, out.end())), 0.0f);
}

TEST_F(Loopback, ListenerVolumeZeroSilencesAndPersists) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  source.play();
  system->set_volume(0.0f);
  EXPECT_EQ(system->volume(), 0.0f);
  // The change of volume may be smoothed by the mixer, so this part is thrown away before checking
  // for exact zero.
  frame(0.05);
  EXPECT_EQ(peak(frame(0.1)), 0.0f);
  EXPECT_TRUE(source.is_playing());  // muted, not stopped
  system->set_volume(1.0f);
  frame(0.05);
  EXPECT_GT(rms(frame(0.1), 0), 0.2f);
}

TEST_F(Loopback, PlayAndStopWithinAFrameNeverSounds) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  source.play();
  source.stop();
  EXPECT_FALSE(source.is_playing());
  EXPECT_EQ(peak(frame(0.1)), 0.0f);
  // Both calls fall between two syncs, so the mixer sees only the final stopped state and no
  // source is taken.
  EXPECT_EQ(system->sources_in_use(), 0);
}

TEST_F(Loopback, StopThenPlayWithinAFrameContinuesASoundingLoop) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 1.0f));
  source.set_loop(true);
  source.play();
  frame(0.3);
  // Syncs after the render so that time() includes the 0.3 s just played.
  frame(0.0);
  float before = source.time();
  EXPECT_NEAR(before, 0.3f, 0.01f);
  source.stop();
  // A repeated stop must change nothing: the play that follows still continues the loop.
  source.stop();
  source.play();
  EXPECT_TRUE(source.is_playing());
  frame(0.0);
  EXPECT_NEAR(source.time(), before, 0.01f);  // no restart
  source.play();  // a plain play restarts
  frame(0.0);
  EXPECT_NEAR(source.time(), 0.0f, 0.01f);
}

TEST_F(Loopback, SpatialBlendPansAndAttenuates) {
  AudioEmitter source(system.get());
  source.set_clip(tone(500.0f, 0.1f));
  source.set_loop(true);
  source.set_position({3.0f, 0.0f, 0.0f});  // to the listener's right
  source.play();
  struct Case {
    float blend;
    float min_ratio, max_ratio;  // right RMS / left RMS
  } cases[] = {{0.0f, 0.99f, 1.01f}, {0.5f, 1.2f, 4.0f}, {1.0f, 4.0f, 1e9f}};
  float previous = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    source.set_spatial_blend(c.blend);
    source.set_min_distance(10.0f);  // inside min distance: panned but not attenuated
    frame(0.05);
    auto out = frame(0.2);
    // The floor avoids dividing by zero when the left channel is silent.
    float ratio = rms(out, 1) / std::max(rms(out, 0), 1e-9f);
    EXPECT_GE(ratio, c.min_ratio);
    EXPECT_LE(ratio, c.max_ratio);
    // More blend must mean more panning, so each ratio has to beat the one before it.
    EXPECT_GT(ratio, previous);
    previous = ratio;
  }

  // Listener turned to face +x: the source is straight ahead, centred.
  system->set_listener({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  frame(0.05);
  auto ahead = frame(0.2);
  EXPECT_NEAR(rms(ahead, 1) / rms(ahead, 0), 1.0f, 0.01f);

  // Distance: 1 / d beyond the min distance, flat beyond max distance; blended.
  source.set_min_distance(1.0f);
  source.set_max_distance(20.0f);
  source.set_volume(0.8f);
  source.set_position({10.0f, 0.0f, 0.0f});
  // At 10 m with a minimum of 1 m the attenuation is 1/10, and 0.8 x 0.1 = 0.08. At 40 m the
  // distance is held at the 20 m maximum, so 0.8 / 20 = 0.04.
  EXPECT_FLOAT_EQ(source.effective_gain(), 0.08f);
  source.set_position({40.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(source.effective_gain(), 0.04f);
  source.set_spatial_blend(0.5f);
  // Half the blend mixes the unattenuated gain 1 equally with the attenuated 0.05, which gives
  // 0.525, or 0.42 after volume.
  EXPECT_FLOAT_EQ(source.effective_gain(), 0.8f * (0.5f + 0.5f * 0.05f));
  source.set_spatial_blend(1.0f);
  source.set_position({10.0f, 0.0f, 0.0f});
  frame(0.05);
  // Both positions lie in the same direction, so panning cancels out in far / near and one channel
  // is enough to measure the 1/10 falloff.
  float far = rms(frame(0.2), 0);
  source.set_position({1.0f, 0.0f, 0.0f});
  frame(0.05);
  float near = rms(frame(0.2), 0);
  EXPECT_NEAR(far / near, 0.1f, 0.005f);
}

TEST_F(Loopback, ClipDestroyedWhilePlayingReadsAsNoneAndFinishes) {
  AudioEmitter source(system.get());
  auto clip = audio_test::make_tone(500.0f, 0.2f);
  source.set_clip(clip.get());
  source.play();
  frame(0.05);
  // The emitter does not keep the clip alive: clip() turns null at once, but the sound already
  // started plays out its 0.2 s.
  clip.reset();
  EXPECT_EQ(source.clip(), nullptr);
  EXPECT_TRUE(source.is_playing());
  EXPECT_GT(rms(frame(0.1), 0), 0.1f);
  frame(0.1);
  frame(0.0);
  EXPECT_FALSE(source.is_playing());
  source.play();  // no clip any more: nothing starts
  EXPECT_FALSE(source.is_playing());
}

TEST(AudioLoopback, SameScriptRendersBitIdentically) {
  // Builds its own system and emitters on every call, so no mixer state passes from one run to the
  // next and the outputs can be compared bit for bit.
  auto script = [] {
    AudioSystem system(AudioDevice::open_loopback(kRate));
    AudioEmitter a(&system), b(&system);
    a.set_clip(tone(220.0f, 0.5f));
    a.set_loop(true);
    a.set_pitch(1.3f);
    a.play();
    b.set_spatial_blend(1.0f);
    b.set_position({-2.0f, 0.0f, 4.0f});
    b.play_one_shot(tone(660.0f, 0.2f));
    system.sync(0.0);
    auto out = system.device().render(4800);
    a.set_pitch(0.7f);
    system.sync(0.1);
    auto more = system.device().render(4800);
    out.insert(out.end(), more.begin(), more.end());
    return out;
  };
  auto first = script();
  EXPECT_EQ(first, script());
  EXPECT_GT(rms(first, 0), 0.1f);
}

TEST(AudioNone, SourcesKeepTheirTimelineWithoutAL) {
  AudioSystem system(AudioDevice::none());
  EXPECT_FALSE(system.device().has_al());
  // Even without a device, render returns silence of the full size: 100 stereo frames, so 200
  // samples.
  EXPECT_EQ(system.device().render(100), std::vector<float>(200, 0.0f));

  AudioEmitter once(&system), looped(&system), shots(&system);
  once.set_clip(tone(500.0f, 0.5f));
  once.set_pitch(2.0f);  // half a second of clip at double speed lasts 0.25 s
  looped.set_clip(tone(500.0f, 0.5f));
  looped.set_loop(true);
  once.play();
  looped.play();
  shots.play_one_shot(tone(500.0f, 0.3f));
  EXPECT_TRUE(once.is_playing());
  system.sync(10.0);  // the first sync sets the clock's origin
  system.sync(10.2);
  EXPECT_TRUE(once.is_playing());
  EXPECT_TRUE(shots.is_playing());
  // 0.2 s of clock at double speed is 0.4 s into the clip, so time() counts clip seconds, not
  // elapsed ones.
  EXPECT_NEAR(once.time(), 0.4f, 1e-5f);
  system.sync(10.26);
  EXPECT_FALSE(once.is_playing());
  system.sync(10.31);
  EXPECT_FALSE(shots.is_playing());
  system.sync(13.0);
  EXPECT_TRUE(looped.is_playing());
  EXPECT_NEAR(looped.time(), 0.0f, 1e-5f);  // 3 s of a 0.5 s loop
  looped.stop();
  EXPECT_FALSE(looped.is_playing());
  once.set_clip(nullptr);
  once.play();  // no clip: nothing starts
  EXPECT_FALSE(once.is_playing());
}

TEST(AudioNone, EmittersOutliveTheirSystem) {
  // Declared outside the block, so the system is destroyed first while this emitter is still
  // attached and playing.
  AudioEmitter source;
  {
    AudioSystem system(AudioDevice::open_loopback(kRate));
    source.attach(&system);
    source.set_clip(tone(500.0f, 0.1f));
    source.set_loop(true);
    source.play();
    system.sync(0.0);
    system.device().render(480);
  }
  // The system's end clears the emitter's pointer to it but not its playing state, and stop() must
  // still work with no system.
  EXPECT_EQ(source.system(), nullptr);
  EXPECT_TRUE(source.is_playing());
  source.stop();
}

}  // namespace
