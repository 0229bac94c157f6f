// The synthesised game sounds, heard through the engine: each loads, plays a second through the
// loopback device, and is audible without clipping; loops join without a jump. With
// OFFROAD_AUDIO_DUMP=<dir> the rendered seconds are written there for listening.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// One test walks a table of sounds: each row gives the file stem under the content directory and
// the loop flag, length range and channel count to check. The stored samples are checked first,
// for level and for the seam of a loop, and then the clip is played and the rendered output
// measured. All rows share one loopback system, so each must stop its emitter and flush the device
// before the next begins.
struct Expect {
  const char* name;
  bool loop;
  float min_length, max_length;  // s
  int channels;
};

const Expect kSounds[] = {
    {"engine_low", true, 1.0f, 4.0f, 1},   {"engine_mid", true, 1.0f, 4.0f, 1},
    {"engine_high", true, 1.0f, 4.0f, 1},  {"gear_shift", false, 0.2f, 1.0f, 1},
    {"flame_pop", false, 0.2f, 1.0f, 1},   {"start_skid", false, 2.3f, 3.5f, 1},
    {"skid_loop", true, 1.0f, 4.0f, 1},    {"crash_soft", false, 0.2f, 1.0f, 1},
    {"crash_medium", false, 0.4f, 1.5f, 1}, {"crash_hard", false, 0.8f, 2.5f, 1},
    {"beep", false, 0.1f, 0.6f, 1},        {"beep_final", false, 0.3f, 1.2f, 1},
    {"nitro", true, 1.0f, 4.0f, 1},        {"rain", true, 2.0f, 8.0f, 2},
    {"thunder", false, 3.0f, 10.0f, 2},    {"click", false, 0.01f, 0.2f, 1},
    {"music", true, 12.0f, 20.0f, 2},
};

// An unset variable becomes an empty string, since building a std::string from null is undefined;
// the test turns empty into a fatal failure.
std::string content_dir() {
  const char* dir = std::getenv("OFFROAD_CONTENT");
  return dir ? std::string(dir) : std::string();
}

// Header numbers go out byte by byte, low byte first, on any host, but the samples are copied
// straight from memory, so the file is valid only where floats are little-endian.
void dump(const std::string& path, const std::vector<float>& stereo, int rate) {
  std::ofstream out(path, std::ios::binary);
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));
  };
  // One second at 48 kHz is 48000 * 2 floats, or 384000 bytes, which makes the RIFF size 384036.
  std::uint32_t data = std::uint32_t(stereo.size() * 4);
  out.write("RIFF", 4);
  put(36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  // WAV format tag 3 means IEEE float; the block size of 8 below is two 4-byte channels.
  put(3, 2);
  put(2, 2);
  put(std::uint32_t(rate), 4);
  put(std::uint32_t(rate * 8), 4);
  put(8, 2);
  put(32, 2);
  out.write("data", 4);
  put(data, 4);
  out.write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(data));
}

TEST(GeneratedSounds, EachPlaysAudiblyThroughLoopback) {
  const std::string dir = content_dir();
  ASSERT_FALSE(dir.empty()) << "OFFROAD_CONTENT is not set";
  const char* dump_dir = std::getenv("OFFROAD_AUDIO_DUMP");
  constexpr int kRate = 48000;
  engine::AudioSystem system(engine::AudioDevice::open_loopback(kRate));
  for (const Expect& e : kSounds) {
    SCOPED_TRACE(e.name);
    std::shared_ptr<engine::AudioClip> clip;
    // Fatal on a throw, because clip would stay null and is dereferenced below.
    ASSERT_NO_THROW(clip = engine::AudioClip::load_wav(dir + "/sounds/" + e.name + ".wav"));
    EXPECT_EQ(clip->name(), e.name);
    EXPECT_EQ(clip->frequency(), kRate);
    EXPECT_EQ(clip->channels(), e.channels);
    EXPECT_GE(clip->length(), e.min_length);
    EXPECT_LE(clip->length(), e.max_length);

    const auto& s = clip->samples();
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.99f) << "clips";
    EXPECT_GT(peak, 0.3f) << "too quiet";
    if (e.loop) {
      // The jump from the last frame to the first must look like any other step of the sound.
      for (int c = 0; c < e.channels; ++c) {
        std::vector<float> steps;
        // Starts at the second frame so the index back to the previous one stays in range; in
        // stereo, i = 2 and c = 1 compare s[3] with s[1].
        for (size_t i = size_t(e.channels); i < s.size(); i += size_t(e.channels))
          steps.push_back(std::abs(s[i + size_t(c)] - s[i + size_t(c) - size_t(e.channels)]));
        std::sort(steps.begin(), steps.end());
        float seam = std::abs(s[size_t(c)] - s[s.size() - size_t(e.channels) + size_t(c)]);
        // The limit is the 99th percentile step rather than the largest, so one sharp transient
        // cannot excuse a bad seam. With 47999 steps it is the sorted entry 47519.
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]) << "channel " << c;
      }
    }

    // Declared after clip, so it is destroyed first; it is handed only a raw pointer.
    engine::AudioEmitter source(&system);
    source.set_clip(clip.get());
    source.set_loop(e.loop);
    source.play();
    system.sync(0.0);
    auto out = system.device().render(kRate);
    // The RMS covers the whole second, so silence after a short sound lowers it: 0.1 s at 0.1
    // gives about 0.032 per channel.
    EXPECT_GT(audio_test::rms(out, 0) + audio_test::rms(out, 1), 0.01f);
    EXPECT_LT(audio_test::peak(out), 1.0f);
    if (dump_dir) dump(std::string(dump_dir) + "/" + e.name + ".rendered.wav", out, kRate);
    // Stopping, syncing and discarding 10 ms of output keeps this sound out of the next row's
    // measurements.
    source.stop();
    system.sync(0.0);
    system.device().render(480);
  }
}

}  // namespace
