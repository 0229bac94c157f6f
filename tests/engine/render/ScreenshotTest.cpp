/*
 * Round-trips a 2x2 image through write_png and stb_image to check the row order, then checks that
 * a buffer too small for its size and a missing directory both return false with the cause in err.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <vector>

#include "engine/render/Screenshot.h"

namespace engine::render {
namespace {

TEST(Screenshot, WritesAnUprightPng) {
  // 2x2, bottom row first as GL reads it: bottom red, top blue.
  const std::vector<std::uint8_t> px = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  const auto path = (std::filesystem::temp_directory_path() / "offroad_screenshot_test.png").string();
  std::string err;
  ASSERT_TRUE(write_png(path, 2, 2, px, true, &err)) << err;
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // Four channels were requested, so a two-pixel row is 8 bytes: img[2] is the blue of the first
  // pixel, img[8] the red of the first pixel one row down.
  EXPECT_EQ(img[2], 255) << "the first row of the file is the top of the image (blue)";
  EXPECT_EQ(img[8], 255) << "the last row is red";
  stbi_image_free(img);
  std::filesystem::remove(path);
}

TEST(Screenshot, RefusesShortDataAndBadPaths) {
  std::string err;
  // 4x4 RGBA needs 64 bytes.
  EXPECT_FALSE(write_png("/tmp/x.png", 4, 4, std::vector<std::uint8_t>(10), true, &err));
  EXPECT_NE(err.find("10 bytes for 4x4"), std::string::npos);
  EXPECT_FALSE(write_png("/no/such/dir/x.png", 1, 1, std::vector<std::uint8_t>(4), true, &err));
  EXPECT_NE(err.find("/no/such/dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace engine::render
