#pragma once
// The base of everything the forward renderer draws (mesh renderers, particle systems). It holds
// the materials, one per submesh: shared assets by default; material() makes a per-renderer
// instance on first access, so writes through it stay on this renderer, while writes through
// shared_material() reach every user of the asset. Visibility follows the cameras: when any
// enabled camera starts or stops drawing the renderer, the object's components get
// on_became_visible / on_became_invisible.

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine::render {

class Material;

class Renderer : public Component {
 public:
  Renderer() = default;
  Renderer(const Renderer& other);
  ~Renderer() override;

  bool cast_shadows = true;
  bool receive_shadows = true;
  int sorting_order = 0;  // transparent tie-break, higher draws later

  Material* shared_material() const;
  void set_shared_material(Material* m);
  // Slot 0 as a per-renderer instance (cloned from the shared material on first access).
  Material* material();
  std::vector<Material*> shared_materials() const;
  void set_shared_materials(const std::vector<Material*>& ms);
  // Every slot as a per-renderer instance.
  std::vector<Material*> materials();
  int material_count() const { return static_cast<int>(materials_.size()); }
  Material* material_at(int index) const;  // null when out of range or destroyed

  bool is_visible() const { return visible_; }
  // World-space bounds of what is drawn (metres).
  virtual Bounds world_bounds() const = 0;

  // Renderer bookkeeping, driven by the render system each frame.
  void set_visible_this_frame(bool v);
  Mat4 previous_local_to_world{1.0f};  // last frame's matrix, for motion vectors
  bool has_previous_matrix = false;


 protected:
  std::vector<Ref<Material>> materials_;
  // Instances this renderer made; the slots point at them.
  std::vector<std::shared_ptr<Material>> instances_;
  bool visible_ = false;

  template <class T> static void reflect_renderer(TypeBuilder<T>& t) {
    t.field("materials", &T::materials_);
    t.field("cast_shadows", &T::cast_shadows);
    t.field("receive_shadows", &T::receive_shadows);
    t.field("sorting_order", &T::sorting_order);
  }
};

// Transforms local bounds by a matrix into world-aligned bounds.
Bounds transform_bounds(const Bounds& local, const Mat4& m);

}  // namespace engine::render
