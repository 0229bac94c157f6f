/*
 * Keeps the process-wide list of component types and looks entries up by a linear scan, either by
 * document name or by C++ type. The first call to `instance()` fills in the built-in types before
 * anyone receives the registry, so they lead the order. Registration passes two checks: the
 * template `add` returns early for a known C++ type, then `add_entry` refuses a name already in
 * use.
 */
#include "engine/render/volume/VolumeComponentRegistry.h"

#include "engine/core/Log.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "engine/render/volume/DepthOfField.h"
#include "engine/render/volume/MotionBlur.h"

#include <typeinfo>

namespace engine {

VolumeComponentRegistry& VolumeComponentRegistry::instance() {
  static VolumeComponentRegistry registry;
  // The post-processing components are always in the stacks, so "the component exists" holds for
  // every camera whether or not a profile mentions them.
  static const bool seeded = [] {
    // Goes through the local `registry`, because calling `instance()` here would re-enter the
    // initialisation of `seeded`.
    registry.add<DepthOfField>("DepthOfField", "Post-processing/Depth Of Field");
    registry.add<MotionBlur>("MotionBlur", "Post-processing/Motion Blur");
    registry.add<ColorAdjustments>("ColorAdjustments", "Post-processing/Color Adjustments");
    return true;
  }();
  (void)seeded;
  return registry;
}

const VolumeComponentType& VolumeComponentRegistry::add_entry(std::unique_ptr<VolumeComponentType> entry) {
  if (find(std::string_view(entry->name))) {
    // Two types under one name would make documents ambiguous: keep the first.
    log::error("volume component type name \"" + entry->name + "\" is already taken; the second type is not registered");
    // The placeholder has an empty name, empty `create` and `clone` functions and null `defaults`.
    // It is not in `types_`, so looking up the refused C++ type still gives null.
    static VolumeComponentType none;
    return none;
  }
  // Entries are held by pointer, so references handed out earlier stay valid when the vector
  // grows.
  types_.push_back(std::move(entry));
  return *types_.back();
}

const VolumeComponentType* VolumeComponentRegistry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const VolumeComponentType* VolumeComponentRegistry::find(std::type_index type) const {
  for (const auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

std::unique_ptr<VolumeComponent> VolumeComponentRegistry::clone(const VolumeComponent& c) const {
  // `typeid` yields the dynamic type, which makes the downcast inside the stored copier valid. The
  // match is exact: a class derived from a registered type is not found.
  const VolumeComponentType* t = find(std::type_index(typeid(c)));
  if (!t) {
    log::once(std::string("volume-clone:") + typeid(c).name(), LogLevel::Error,
              "volume component of an unregistered type cannot be copied; it is left out");
    return nullptr;
  }
  return t->clone(c);
}

}  // namespace engine
