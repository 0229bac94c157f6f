#pragma once
// The race scene's skid marks: one mesh holding the marks of every car, a ring of maxMarks mark
// sections (world points on the ground with a width) joined into strips, drawn in one call with
// the skid material, which reads each vertex colour's alpha as the mark's opacity.
//
// Section i (an ever-growing absolute index) lives in ring slot i mod maxMarks; a later section
// overwrites the slot. A section forms a quad with its predecessor while that predecessor is still
// in the ring: lastIndex > numMarks - maxMarks (strictly). The mesh is rebuilt after the frame's
// updates, only in frames that added a section.
//
// The object sits at the world origin (start moves it there), since sections are world points.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <vector>

namespace Quenlar {

class Skidmarks_Manager : public engine::Component {
 public:
  // One point of a strip.
  struct markSection {
    engine::Vec3 pos{0.0f};      // world point, lifted groundOffset along the normal
    engine::Vec3 normal{0.0f};   // ground normal
    engine::Vec4 tangent{0.0f};  // the strip's sideways unit vector, w = 1
    engine::Vec3 posl{0.0f};     // left edge (world)
    engine::Vec3 posr{0.0f};     // right edge (world)
    float intensity = 0.0f;      // darkness 0..1
    int lastIndex = 0;           // absolute index of the previous section of the strip, -1 at a start

    static void reflect(engine::RecordBuilder<markSection>& r);
  };

  int maxMarks = 1024;         // editor: ring size, the sections kept
  float markWidth = 0.275f;    // editor: mark width, metres
  float groundOffset = 0.02f;  // editor: lift along the ground normal, metres
  float minDistance = 0.1f;    // editor; not used
  int indexShift = 0;          // not used
  int numMarks = 0;            // sections added since start
  std::vector<markSection> skidmarks;  // the ring, maxMarks entries
  bool updated = false;        // a section was added since the last rebuild

  // Adds a section at `pos` (world) with `normal`, darkness `intensity` (above 1 stored as 1),
  // continuing the strip whose last section is `lastIndex` (-1 starts a strip). Returns the new
  // section's absolute index, or -1 (nothing changed) for a negative intensity or an unusable ring.
  int AddSkidMark(engine::Vec3 pos, engine::Vec3 normal, float intensity, int lastIndex);

  void awake() override;
  void start() override;
  void late_update() override;

  // Rebuilds the mesh from the ring (what late_update does in frames that added a section).
  void rebuild_mesh();

  static void reflect(engine::TypeBuilder<Skidmarks_Manager>& t);

 private:
  bool ring_ok() const;
};

}  // namespace Quenlar
