#pragma once
// Assets (meshes, materials, textures, clips, shaders, templates) are shared by reference and
// found by type and name. The registry owns them; references to them are Refs, so an asset that
// is destroyed reads as none everywhere.

#include "engine/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Asset : public Referable {
 public:
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

 private:
  std::string name_;
};

class Assets {
 public:
  // Makes a loader for a type: called with the name when find() misses; returns null when the
  // asset does not exist.
  template <class T>
  void set_loader(std::function<std::shared_ptr<T>(const std::string&)> loader) {
    loaders_[std::type_index(typeid(T))] = [loader](const std::string& n) -> std::shared_ptr<Asset> {
      return loader(n);
    };
  }
  template <class T> T* find(const std::string& name) {
    return static_cast<T*>(find(std::type_index(typeid(T)), name));
  }
  // The same by run-time type: data loading resolves asset references this way, knowing the
  // field's asset type only as a type_index.
  Asset* find(std::type_index type, const std::string& name) {
    auto& bucket = by_type_[type];
    auto it = bucket.find(name);
    if (it != bucket.end()) return it->second.get();
    auto l = loaders_.find(type);
    if (l == loaders_.end()) return nullptr;
    std::shared_ptr<Asset> a = l->second(name);
    if (!a) return nullptr;
    a->set_name(name);
    Asset* raw = a.get();
    bucket.emplace(name, std::move(a));
    return raw;
  }
  template <class T> T* add(std::shared_ptr<T> asset, const std::string& name) {
    asset->set_name(name);
    T* raw = asset.get();
    by_type_[std::type_index(typeid(T))][name] = std::move(asset);
    return raw;
  }
  template <class T> std::shared_ptr<T> shared(const T* asset) {
    for (auto& [n, a] : by_type_[std::type_index(typeid(T))])
      if (a.get() == asset) return std::static_pointer_cast<T>(a);
    return nullptr;
  }
  // Destroys the asset now: every Ref to it reads as none.
  template <class T> void remove(const std::string& name) { by_type_[std::type_index(typeid(T))].erase(name); }
  template <class T> std::vector<T*> all() {
    std::vector<T*> out;
    for (auto& [n, a] : by_type_[std::type_index(typeid(T))]) out.push_back(static_cast<T*>(a.get()));
    return out;
  }
  void clear() { by_type_.clear(); }

 private:
  std::unordered_map<std::type_index, std::unordered_map<std::string, std::shared_ptr<Asset>>> by_type_;
  std::unordered_map<std::type_index, std::function<std::shared_ptr<Asset>(const std::string&)>> loaders_;
};

}  // namespace engine
