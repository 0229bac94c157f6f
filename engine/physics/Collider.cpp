/*
 * Registers a collider with its world's PhysicsWorld on enable, and removes it on disable or
 * destruction while physics_ is set.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

// physics_ stays null in the copy, which is not registered itself.
Collider::Collider(const Collider& other)
    : Component(other), is_trigger_(other.is_trigger_), material_(other.material_) {}

Collider::~Collider() {
  if (physics_) physics_->remove(*this);
}

void Collider::on_enable() { world().service<PhysicsWorld>().add(*this); }

void Collider::on_disable() {
  if (physics_) physics_->remove(*this);
}

void Collider::on_destroy() {
  if (physics_) physics_->remove(*this);
}

RigidBody* Collider::attached_body() const {
  // A disabled body is passed over and the search continues upwards.
  for (const Object* o = &object(); o; o = o->parent())
    if (RigidBody* b = o->get_component<RigidBody>())
      if (b->is_active_and_enabled()) return b;
  return nullptr;
}

}  // namespace engine
