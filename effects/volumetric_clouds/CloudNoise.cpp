// Tileable Perlin and Worley noise volumes for the clouds.

#include "effects/volumetric_clouds/CloudNoise.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"

namespace effects {

namespace {

// Mixes the bits so that neighbouring inputs give unrelated outputs. Every step can be undone, so
// different inputs never collide; 0 maps to 0. Unsigned overflow wraps and is relied on.
std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// The axes are hashed one inside the other, so swapping coordinates gives a different cell value.
// To tile, callers pass coordinates that are already wrapped.
std::uint32_t cell_hash(int x, int y, int z, std::uint32_t seed) {
  return hash(static_cast<std::uint32_t>(x) * 73856093U ^ hash(static_cast<std::uint32_t>(y) * 19349663U ^
                                                              hash(static_cast<std::uint32_t>(z) * 83492791U ^ seed)));
}

// Keeps 24 bits, which a float holds exactly, so the result lies in 0..1 and never reaches 1: the
// largest is 16777215 / 16777216.
float unit(std::uint32_t h) { return static_cast<float>(h & 0xffffffU) / 16777216.0f; }

// A plain % keeps the sign of i, so n is added and reduced again: wrap(-1, 4) is (-1 + 4) % 4 = 3,
// and wrap(4, 4) is 0. n must be positive.
int wrap(int i, int n) { return ((i % n) + n) % n; }

// Runs from 0 to 1 with zero first and second derivatives at both ends, so the noise shows no
// creases where lattice cells meet.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// One of the 12 edge gradients of the cube, dotted with the offset.
float gradient(std::uint32_t h, float x, float y, float z) {
  switch (h % 12U) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    default: return -y - z;
  }
}

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp comes first because converting an
// out-of-range float to an integer type is undefined.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The result is not clamped: a v outside lo..hi lands outside the new range. An almost empty
// source range returns newLo instead of dividing by nearly zero.
float remap(float v, float lo, float hi, float newLo, float newHi) {
  const float span = hi - lo;
  if (std::abs(span) < 1e-6f) return newLo;
  return newLo + (v - lo) / span * (newHi - newLo);
}

}  // namespace

// `period` is both the number of lattice cells across 0..1 and the distance after which they
// repeat, so the noise tiles over the unit cube. Values below 1 count as 1.
float CloudNoise::Perlin(float x, float y, float z, int period, std::uint32_t seed) {
  period = std::max(period, 1);
  const float n = static_cast<float>(period);
  const float px = x * n, py = y * n, pz = z * n;
  const int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
  const int iz = static_cast<int>(std::floor(pz));
  const float fx = px - static_cast<float>(ix), fy = py - static_cast<float>(iy), fz = pz - static_cast<float>(iz);
  float corner[8];
  for (int c = 0; c < 8; ++c) {
    // The three bits of c pick the corner: c = 5 means dx = 1, dy = 0, dz = 1. The interpolation
    // below depends on this order.
    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
    // Wrapping after adding the corner offset is what closes the seam: with period 4, the far
    // corner of cell 3 is lattice point 0 again.
    const std::uint32_t h = cell_hash(wrap(ix + dx, period), wrap(iy + dy, period), wrap(iz + dz, period), seed);
    corner[c] = gradient(h, fx - static_cast<float>(dx), fy - static_cast<float>(dy), fz - static_cast<float>(dz));
  }
  const float u = fade(fx), v = fade(fy), w = fade(fz);
  const float x00 = lerp(corner[0], corner[1], u), x10 = lerp(corner[2], corner[3], u);
  const float x01 = lerp(corner[4], corner[5], u), x11 = lerp(corner[6], corner[7], u);
  const float value = lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);  // about -1..1
  return std::clamp(value * 0.5f + 0.5f, 0.0f, 1.0f);
}

// Each cell holds one feature point at a hashed position; the result falls from 1 at the nearest
// point to 0 at a distance of one cell or more. Searching the cell and its 26 neighbours is
// enough, as points farther off would give 0 anyway.
float CloudNoise::Worley(float x, float y, float z, int cells, std::uint32_t seed) {
  cells = std::max(cells, 1);
  const float n = static_cast<float>(cells);
  const float px = x * n, py = y * n, pz = z * n;
  const int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
  const int iz = static_cast<int>(std::floor(pz));
  float best = 1e9f;
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int cx = ix + dx, cy = iy + dy, cz = iz + dz;
        // Only the hash uses wrapped coordinates; the distance below uses the unwrapped ones. With
        // 4 cells, neighbour 4 borrows the point of cell 0 but places it just past cell 3, where
        // the next tile has it.
        const std::uint32_t h = cell_hash(wrap(cx, cells), wrap(cy, cells), wrap(cz, cells), seed);
        const float fx = static_cast<float>(cx) + unit(h) - px;
        // Hashing h + 1 and h + 2 gives the other two axes offsets of their own; reusing h would
        // put each point on its cell's diagonal.
        const float fy = static_cast<float>(cy) + unit(hash(h + 1U)) - py;
        const float fz = static_cast<float>(cz) + unit(hash(h + 2U)) - pz;
        best = std::min(best, fx * fx + fy * fy + fz * fz);
      }
  // Within one cell diagonal of a feature point; 1 on it.
  return std::clamp(1.0f - std::sqrt(best), 0.0f, 1.0f);
}

// Returns RGBA bytes, x fastest, then y, then z. Red is the Perlin-Worley base; green, blue and
// alpha hold Worley noise at 8, 16 and 32 cells.
std::vector<std::uint8_t> CloudNoise::ShapeTexels(int size) {
  // The upper limit bounds the result at 256 x 256 x 256 x 4 bytes, which is 64 MiB.
  size = std::clamp(size, 1, 256);
  const std::size_t n = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> out(n * n * n * 4);
  std::vector<float> base(n * n * n);
  float lo = 1.0f, hi = 0.0f;
  const float inv = 1.0f / static_cast<float>(size);
  constexpr int kBase = 4;  // Worley cells per axis of the lowest frequency
  for (int z = 0; z < size; ++z)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Samples at texel centres: for size 4 these are 0.125 to 0.875, so the step across the
        // repeat seam equals the step between any two neighbours.
        const float u = (static_cast<float>(x) + 0.5f) * inv, v = (static_cast<float>(y) + 0.5f) * inv,
                    w = (static_cast<float>(z) + 0.5f) * inv;
        float perlin = 0.0f, amplitude = 1.0f, total = 0.0f;
        // Four octaves with periods 4, 8, 16 and 32, each with its own seed. The amplitudes add up
        // to 1.875, and dividing by that brings the sum back to 0..1.
        for (int o = 0; o < 4; ++o) {
          perlin += Perlin(u, v, w, kBase << o, 11U + static_cast<std::uint32_t>(o)) * amplitude;
          total += amplitude;
          amplitude *= 0.5f;
        }
        perlin /= total;
        const float w1 = Worley(u, v, w, kBase, 101U), w2 = Worley(u, v, w, kBase * 2, 102U),
                    w3 = Worley(u, v, w, kBase * 4, 103U), w4 = Worley(u, v, w, kBase * 8, 104U);
        const float worleyFbm = w1 * 0.625f + w2 * 0.25f + w3 * 0.125f;
        // Perlin-Worley: the billowy Worley cells carve the Perlin base into puffs.
        const float pw = std::clamp(remap(perlin, worleyFbm - 1.0f, 1.0f, 0.0f, 1.0f), 0.0f, 1.0f);
        const std::size_t i = ((static_cast<std::size_t>(z) * n + static_cast<std::size_t>(y)) * n +
                               static_cast<std::size_t>(x)) * 4;
        // Kept as float until the range is known, so the stretch below does not magnify byte
        // rounding.
        base[i / 4] = pw;
        lo = std::min(lo, pw);
        hi = std::max(hi, pw);
        out[i + 1] = byte(w2);
        out[i + 2] = byte(w3);
        out[i + 3] = byte(w4);
      }
  // Stretched over the whole 0..1 range, so the coverage threshold means the same share of
  // sky whatever the octaves happened to add up to.
  const float span = hi > lo ? hi - lo : 1.0f;
  // Red needs lo and hi of the whole volume, hence the second loop. If all texels are equal, span
  // is 1 and red becomes 0.
  for (std::size_t i = 0; i < base.size(); ++i) out[i * 4] = byte((base[i] - lo) / span);
  return out;
}

// Uses the same layout as ShapeTexels, with Worley noise at 2, 4 and 8 cells in red, green and
// blue. Alpha is their weighted sum; the weights add up to 1, so it needs no rescaling.
std::vector<std::uint8_t> CloudNoise::ErosionTexels(int size) {
  size = std::clamp(size, 1, 256);
  const std::size_t n = static_cast<std::size_t>(size);
  std::vector<std::uint8_t> out(n * n * n * 4);
  const float inv = 1.0f / static_cast<float>(size);
  for (int z = 0; z < size; ++z)
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) * inv, v = (static_cast<float>(y) + 0.5f) * inv,
                    w = (static_cast<float>(z) + 0.5f) * inv;
        const float a = Worley(u, v, w, 2, 201U), b = Worley(u, v, w, 4, 202U), c = Worley(u, v, w, 8, 203U);
        const std::size_t i = ((static_cast<std::size_t>(z) * n + static_cast<std::size_t>(y)) * n +
                               static_cast<std::size_t>(x)) * 4;
        out[i] = byte(a);
        out[i + 1] = byte(b);
        out[i + 2] = byte(c);
        out[i + 3] = byte(a * 0.625f + b * 0.25f + c * 0.125f);
      }
  return out;
}

namespace {

// Returns null when the texture cannot be created or filled. `texels` must hold size x size x size
// x 4 bytes.
std::shared_ptr<engine::render::Texture> make_volume(engine::render::GpuDevice& device, int size,
                                                     const std::vector<std::uint8_t>& texels, const char* name) {
  engine::render::TextureDesc d;
  d.dimension = engine::render::TextureDimension::Tex3D;
  d.format = engine::render::TextureFormat::RGBA8;
  d.width = d.height = d.depth = size;
  d.mip_levels = 0;  // the full chain: the march reads coarser levels far away
  d.sampler.filter = engine::render::FilterMode::Trilinear;
  // Repeat matches the noise, which tiles at the volume's edges.
  d.sampler.wrap = engine::render::WrapMode::Repeat;
  d.name = name;
  auto t = engine::render::Texture::create(device, d);
  if (!t) return nullptr;
  if (!device.upload_texture(t->handle(), 0, -1, engine::render::PixelFormat::RGBA8, texels.data(), texels.size()))
    return nullptr;
  // The smaller levels are derived from level 0, so this has to follow the upload.
  device.generate_mips(t->handle());
  return t;
}

struct Volumes {
  engine::render::GpuDevice* device = nullptr;
  std::shared_ptr<engine::render::Texture> shape, erosion;
};

}  // namespace

void CloudNoise::BindDefaults(engine::render::GpuDevice& device, engine::render::Material& material) {
  // Shared by all materials, so the costly texels are computed once per device, not once per
  // material.
  static Volumes v;
  const int shapeId = engine::render::shader_property_id("_ShapeNoiseTexture");
  const int erosionId = engine::render::shader_property_id("_ErosionNoiseTexture");
  // Rebuilds both volumes when another device is passed in or either texture is no longer alive on
  // this one.
  if (v.device != &device || !v.shape || !v.erosion || !device.is_alive(v.shape->handle()) ||
      !device.is_alive(v.erosion->handle())) {
    v.device = &device;
    v.shape = make_volume(device, kShapeSize, ShapeTexels(kShapeSize), "Clouds Shape Noise");
    v.erosion = make_volume(device, kErosionSize, ErosionTexels(kErosionSize), "Clouds Erosion Noise");
    if (!v.shape || !v.erosion) {
      engine::log::once("clouds-noise-volumes", engine::LogLevel::Warning,
                        "CloudNoise: the device refused the clouds noise volumes; the sky stays clear");
      // Forgets a half-built pair, so the next call starts over; the material is left as it was.
      v = Volumes{};
      return;
    }
  }
  // A live texture already on the material is kept; the default fills in only where there is none.
  if (!device.is_alive(material.get_texture(shapeId))) material.set_texture(shapeId, v.shape->handle());
  if (!device.is_alive(material.get_texture(erosionId))) material.set_texture(erosionId, v.erosion->handle());
}

}  // namespace effects
