#include "effects/screen_space_reflection/ScreenSpaceReflection.h"

#include "GpuTestContext.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using effects::ScreenSpaceReflection;

class ScreenSpaceReflectionDeviceTest : public engine::render::test::GpuTest {};

// Without an injected count the component asks the live device.
TEST_F(ScreenSpaceReflectionDeviceTest, ReadsTheDrawBufferLimitOfTheCurrentDevice) {
  ScreenSpaceReflection::override_supported_render_target_count(std::nullopt);
  EXPECT_EQ(ScreenSpaceReflection::supported_render_target_count(), device().caps().max_draw_buffers);
  ScreenSpaceReflection ssr;
  ssr.state.set_value(ScreenSpaceReflection::State::Enabled);
  EXPECT_EQ(ssr.IsActive(), device().caps().max_draw_buffers > 2);
  // An injected count wins over the device.
  ScreenSpaceReflection::override_supported_render_target_count(2);
  EXPECT_FALSE(ssr.IsActive());
  ScreenSpaceReflection::override_supported_render_target_count(std::nullopt);
}

}  // namespace
