/*
 * Gives each texture an id from an atomic counter starting at 1, and allocates zeroed pixels, with
 * negative sizes taken as 0.
 */
#include "engine/ui/UiTexture.h"

#include <atomic>

namespace engine {

namespace {
std::uint64_t next_texture_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
}  // namespace

UiTextureData::UiTextureData() : id(next_texture_id()) {}

UiTextureData::UiTextureData(int w, int h)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(std::size_t(width) * std::size_t(height) * 4, 0),
      id(next_texture_id()) {}

}  // namespace engine
