#pragma once
// The device's resource table: slots of T addressed by generation-counted handles.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/Handle.h"

namespace engine::render {

template <class Tag, class T>
class HandleTable {
 public:
  using H = Handle<Tag>;

  H insert(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.generation = next_handle_generation();
    s.value = std::move(value);
    ++live_;
    return H{index, s.generation};
  }

  // The resource, or nullptr when the handle is none, stale or from another device.
  T* get(H h) {
    if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    if (s.generation != h.generation || !s.value) return nullptr;
    return &*s.value;
  }
  const T* get(H h) const { return const_cast<HandleTable*>(this)->get(h); }

  // Removes the resource and returns it so the caller can free what it holds; nullopt when the
  // handle was not alive (a second release is harmless).
  std::optional<T> remove(H h) {
    if (!get(h)) return std::nullopt;
    Slot& s = slots_[h.index];
    std::optional<T> out = std::move(s.value);
    s.value.reset();
    s.generation = 0;
    free_.push_back(h.index);
    --live_;
    return out;
  }

  std::size_t size() const { return live_; }

  template <class F>
  void for_each(F&& f) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].value) f(H{i, slots_[i].generation}, *slots_[i].value);
  }

 private:
  struct Slot {
    std::uint32_t generation = 0;
    std::optional<T> value;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace engine::render
