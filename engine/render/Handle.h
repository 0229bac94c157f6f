#pragma once
// Generation-counted handles for GPU resources.
//
// A handle is an (index, generation) pair into the device's resource table. Releasing a resource
// bumps the slot's generation, so every copy of the old handle reads as none from then on, even if
// the slot is reused. Generations come from one process-wide counter, so a handle kept from a
// device that has since been destroyed never matches a resource of a later device either. A
// default-constructed handle is none. Raw pointers to resources never cross module lines.

#include <cstdint>
#include <functional>

namespace engine::render {

template <class Tag>
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = never allocated (none)

  // True when this handle was ever given out; whether it is still alive only the device knows.
  bool is_set() const { return generation != 0; }
  friend bool operator==(const Handle&, const Handle&) = default;
};

struct TextureTag;
struct BufferTag;
struct ProgramTag;
struct SamplerTag;
struct FramebufferTag;
struct VertexArrayTag;
struct QueryTag;

using TextureHandle = Handle<TextureTag>;
using BufferHandle = Handle<BufferTag>;
using ProgramHandle = Handle<ProgramTag>;
using SamplerHandle = Handle<SamplerTag>;
using FramebufferHandle = Handle<FramebufferTag>;  // none also names the default framebuffer
using VertexArrayHandle = Handle<VertexArrayTag>;
using QueryHandle = Handle<QueryTag>;

// Next value of the process-wide generation counter (never 0).
std::uint32_t next_handle_generation();

}  // namespace engine::render

template <class Tag>
struct std::hash<engine::render::Handle<Tag>> {
  std::size_t operator()(const engine::render::Handle<Tag>& h) const noexcept {
    return (static_cast<std::size_t>(h.index) << 32) ^ h.generation;
  }
};
