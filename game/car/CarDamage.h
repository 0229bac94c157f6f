#pragma once
// Car body dents: on every collision the vertices of the car's deformable meshes near the first
// contact point are pushed in, more for harder hits and less with distance, and keep the dents
// for the race; the R key restores the shapes taken before the first frame.
//
// Each mesh is deformed in its own space: vertices go to the world through the mesh filter's own
// local-to-world transform and the displacement comes back through its world-to-local transform,
// so rotated or scaled body parts dent where and as far as they were hit. For meshes that sit
// unrotated and unscaled under the car's root this is the car's own space.
//
// The meshes are the car's own copies (MeshFilter::mesh), so one car's dents never show on another
// car of the same template.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace engine::render {
class Mesh;
class MeshFilter;
}  // namespace engine::render

namespace Quenlar {

class CarDamage : public engine::Component {
 public:
  // One mesh's vertices at start, in mesh space.
  struct permaVertsColl {
    std::vector<engine::Vec3> permaVerts;

    static void reflect(engine::RecordBuilder<permaVertsColl>& r);
  };

  float maxMoveDelta = 1.0f;          // editor: largest vertex displacement, metres (full force, at the contact)
  float maxCollisionStrength = 50.0f; // editor: collision strength (m/s) that counts as full force
  float YforceDamp = 0.1f;            // editor: weight of the vertical part of the impact velocity
  float demolutionRange = 0.5f;       // editor: radius around the contact within which vertices move, metres
  float impactDirManipulator = 0.0f;  // editor: 0 away from the contact, 1 horizontally toward the car's centre
  std::vector<engine::Ref<engine::render::MeshFilter>> MeshList;     // editor: meshes to deform; empty: all of the car
  std::vector<engine::Ref<engine::render::MeshFilter>> meshfilters;  // the meshes in use
  float sqrDemRange = 0.0f;           // demolutionRange squared, m²
  std::vector<permaVertsColl> originalMeshData;  // one entry per mesh in use
  int i = 0;                          // loop counter of the start copy

  // Dents every mesh around `originPos` (world) with `force` clamped to 0..1.
  void OnMeshForce(engine::Vec3 originPos, float force);
  // The same with (x, y, z) as the point and w as the force.
  void OnMeshForce(engine::Vec4 originPosAndForce);
  // Restores every mesh's start vertices, then recomputes normals and bounds.
  void Repair();
  // Copies each mesh's current vertices into originalMeshData.
  void LoadOriginalMeshData();

  void start() override;
  void update() override;
  void on_collision_enter(const engine::Collision& c) override;

  static void reflect(engine::TypeBuilder<CarDamage>& t);

 private:
  engine::render::Mesh* mesh_at(size_t index);
};

}  // namespace Quenlar
