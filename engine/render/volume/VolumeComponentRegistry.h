#pragma once
// The volume component types known to the process, in registration order, which is also the
// order of every stack. Each entry has the type's name (the "type" key in documents), an editor
// menu path (editor data only), a factory, a copier and the defaults instance that stacks reset
// to. Depth of field, motion blur and colour adjustments are registered before anything else, so
// every stack holds them; render features register their own types when they start up:
//
//   register_volume_component<Fog>("Fog", "Sky/Fog (Qorv)");
//
// Registering a type twice keeps the first entry. Types registered after a stack was made appear
// in it at its next update (holding their defaults until then).

#include "engine/render/volume/VolumeComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

struct VolumeComponentType {
  std::string name;
  std::string menu_path;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<VolumeComponent>()> create;
  std::function<std::unique_ptr<VolumeComponent>(const VolumeComponent&)> clone;
  std::unique_ptr<const VolumeComponent> defaults;  // a default-constructed instance
};

class VolumeComponentRegistry {
 public:
  static VolumeComponentRegistry& instance();

  template <class T> const VolumeComponentType& add(std::string name, std::string menu_path) {
    static_assert(std::is_base_of_v<VolumeComponent, T> && std::is_default_constructible_v<T> &&
                  std::is_copy_constructible_v<T>);
    if (const VolumeComponentType* existing = find(std::type_index(typeid(T)))) return *existing;
    auto entry = std::make_unique<VolumeComponentType>();
    entry->name = std::move(name);
    entry->menu_path = std::move(menu_path);
    entry->type = std::type_index(typeid(T));
    entry->create = [] { return std::unique_ptr<VolumeComponent>(new T()); };
    entry->clone = [](const VolumeComponent& c) {
      return std::unique_ptr<VolumeComponent>(new T(static_cast<const T&>(c)));
    };
    entry->defaults = std::make_unique<const T>();
    return add_entry(std::move(entry));
  }

  const VolumeComponentType* find(std::string_view name) const;
  const VolumeComponentType* find(std::type_index type) const;
  template <class T> const VolumeComponentType* find() const { return find(std::type_index(typeid(T))); }
  // The registered defaults of T, or null when T is not registered.
  template <class T> const T* defaults() const {
    const VolumeComponentType* t = find<T>();
    return t ? static_cast<const T*>(t->defaults.get()) : nullptr;
  }

  size_t size() const { return types_.size(); }
  const VolumeComponentType& at(size_t index) const { return *types_.at(index); }
  // Copies a component through its type's copier; null (and a log line) for an unregistered type.
  std::unique_ptr<VolumeComponent> clone(const VolumeComponent& c) const;

 private:
  VolumeComponentRegistry() = default;
  const VolumeComponentType& add_entry(std::unique_ptr<VolumeComponentType> entry);
  std::vector<std::unique_ptr<VolumeComponentType>> types_;
};

template <class T> const VolumeComponentType& register_volume_component(std::string name, std::string menu_path) {
  return VolumeComponentRegistry::instance().add<T>(std::move(name), std::move(menu_path));
}

}  // namespace engine
