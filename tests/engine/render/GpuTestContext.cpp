/*
 * Creates one context and device on first use, keeps them for later suites, and gives each test a
 * clean starting state with its own log capture and texture list. Set-up resets what the previous
 * test may have left behind; tear-down checks the log, then frees the targets.
 */
#include "GpuTestContext.h"

#include <cstdlib>
#include <cstring>

#include "engine/render/ShaderGlobals.h"

namespace engine::render::test {

// Statics are destroyed in reverse order of definition, so the device goes before the context it
// needs.
std::unique_ptr<GpuContext> GpuTest::context_;
std::unique_ptr<GpuDevice> GpuTest::device_;
std::string GpuTest::error_;

void GpuTest::SetUpTestSuite() {
  // Runs once per suite: an existing device is reused, and a recorded error stops further
  // attempts.
  if (device_ || !error_.empty()) return;
  context_ = create_headless_context({}, &error_);
  if (!context_) return;
  device_ = GpuDevice::create(&error_);
  if (!device_) context_.reset();
}

void GpuTest::SetUp() {
  if (!device_) {
    if (std::getenv("CI")) FAIL() << "no GL context in CI: " << error_;
    GTEST_SKIP() << "no GL context: " << error_;
  }
  ShaderGlobals::clear();
  capture_ = std::make_unique<log::Capture>();
  device_->bind_framebuffer({});
  device_->set_render_state(RenderState{});
}

void GpuTest::TearDown() {
  // Tear-down also runs after a skipped or failed SetUp, when there is no device.
  if (!device_) return;
  if (capture_) {
    for (const LogLine& l : capture_->lines()) {
      // rfind with position 0 matches only at the start, so "GL: " later in a line does not count.
      EXPECT_NE(l.text.rfind("GL: ", 0), 0u) << "driver message: " << l.text;
    }
  }
  capture_.reset();
  for (TextureHandle t : owned_) device_->release(t);
  owned_.clear();
  ShaderGlobals::clear();
}

GpuTest::Target GpuTest::make_target(TextureFormat color, int width, int height) {
  Target t;
  t.width = width;
  t.height = height;
  TextureDesc d;
  d.format = color;
  d.width = width;
  d.height = height;
  d.name = "test colour";
  t.color = device_->create_texture(d);
  d.format = TextureFormat::Depth24Stencil8;
  d.name = "test depth";
  t.depth = device_->create_texture(d);
  // The fixture releases both textures in TearDown, so callers need not.
  owned_.push_back(t.color);
  owned_.push_back(t.depth);
  bind(t);
  device_->clear(ClearColor | ClearDepth, {0, 0, 0, 1}, 1.0f);
  return t;
}

void GpuTest::bind(const Target& t) {
  FramebufferDesc fb;
  fb.colors[0].texture = t.color;
  fb.depth.texture = t.depth;
  EXPECT_TRUE(device_->bind_render_targets(fb));
}

glm::u8vec4 GpuTest::pixel(int x, int y) {
  auto px = device_->read_pixels({x, y, 1, 1}, PixelFormat::RGBA8);
  if (px.size() != 4) return {0, 0, 0, 0};
  return {px[0], px[1], px[2], px[3]};
}

glm::vec4 GpuTest::pixel_float(int x, int y) {
  auto px = device_->read_pixels({x, y, 1, 1}, PixelFormat::RGBAFloat);
  if (px.size() != 16) return {0, 0, 0, 0};
  glm::vec4 v;
  std::memcpy(&v, px.data(), 16);
  return v;
}

}  // namespace engine::render::test
