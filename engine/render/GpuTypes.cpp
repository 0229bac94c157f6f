/*
 * Answers size and naming questions about texture and pixel formats, and hands out the generation
 * numbers that keep resource handles distinct. The format functions are pure lookups with no
 * shared state. The generation counter is the one piece of state here: HandleTable::insert draws
 * from it for each new resource, whatever table it belongs to.
 */
#include "engine/render/GpuTypes.h"

#include <algorithm>
#include <atomic>

namespace engine::render {

// The atomic pre-increment returns the new value in one step, so two threads inserting into
// different tables cannot receive the same generation.
std::uint32_t next_handle_generation() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t g = ++counter;
  if (g == 0) g = ++counter;  // wrapped after four billion allocations: skip the none value
  return g;
}

bool is_depth_format(TextureFormat f) {
  return f == TextureFormat::Depth16 || f == TextureFormat::Depth24 ||
         f == TextureFormat::Depth24Stencil8 || f == TextureFormat::Depth32F;
}

bool has_stencil(TextureFormat f) { return f == TextureFormat::Depth24Stencil8; }

// Multiply by texel counts for memory estimates. Depth24 counts as 4 bytes, not 3.
int texel_bytes(TextureFormat f) {
  switch (f) {
    case TextureFormat::None: return 0;
    case TextureFormat::R8: return 1;
    case TextureFormat::R16:
    case TextureFormat::RG8:
    case TextureFormat::R16F:
    case TextureFormat::Depth16: return 2;
    case TextureFormat::RGBA8:
    case TextureFormat::SRGB8_A8:
    case TextureFormat::RGBA8_SNorm:
    case TextureFormat::RG16F:
    case TextureFormat::R32F:
    case TextureFormat::R11G11B10F:
    case TextureFormat::Depth24:
    case TextureFormat::Depth24Stencil8:
    case TextureFormat::Depth32F: return 4;
    case TextureFormat::RGBA16F:
    case TextureFormat::RG32F: return 8;
    case TextureFormat::RGBA32F: return 16;
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // format is not handled.
  return 0;
}

const char* format_name(TextureFormat f) {
  switch (f) {
    case TextureFormat::None: return "None";
    case TextureFormat::RGBA8: return "RGBA8";
    case TextureFormat::SRGB8_A8: return "SRGB8_A8";
    case TextureFormat::RGBA8_SNorm: return "RGBA8_SNorm";
    case TextureFormat::R8: return "R8";
    case TextureFormat::R16: return "R16";
    case TextureFormat::RG8: return "RG8";
    case TextureFormat::R16F: return "R16F";
    case TextureFormat::RG16F: return "RG16F";
    case TextureFormat::RGBA16F: return "RGBA16F";
    case TextureFormat::R32F: return "R32F";
    case TextureFormat::RG32F: return "RG32F";
    case TextureFormat::RGBA32F: return "RGBA32F";
    case TextureFormat::R11G11B10F: return "R11G11B10F";
    case TextureFormat::Depth16: return "Depth16";
    case TextureFormat::Depth24: return "Depth24";
    case TextureFormat::Depth24Stencil8: return "Depth24Stencil8";
    case TextureFormat::Depth32F: return "Depth32F";
  }
  return "?";
}

// Halves the largest extent, rounding down, until it reaches 1: 1024x512 gives 11 levels, 5x3
// gives 3 (5, 2, 1). The extra 1 in the maximum makes zero or negative sizes count as one level.
int full_mip_count(int width, int height, int depth) {
  int m = std::max({width, height, depth, 1});
  int n = 1;
  while (m > 1) {
    m >>= 1;
    ++n;
  }
  return n;
}

int pixel_bytes(PixelFormat f) {
  switch (f) {
    case PixelFormat::RGBA8: return 4;
    case PixelFormat::RGBAFloat: return 16;
    case PixelFormat::RGBFloat: return 12;
    case PixelFormat::RGFloat: return 8;
    case PixelFormat::RFloat: return 4;
    case PixelFormat::R8: return 1;
    case PixelFormat::Depth: return 4;
  }
  return 0;
}

}  // namespace engine::render
