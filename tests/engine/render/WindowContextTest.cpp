// The SDL window context: a GL 4.5 core context whose back buffer the device clears and reads,
// with vsync as a wish, resizing and the fullscreen toggle. Runs on SDL's offscreen driver (set by
// the test's environment), so no display server is needed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/GpuDevice.h"
#include "engine/render/SdlWindowContext.h"

namespace engine::render {
namespace {

TEST(SdlWindowContext, ClearsAndReadsTheBackBuffer) {
  WindowOptions o;
  o.width = 96;
  o.height = 64;
  std::string error;
  auto window = SdlWindowContext::create(o, &error);
  if (!window) {
    if (std::getenv("CI")) FAIL() << "no window in CI: " << error;
    GTEST_SKIP() << "no window: " << error;
  }
  EXPECT_FALSE(window->is_headless());
  EXPECT_TRUE(window->has_default_framebuffer());
  EXPECT_EQ(window->drawable_size(), glm::ivec2(96, 64));
  auto device = GpuDevice::create(&error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_GE(device->caps().gl_version, 45);
  device->set_default_framebuffer_size(96, 64);
  device->bind_framebuffer({});
  device->clear(ClearColor, {0.0f, 1.0f, 0.0f, 1.0f});
  auto px = device->read_pixels({10, 10, 1, 1}, PixelFormat::RGBA8);
  ASSERT_EQ(px.size(), 4u);
  EXPECT_EQ(px[1], 255);
  window->swap_buffers();
  window->set_vsync(true);  // may be refused; must not fail the run
  window->set_size(128, 80);
  const bool full = window->set_fullscreen(true);
  EXPECT_EQ(window->fullscreen(), full) << "the flag follows what the driver accepted";
  window->set_fullscreen(false);
  EXPECT_FALSE(window->fullscreen());
  device.reset();
}

}  // namespace
}  // namespace engine::render
