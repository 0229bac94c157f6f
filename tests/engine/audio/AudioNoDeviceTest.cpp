// Runs with an OpenAL backend list that matches nothing, as on a machine with no sound card.

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestUtil.h"

#include <gtest/gtest.h>

namespace {

using engine::AudioDevice;

TEST(AudioNoDevice, DefaultDeviceFallsBackToSilenceAndSaysSoOnce) {
  engine::log::Capture capture;
  auto first = AudioDevice::open_default();
  auto second = AudioDevice::open_default();
  EXPECT_EQ(first->kind(), AudioDevice::Kind::None);
  EXPECT_EQ(second->kind(), AudioDevice::Kind::None);
  int warnings = 0;
  for (const auto& line : capture.lines())
    if (line.level == engine::LogLevel::Warning && line.text.find("runs silent") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // The game goes on: sources play by the clock.
  engine::AudioSystem system(std::move(first));
  engine::AudioEmitter source(&system);
  source.set_clip(audio_test::tone(500.0f, 0.5f));
  source.play();
  system.sync(0.0);
  system.sync(0.4);
  EXPECT_TRUE(source.is_playing());
  system.sync(0.6);
  EXPECT_FALSE(source.is_playing());
}

}  // namespace
