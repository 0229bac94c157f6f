/*
 * Forwards enable changes and routine calls to the world of the owning object. transform() and
 * world() dereference that object unchecked, so they need an attached component; the enable and
 * routine methods test for it.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

// Owner and lifecycle flags start fresh, so the copy can be attached and awoken in its own right.
Component::Component(const Component& other) : Referable(other), enabled_(other.enabled_) {}

Component::~Component() { mark_dead(); }

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  // Set before the world is told, so is_active_and_enabled() already reflects the change during
  // that call.
  enabled_ = on;
  if (object_ && !destroyed_) object_->world().on_enabled_changed(*this);
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

const std::string& Component::type_name() const { return TypeRegistry::instance().name_of(*this); }

RoutineId Component::start_routine(Routine routine) {
  if (!object_ || destroyed_) return {};
  return object_->world().runtime().routines().start(*object_, this, std::move(routine));
}

void Component::stop_routine(RoutineId id) {
  if (object_) object_->world().runtime().routines().stop(id);
}

void Component::stop_all_routines() {
  // Unlike start_routine, stopping does not test destroyed_, so it still works on a component
  // marked destroyed.
  if (object_) object_->world().runtime().routines().stop_all_started_by(this);
}

}  // namespace engine
