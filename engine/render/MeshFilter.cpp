/*
 * Keeps two handles in step: the mesh that is drawn and an optional owned clone. While an own mesh
 * exists, the shared handle points at it, so shared_mesh() returns the private copy too.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/Mesh.h"

namespace engine::render {

MeshFilter::MeshFilter(const MeshFilter& o) : Component(o), shared_mesh_(o.shared_mesh_) {
  if (o.own_) {
    own_ = o.own_->clone();
    shared_mesh_ = Ref<Mesh>(own_.get());
  }
}

MeshFilter::~MeshFilter() = default;

void MeshFilter::set_shared_mesh(Mesh* m) {
  shared_mesh_ = Ref<Mesh>(m);
  // Passing the owned mesh itself keeps ownership; another mesh, or null, drops the clone.
  if (own_ && own_.get() != m) own_.reset();
}

Mesh* MeshFilter::mesh() {
  if (own_) return own_.get();
  Mesh* src = shared_mesh_.get();
  if (!src) return nullptr;
  own_ = src->clone();
  own_->set_name(src->name() + " (Instance)");
  shared_mesh_ = Ref<Mesh>(own_.get());
  return own_.get();
}

void MeshFilter::set_mesh(std::shared_ptr<Mesh> m) {
  own_ = std::move(m);
  shared_mesh_ = Ref<Mesh>(own_.get());
}

void MeshFilter::reflect(TypeBuilder<MeshFilter>& t) { t.field("shared_mesh", &MeshFilter::shared_mesh_); }

}  // namespace engine::render
