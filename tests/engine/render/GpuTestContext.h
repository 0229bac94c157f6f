#pragma once
// A headless GL context and device shared by the GPU tests of one binary. A test that cannot get
// a context fails when the CI environment variable is set and is skipped otherwise.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/type_precision.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/render/GpuDevice.h"

namespace engine::render::test {

class GpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  static GpuDevice& device() { return *device_; }
  static GpuContext& context() { return *context_; }

  // A 64x64 RGBA8 colour target with a Depth24Stencil8 depth target, bound and cleared.
  struct Target {
    TextureHandle color, depth;
    int width = 64, height = 64;
  };
  Target make_target(TextureFormat color = TextureFormat::RGBA8, int width = 64, int height = 64);
  void bind(const Target& t);
  // RGBA8 of one pixel of the bound target (origin bottom-left).
  glm::u8vec4 pixel(int x, int y);
  glm::vec4 pixel_float(int x, int y);

 private:
  static std::unique_ptr<GpuContext> context_;
  static std::unique_ptr<GpuDevice> device_;
  static std::string error_;
  std::vector<TextureHandle> owned_;
  // Driver errors reach the log through the debug context; any of them fails the test.
  std::unique_ptr<log::Capture> capture_;
};

}  // namespace engine::render::test
