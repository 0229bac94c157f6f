#pragma once
// Value types of the physics module: surface materials, the wheel's friction curve and spring,
// force modes, query options and the records handed to game code (ray hits, collisions, wheel
// ground hits). Units: metres, kilograms, seconds, newtons; angles in degrees unless noted.
//
// Pointers inside the records (colliders, bodies, objects) are valid for the frame in which the
// record was made: a destroyed object's memory goes only at the end of the frame.

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class Object;
class RigidBody;
class Transform;

// Surface of a collider. Two touching colliders use the average of each value.
struct PhysicsMaterial {
  float friction = 0.6f;    // Coulomb coefficient (0 = ice)
  float bounciness = 0.0f;  // restitution, 0 (no bounce) .. 1 (elastic)

  bool operator==(const PhysicsMaterial&) const = default;
  static void reflect(RecordBuilder<PhysicsMaterial>& r);
};

// Grip of a tyre against its slip, as a friction coefficient: the force is
// value(|slip|) x stiffness x normal load, opposing the slip. The curve rises smoothly from (0, 0)
// to (extremumSlip, extremumValue) with zero slope there, falls smoothly to
// (asymptoteSlip, asymptoteValue) and stays flat beyond. Slip units: see WheelHit.
// A plain value: copying it and assigning the copy back is how code changes one wheel's grip.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;    // slip of the peak grip
  float extremumValue = 1.0f;   // peak friction coefficient
  float asymptoteSlip = 0.8f;   // slip from which the grip stays flat
  float asymptoteValue = 0.5f;  // friction coefficient of a sliding tyre
  float stiffness = 1.0f;       // multiplies the whole curve

  // The curve at |slip|, without stiffness; never negative.
  float value(float slip) const;
  // extremumValue x stiffness (the most grip the curve gives), never negative.
  float peak() const;

  bool operator==(const WheelFrictionCurve&) const = default;
  static void reflect(RecordBuilder<WheelFrictionCurve>& r);
};

// A spring with a damper and a rest point, as the wheel's suspension uses it.
struct JointSpring {
  float spring = 35000.0f;        // N/m
  float damper = 4500.0f;         // N per m/s
  float target_position = 0.5f;   // spring's zero-force point along the travel: 0 full extension, 1 full compression

  bool operator==(const JointSpring&) const = default;
  static void reflect(RecordBuilder<JointSpring>& r);
};

// How RigidBody::add_force reads its vector.
enum class ForceMode {
  Force,           // newtons, integrated over the next step
  Acceleration,    // m/s², mass ignored, over the next step
  Impulse,         // N·s, at once
  VelocityChange,  // m/s, at once, mass ignored
};
template <> struct EnumNames<ForceMode> {
  static constexpr std::array names{"Force", "Acceleration", "Impulse", "VelocityChange"};
};

// Whether the rendered pose of a body follows the physics steps exactly or is interpolated
// between the last two of them.
enum class RigidBodyInterpolation { None, Interpolate };
template <> struct EnumNames<RigidBodyInterpolation> {
  static constexpr std::array names{"None", "Interpolate"};
};

// Discrete: contacts from the pose at each step. Continuous: fast bodies are swept so that they
// do not pass through thin walls between two steps.
enum class CollisionDetectionMode { Discrete, Continuous };
template <> struct EnumNames<CollisionDetectionMode> {
  static constexpr std::array names{"Discrete", "Continuous"};
};

// Whether a query reports trigger colliders: as the global switch says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The nearest hit of a ray or sphere cast.
struct RaycastHit {
  Vec3 point{0.0f};        // world point of the hit (sphere casts: the contact point)
  Vec3 normal{0.0f};       // world surface normal at the hit, unit length
  float distance = 0.0f;   // metres along the normalised direction (sphere casts: of the centre)
  Collider* collider = nullptr;
  RigidBody* body = nullptr;  // the body the collider belongs to, or null for static colliders
  Object* object = nullptr;   // the body's object when there is a body, else the collider's own object
  int triangle_index = -1;    // mesh colliders: the triangle hit

  Transform* transform() const;
};

// One point of a contact. `normal` points into the body that receives the record.
struct ContactPoint {
  Vec3 point{0.0f};           // world position, midway between the two surfaces
  Vec3 normal{0.0f};          // unit length
  float separation = 0.0f;    // metres; negative while the surfaces overlap
  Collider* this_collider = nullptr;
  Collider* other_collider = nullptr;
};

// What on_collision_enter/stay/exit receive, seen from the receiving side.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  RigidBody* body = nullptr;     // the other collider's body, or null when it is static
  Object* object = nullptr;      // the other collider's own object
  // This side's centre-of-mass velocity minus the other side's (static: 0), in m/s, sampled before
  // the step's contact solve so that an impact reports its full closing speed.
  Vec3 relative_velocity{0.0f};
  Vec3 impulse{0.0f};            // total contact impulse on this side in the step, N·s (0 on exit)
  std::vector<ContactPoint> contacts;  // empty on exit

  Transform* transform() const;
};

// The contact of a wheel with the ground, from the latest physics step.
//
// Slips (dimensionless ratios, both computed with the contact velocity relative to the ground,
// v_x along forward_dir and v_y along sideways_dir, and the wheel's rim speed w·r):
//   forward_slip  = (w·r − v_x) / max(|v_x|, 1 m/s)  > 0 while the wheel spins faster than the
//                   ground passes (driving), −1 for a locked wheel rolling forward
//   sideways_slip = v_y / max(|v_x|, 1 m/s)  the tangent of the slip angle; > 0 while the tyre
//                   slides toward sideways_dir (the wheel's right). 0.4 is a slide of about 22°.
// The 1 m/s floor keeps both finite and calm at standstill.
struct WheelHit {
  Collider* collider = nullptr;  // the ground's collider
  Vec3 point{0.0f};              // world contact point on the ground
  Vec3 normal{0.0f};             // ground normal at the contact
  Vec3 forward_dir{0.0f};        // the wheel's rolling direction in the ground plane (steer included)
  Vec3 sideways_dir{0.0f};       // the wheel's right in the ground plane
  float force = 0.0f;            // suspension force, N (the normal load of the tyre)
  float forward_slip = 0.0f;
  float sideways_slip = 0.0f;
};

// Triangles of a mesh collider: world-free, in the collider object's local space (scaled by its
// transform when built). Indices come in threes; a hull uses only the vertices.
struct PhysicsMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
};

// Registers every physics component and record with the field registry (RigidBody,
// BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, WheelCollider). Safe to call twice.
void register_physics_types();

}  // namespace engine
