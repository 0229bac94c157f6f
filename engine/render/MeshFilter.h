#pragma once
// Which mesh an object draws. `shared_mesh` is the asset (edits show on every user); mesh()
// clones it on first access so the object owns its own vertices from then on (a car's dents
// never show on another car). Copies of the component (instantiation) clone an owned mesh again.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {

class Mesh;

class MeshFilter final : public Component {
 public:
  MeshFilter() = default;
  MeshFilter(const MeshFilter& other);
  ~MeshFilter() override;

  Mesh* shared_mesh() const { return shared_mesh_.get(); }
  void set_shared_mesh(Mesh* m);
  // The object's own copy, made from the shared mesh on first call; null without a mesh.
  Mesh* mesh();
  // Assigns an owned mesh (it becomes both the shared and the own mesh).
  void set_mesh(std::shared_ptr<Mesh> m);
  bool owns_mesh() const { return own_ != nullptr; }

  static void reflect(TypeBuilder<MeshFilter>& t);

 private:
  Ref<Mesh> shared_mesh_;
  std::shared_ptr<Mesh> own_;
};

}  // namespace engine::render
