// The SDL window context: a GL 4.5 core context whose back buffer the device clears and reads,
// with vsync as a wish, resizing and the fullscreen toggle. Runs on SDL's offscreen driver (set by
// the test's environment), so no display server is needed.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/RenderSystem.h"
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

// Opening the display for a run: headless when asked, a window where a video driver exists; either
// way a render system that draws a camera's clear colour to the output.
TEST(RenderDisplay, OpensHeadlessOrWindowedAndRenders) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    Runtime rt;
    RenderDisplayOptions o;
    o.headless = headless;
    o.width = 48;
    o.height = 32;
    RenderDisplayResult r = open_render_display(rt, o);
    if (!r.system) {
      if (std::getenv("CI")) FAIL() << r.message;
      GTEST_SKIP() << r.message;
    }
    EXPECT_EQ(r.windowed, !headless);
    EXPECT_EQ(r.system->window() != nullptr, !headless);
    EXPECT_EQ(rt.app().platform(), headless ? Platform::Headless : Platform::Desktop);
    Object* o2 = rt.world().create_object("Camera");
    Camera* cam = o2->add_component<Camera>();
    cam->clear_flags = CameraClearFlags::SolidColor;
    cam->background_color = {1, 0, 0, 1};
    rt.frame(1.0f / 60.0f);
    auto px = r.system->read_output();
    ASSERT_EQ(px.size(), 48u * 32u * 4u);
    EXPECT_GT(px[0], 200) << "red, through the HDR tonemapper";
    EXPECT_EQ(px[1], 0);
    r.system->present();
  }
}

}  // namespace
}  // namespace engine::render
