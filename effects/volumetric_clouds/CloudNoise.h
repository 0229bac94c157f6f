#pragma once
// The noise volumes the clouds shader shapes its clouds from, made here rather than loaded: both
// are tileable in all three axes and come out the same on every run (fixed seeds).
//
//   "_ShapeNoiseTexture"    size^3 RGBA8 (64 by default): r = Perlin-Worley (Perlin fBm remapped
//                           by Worley fBm), g, b, a = inverted Worley at 2x, 4x and 8x the base
//                           cell frequency
//   "_ErosionNoiseTexture"  size^3 RGBA8 (32 by default): r, g, b = inverted Worley at three
//                           rising frequencies, a = their fBm
//
// Texels are stored x fastest, then y, then z, 4 bytes each. The textures are made once per
// device and shared by every clouds material (trilinear with the full mip chain, repeating).

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::render {
class GpuDevice;
class Material;
class Texture;
}  // namespace engine::render

namespace effects {

class CloudNoise {
 public:
  static constexpr int kShapeSize = 64;
  static constexpr int kErosionSize = 32;

  static std::vector<std::uint8_t> ShapeTexels(int size = kShapeSize);
  static std::vector<std::uint8_t> ErosionTexels(int size = kErosionSize);

  // Binds both volumes on `material` where it has none of its own, making them on `device` the
  // first time. Logs once and leaves the material alone when the device refuses them.
  static void BindDefaults(engine::render::GpuDevice& device, engine::render::Material& material);

  // Periodic noises on [0, 1)^3, exposed for the tests: Perlin gradient noise in [0, 1] with
  // `period` lattice cells per axis, and inverted Worley (1 at a feature point) with `cells`.
  static float Perlin(float x, float y, float z, int period, std::uint32_t seed);
  static float Worley(float x, float y, float z, int cells, std::uint32_t seed);
};

}  // namespace effects
