/*
 * Keeps one process-wide set of physics settings and forwards queries to a PhysicsWorld. The
 * setters here only change the stored values. Raycasts and sphere casts go to the current
 * runtime's world and report no hit when there is no runtime, whereas the collision-pair calls use
 * the world of their first collider.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <array>
#include <string>

namespace engine::physics {
namespace {

struct Settings {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  bool queries_hit_triggers = true;
  std::array<uint32_t, 32> collides;  // bit b of row a: layers a and b interact
  Settings() { collides.fill(0xffffffffu); }
};

// Built on first use, so code running during static initialisation can already call it.
Settings& settings() {
  static Settings s;
  return s;
}

bool valid_layer(int layer) { return layer >= 0 && layer < 32; }

}  // namespace

Vec3 gravity() { return settings().gravity; }
void set_gravity(const Vec3& g) { settings().gravity = g; }
bool queries_hit_triggers() { return settings().queries_hit_triggers; }
void set_queries_hit_triggers(bool on) { settings().queries_hit_triggers = on; }

void ignore_layer_collision(int a, int b, bool ignore) {
  if (!valid_layer(a) || !valid_layer(b)) {
    log::warning("physics::ignore_layer_collision: layers " + std::to_string(a) + " and " + std::to_string(b) +
                 " must be in 0..31; ignored");
    return;
  }
  // Both rows are written because layers_collide reads only row a. Ignoring 8 and 10 clears bit 10
  // of row 8 and bit 8 of row 10.
  auto& m = settings().collides;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
}

bool get_ignore_layer_collision(int a, int b) { return !layers_collide(a, b); }

bool layers_collide(int a, int b) {
  // An invalid layer counts as colliding, matching the default matrix; the check also keeps the
  // index and the shift in range.
  if (!valid_layer(a) || !valid_layer(b)) return true;
  return (settings().collides[a] >> b) & 1u;
}

void reset_settings() { settings() = Settings(); }

namespace {
PhysicsWorld* active_physics() {
  // Checked first so that queries made without a runtime return no hit instead of asking for a
  // current one.
  if (!Runtime::has_current()) return nullptr;
  return &Runtime::current().world().service<PhysicsWorld>();
}
}  // namespace

std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance, LayerMask mask,
                                  QueryTriggerInteraction triggers) {
  RaycastHit hit;
  // Delegates to the overload below; hit is returned only when that reports true, so a
  // default-filled hit never reaches the caller.
  if (raycast(origin, direction, hit, max_distance, mask, triggers)) return hit;
  return std::nullopt;
}

bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance, LayerMask mask,
             QueryTriggerInteraction triggers) {
  PhysicsWorld* w = active_physics();
  return w && w->raycast(origin, direction, hit, max_distance, mask, triggers);
}

std::optional<RaycastHit> sphere_cast(const Vec3& origin, float radius, const Vec3& direction, float max_distance,
                                      LayerMask mask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = active_physics();
  RaycastHit hit;
  if (w && w->sphere_cast(origin, radius, direction, hit, max_distance, mask, triggers)) return hit;
  return std::nullopt;
}

// The pair belongs to the colliders' own world, whichever scene is active.
void ignore_collision(const Collider& a, const Collider& b, bool ignore) {
  a.world().service<PhysicsWorld>().ignore_collision(a, b, ignore);
}

bool get_ignore_collision(const Collider& a, const Collider& b) {
  return a.world().service<PhysicsWorld>().is_ignoring(a, b);
}

}  // namespace engine::physics
