/*
 * Manages a renderer's material slots and the private clones made from them. Slots are weak
 * references, while instances_ holds the shared pointers that keep the clones alive; a slot counts
 * as private when its material is found in instances_. material() and materials() swap slots to
 * clones on first access, and the shared_* methods read or replace slots without cloning.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine::render {

Renderer::Renderer(const Renderer& o)
    : Component(o),
      cast_shadows(o.cast_shadows),
      receive_shadows(o.receive_shadows),
      sorting_order(o.sorting_order),
      materials_(o.materials_) {
  // Instances belong to one renderer: a copy makes its own from them.
  for (auto& slot : materials_) {
    // A slot that holds a shared asset matches no instance and goes on pointing at the asset.
    for (const auto& inst : o.instances_) {
      if (slot.get() == inst.get()) {
        auto copy = inst->clone();
        copy->set_name(inst->name());
        instances_.push_back(copy);
        slot = Ref<Material>(copy.get());
        break;
      }
    }
  }
}

Renderer::~Renderer() = default;

Material* Renderer::material_at(int i) const {
  if (i < 0 || i >= material_count()) return nullptr;
  return materials_[static_cast<std::size_t>(i)].get();
}

Material* Renderer::shared_material() const { return material_at(0); }

void Renderer::set_shared_material(Material* m) {
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = Ref<Material>(m);
}

Material* Renderer::material() {
  Material* m = shared_material();
  if (!m) return nullptr;
  for (const auto& inst : instances_)
    if (inst.get() == m) return m;
  // The clone goes into instances_ because the slot's weak reference alone would not keep it
  // alive.
  auto inst = m->clone();
  instances_.push_back(inst);
  materials_[0] = Ref<Material>(inst.get());
  return inst.get();
}

std::vector<Material*> Renderer::shared_materials() const {
  std::vector<Material*> out;
  for (const auto& s : materials_) out.push_back(s.get());
  return out;
}

void Renderer::set_shared_materials(const std::vector<Material*>& ms) {
  materials_.clear();
  for (Material* m : ms) materials_.emplace_back(m);
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (auto& slot : materials_) {
    Material* m = slot.get();
    bool owned = false;
    for (const auto& inst : instances_) owned = owned || inst.get() == m;
    if (m && !owned) {
      auto inst = m->clone();
      instances_.push_back(inst);
      slot = Ref<Material>(inst.get());
      m = inst.get();
    }
    // Empty slots are pushed as null, so positions in the result match the slot numbers.
    out.push_back(m);
  }
  return out;
}

void Renderer::set_visible_this_frame(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // Every component of the object hears it, as visibility is a property of the object's renderer.
  // Copied first: a callback may add components to the object.
  std::vector<Component*> listeners;
  for (const auto& c : object().components()) listeners.push_back(c.get());
  for (Component* c : listeners) {
    // Asked just before each call, since an earlier callback may have destroyed this component.
    if (c->destroyed()) continue;
    if (v) c->on_became_visible(); else c->on_became_invisible();
  }
}

Bounds transform_bounds(const Bounds& b, const Mat4& m) {
  const Vec3 c = Vec3(m * Vec4(b.center, 1.0f));
  Vec3 e(0.0f);
  // Absolute values give the box enclosing the turned one: 90 degrees about z takes extents (2, 1,
  // 0.5) to (1, 2, 0.5). glm indexes m[column][row].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * b.extents[j];
  return {c, e};
}

}  // namespace engine::render
