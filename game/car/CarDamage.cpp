/*
 * Dents the car's meshes on impact and can undo it. start() chooses the meshes and saves their
 * vertices; on_collision_enter turns a hit into a point and a force from 0 to 1, and OnMeshForce
 * moves the vertices near that point. meshfilters and originalMeshData run in parallel, so an
 * index must mean the same mesh in both.
 */
#include "game/car/CarDamage.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <string>

namespace Quenlar {

void CarDamage::permaVertsColl::reflect(engine::RecordBuilder<permaVertsColl>& r) {
  r.field("permaVerts", &permaVertsColl::permaVerts);
}

void CarDamage::reflect(engine::TypeBuilder<CarDamage>& t) {
  using D = CarDamage;
  t.field("maxMoveDelta", &D::maxMoveDelta);
  t.field("maxCollisionStrength", &D::maxCollisionStrength);
  t.field("YforceDamp", &D::YforceDamp);
  t.field("demolutionRange", &D::demolutionRange);
  t.field("impactDirManipulator", &D::impactDirManipulator);
  t.field("MeshList", &D::MeshList);
  t.field("meshfilters", &D::meshfilters);
  t.field("sqrDemRange", &D::sqrDemRange);
  t.field("originalMeshData", &D::originalMeshData);
  t.field("i", &D::i);
  t.operation("Repair", &D::Repair);
  t.operation("LoadOriginalMeshData", &D::LoadOriginalMeshData);
}

engine::render::Mesh* CarDamage::mesh_at(size_t index) {
  engine::render::MeshFilter* f = meshfilters[index].get();
  engine::render::Mesh* mesh = f ? f->mesh() : nullptr;
  if (!mesh) {
    const std::string key = "CarDamage on \"" + object().path() + "\": meshfilters[" + std::to_string(index) + "]";
    engine::log::once(key, engine::LogLevel::Error, key + ": no mesh filter or no mesh; it is not deformed");
  }
  return mesh;
}

void CarDamage::start() {
  meshfilters.clear();
  if (!MeshList.empty()) {
    meshfilters = MeshList;
  } else {
    for (engine::render::MeshFilter* f : object().get_components_in_children<engine::render::MeshFilter>(true))
      meshfilters.emplace_back(f);
  }
  // Squared once here so the vertex loop needs no square root; a later change to demolutionRange
  // has no effect until this is computed again.
  sqrDemRange = demolutionRange * demolutionRange;
  LoadOriginalMeshData();
}

void CarDamage::LoadOriginalMeshData() {
  // Meshes that cannot be read keep an empty entry, which holds the indices in step. Calling this
  // after a dent makes the dented shape the one Repair returns to.
  originalMeshData.assign(meshfilters.size(), permaVertsColl{});
  for (i = 0; i < int(meshfilters.size()); ++i)
    if (engine::render::Mesh* mesh = mesh_at(size_t(i))) originalMeshData[size_t(i)].permaVerts = mesh->vertices();
}

void CarDamage::update() {
  if (engine::input().get_key_down(engine::KeyCode::R)) Repair();
}

void CarDamage::Repair() {
  for (size_t k = 0; k < meshfilters.size() && k < originalMeshData.size(); ++k) {
    engine::render::Mesh* mesh = mesh_at(k);
    if (!mesh) continue;
    mesh->set_vertices(originalMeshData[k].permaVerts);
    mesh->recalculate_normals();
    mesh->recalculate_bounds();
  }
}

void CarDamage::on_collision_enter(const engine::Collision& c) {
  if (c.contacts.empty()) return;
  const engine::Vec3 p = c.contacts.front().point;
  const engine::Vec3 n = c.contacts.front().normal;
  const engine::Vec3 centre = object().transform().position();
  const engine::Vec3 v = c.relative_velocity;
  // A relative velocity of (10, 20, 0) with YforceDamp 0.1 counts as (10, 2, 0), about 10.2 m/s.
  // If the normal points straight at the centre the dot product is 1, and with
  // maxCollisionStrength 50 the force is about 0.2. A normal facing away gives a negative value,
  // which is clamped to 0.
  const float strength = engine::math::magnitude(engine::Vec3(v.x, v.y * YforceDamp, v.z)) *
                         glm::dot(n, engine::math::normalize(centre - p));
  // maxCollisionStrength 0 makes every hit that faces the car full force, none else.
  const float force = maxCollisionStrength != 0.0f ? strength / maxCollisionStrength : (strength > 0.0f ? 1.0f : 0.0f);
  OnMeshForce(p, engine::math::clamp01(force));
}

void CarDamage::OnMeshForce(engine::Vec4 originPosAndForce) {
  OnMeshForce(engine::Vec3(originPosAndForce), originPosAndForce.w);
}

void CarDamage::OnMeshForce(engine::Vec3 originPos, float force) {
  force = engine::math::clamp01(force);
  const engine::Vec3 centre = object().transform().position();
  for (size_t k = 0; k < meshfilters.size(); ++k) {
    engine::render::Mesh* mesh = mesh_at(k);
    if (!mesh) continue;
    const engine::Transform& t = meshfilters[k]->object().transform();
    const engine::Mat4 to_world = t.local_to_world_matrix();
    const engine::Mat4 to_mesh = t.world_to_local_matrix();
    std::vector<engine::Vec3> verts = mesh->vertices();
    for (engine::Vec3& vert : verts) {
      const engine::Vec3 w(to_world * engine::Vec4(vert, 1.0f));
      const engine::Vec3 d = w - originPos;
      const float s = glm::dot(d, d);
      // The strict test also keeps a zero range from reaching the division below.
      if (!(s < sqrDemRange)) continue;
      // Falls with the square of the distance: 0.25 m from the contact with a 0.5 m range gives 1
      // - 0.0625 / 0.25 = 0.75.
      const float falloff = 1.0f - engine::math::clamp01(s / sqrDemRange);
      const engine::Vec3 inward(centre.x - w.x, 0.0f, centre.z - w.z);
      const engine::Vec3 dir = engine::math::normalize(engine::math::slerp(d, inward, impactDirManipulator));
      const engine::Vec3 move = dir * force * falloff * maxMoveDelta;
      // The w of 0 makes this a direction, so the mesh's rotation and scale apply but its position
      // does not.
      vert += engine::Vec3(to_mesh * engine::Vec4(move, 0.0f));
    }
    mesh->set_vertices(std::move(verts));
    mesh->recalculate_bounds();
  }
}

}  // namespace Quenlar
