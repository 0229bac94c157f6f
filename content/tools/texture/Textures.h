#pragma once
// The procedural textures of the race scenes: tiling noise pictures written as PNG at build
// time. Colours are sRGB-encoded (the engine loads PNGs as sRGB); alpha is 1 unless noted.
//
//   dirt_road      packed dirt with two worn tyre tracks and ruts; u across the road (0..1),
//                  v along it (tiles)
//   gravel         loose stones and dust for verges
//   grass          meadow with blades and clover patches
//   sand           dune sand with wind ripples
//   rock           weathered stone with cracks and lichen
//   bark           vertical fibres and knots, tiling around a trunk
//   leaves         dense foliage for tree crowns and bushes
//   grass_blades   tufts on transparent ground, for grass cards (alpha tested)
//   cloud_billboard  a soft cloud puff with alpha, for sky-facing billboards

#include <string>
#include <vector>

#include "content/tools/mesh/Image.h"

namespace content::texture {

struct TextureSpec {
  const char* name;
  int size;     // square, pixels
  bool alpha;   // carries transparency
};

const std::vector<TextureSpec>& texture_specs();
// GPU memory of a texture with its mip chain as RGBA8 (4/3 of the top level), bytes.
std::size_t gpu_bytes(const TextureSpec& spec);
// Null when the name is unknown.
const TextureSpec* find_texture(const std::string& name);

// Makes the named texture (deterministic); an empty image for an unknown name.
mesh::Image make_texture(const std::string& name);

}  // namespace content::texture
