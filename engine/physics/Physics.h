#pragma once
// Process-wide physics settings (they survive scene loads, like project settings) and shorthands
// for queries on the active world.

#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"

#include <cmath>
#include <optional>

namespace engine {
namespace physics {

// m/s², default (0, -9.81, 0).
Vec3 gravity();
void set_gravity(const Vec3& g);
// Whether queries report trigger colliders when they pass QueryTriggerInteraction::UseGlobal
// (default true: a trigger in front of a wall is the nearest hit).
bool queries_hit_triggers();
void set_queries_hit_triggers(bool on);
// The collision matrix: whether colliders on these two layers (0..31) interact. All pairs do by
// default. Out-of-range layers are ignored with a log line.
void ignore_layer_collision(int layer_a, int layer_b, bool ignore = true);
bool get_ignore_layer_collision(int layer_a, int layer_b);
bool layers_collide(int layer_a, int layer_b);
// Every setting back to its default (tests).
void reset_settings();

// Queries on the active world (see PhysicsWorld).
std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance = INFINITY,
                                  LayerMask mask = LayerMask::default_raycast(),
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance = INFINITY,
             LayerMask mask = LayerMask::default_raycast(),
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::optional<RaycastHit> sphere_cast(const Vec3& origin, float radius, const Vec3& direction,
                                      float max_distance = INFINITY, LayerMask mask = LayerMask::default_raycast(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
void ignore_collision(const Collider& a, const Collider& b, bool ignore = true);
bool get_ignore_collision(const Collider& a, const Collider& b);

}  // namespace physics
}  // namespace engine
