#pragma once
// A volume profile: the settings components one volume contributes, at most one per type, in the
// order they were added. Profiles are assets, so several scenes can name one shared profile, but
// a Volume never blends a shared instance: it owns its own copy, taken when the profile is
// assigned (Volume::set_profile, or a document naming the asset). Switching a component of one
// volume at run time (the settings menu's depth of field) thus touches that volume only, and the
// shared asset keeps what the content says; scenes re-apply the stored settings when they start.
//
// Copying a profile copies every component (curves included).
//
// In documents a profile is a list of components, or the name of a profile asset to copy:
//   "profile": [{"type": "Fog", "active": true,
//                "enabled": {"override": true, "value": true}, "maxFogDistance": 800}]
// Each parameter is {"override": bool, "value": v} or a bare value (which overrides it); values
// outside a parameter's limits are clamped and enum values must name a value of the enum.
// Parameters may also sit in a "parameters" object; a parameter whose name is one of the
// component's own keys ("type", "active", "parameters") can only be given there, and is written
// there:  {"type": "PhysicallyBasedSky", "parameters": {"type": "Custom"}}

#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/VolumeComponent.h"

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class VolumeProfile : public Asset {
 public:
  VolumeProfile() = default;
  VolumeProfile(const VolumeProfile& other);
  VolumeProfile& operator=(const VolumeProfile& other);
  ~VolumeProfile() override;

  const std::vector<std::unique_ptr<VolumeComponent>>& components() const { return components_; }
  size_t size() const { return components_.size(); }
  bool empty() const { return components_.empty(); }

  // The component of exactly type T, or null.
  template <class T> T* try_get() const { return static_cast<T*>(find(typeid(T))); }
  template <class T> bool has() const { return find(typeid(T)) != nullptr; }
  VolumeComponent* find(const std::type_info& type) const;

  // Adds a default T (every parameter overridden when asked). A profile holds one component of a
  // type: when T is already there, that one is returned and nothing is added.
  template <class T> T* add(bool override_all = false) {
    static_assert(std::is_base_of_v<VolumeComponent, T> && std::is_copy_constructible_v<T>);
    if (T* existing = try_get<T>()) return existing;
    auto c = std::make_unique<T>();
    if (override_all) c->set_all_overrides(true);
    T* raw = c.get();
    components_.push_back(std::move(c));
    copiers_.push_back([](const VolumeComponent& from) -> std::unique_ptr<VolumeComponent> {
      return std::make_unique<T>(static_cast<const T&>(from));
    });
    return raw;
  }
  // Adds a made component of a registered type (loaders); null, and nothing added, when a
  // component of that type is already there or the type is not registered.
  VolumeComponent* add(std::unique_ptr<VolumeComponent> component);
  template <class T> bool remove() { return remove(typeid(T)); }
  bool remove(const std::type_info& type);
  void clear();

  // Same components in the same order, with equal values.
  bool equals(const VolumeProfile& other) const;

 private:
  using Copier = std::unique_ptr<VolumeComponent> (*)(const VolumeComponent&);
  std::vector<std::unique_ptr<VolumeComponent>> components_;
  std::vector<Copier> copiers_;  // per component; null: copy through the type registry
};

template <> struct Codec<VolumeProfile> {
  static std::string name() { return "VolumeProfile"; }
  static void read(VolumeProfile& v, const Json& j, ReadContext& ctx);
  static Json write(const VolumeProfile& v, WriteContext& ctx);
  static bool equal(const VolumeProfile& a, const VolumeProfile& b) { return a.equals(b); }
};

}  // namespace engine
