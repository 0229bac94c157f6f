/*
 * Gives every volume component generic access to its parameters, so that hashing, copying and
 * comparing need no code in the derived classes. Constructors call add_parameter, which records a
 * slot with a name, metadata and the byte offset of the field inside the object; at() turns that
 * offset back into a reference. The other operations walk the slots in registration order, so two
 * components of one type match parameter by parameter.
 */
#include "engine/render/volume/VolumeComponent.h"

#include "engine/core/Log.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

#include <typeinfo>

namespace engine {

namespace {
// What a bad index gets instead of a crash; writes to it go nowhere that matters.
BoolParameter& placeholder() {
  static BoolParameter p;
  // Resetting on each request discards whatever an earlier caller wrote; all callers share this
  // one object.
  p = BoolParameter();
  return p;
}
const VolumeParameterMeta& no_meta() {
  static const VolumeParameterMeta m;
  return m;
}
const std::string& no_name() {
  static const std::string s;
  return s;
}
void note_bad_index(const VolumeComponent& c, size_t index) {
  // The key holds the component's type, so a bad index is reported once per type and not once per
  // index.
  log::once("volume-parameter-index:" + std::string(typeid(c).name()), LogLevel::Error,
            "volume component " + c.type_name() + ": parameter index " + std::to_string(index) + " out of range (" +
                std::to_string(c.parameter_count()) + " parameters)");
}
}  // namespace

VolumeParameterDecl& VolumeParameterDecl::label(std::string text) {
  // The pointer is null for a rejected duplicate, which lets the chained calls run without effect.
  if (meta_) meta_->label = std::move(text);
  return *this;
}
VolumeParameterDecl& VolumeParameterDecl::header(std::string text) {
  if (meta_) meta_->header = std::move(text);
  return *this;
}
VolumeParameterDecl& VolumeParameterDecl::advanced(bool on) {
  if (meta_) meta_->advanced = on;
  return *this;
}

VolumeParameterDecl VolumeComponent::add_parameter(std::string name, VolumeParameterBase& parameter) {
  for (const Slot& s : slots_)
    if (s.name == name) {
      log::error("volume component: parameter \"" + name + "\" registered twice; the second is ignored");
      return VolumeParameterDecl(nullptr);
    }
  // An offset, unlike a pointer, stays right when the slots are copied along with the component:
  // it then leads to the copy's own field. The parameter must therefore be a member of this very
  // object.
  const std::ptrdiff_t offset = reinterpret_cast<const char*>(&parameter) - reinterpret_cast<const char*>(this);
  slots_.push_back({offset, std::move(name), {}});
  // This points into the vector, so the returned declaration is good only until the next
  // add_parameter, which may move the slots.
  return VolumeParameterDecl(&slots_.back().meta);
}

VolumeParameterBase& VolumeComponent::at(size_t index) const {
  const char* base = reinterpret_cast<const char*>(this);
  // There is no bounds check here; callers must pass an index below slots_.size().
  return *reinterpret_cast<VolumeParameterBase*>(const_cast<char*>(base + slots_[index].offset));
}

VolumeParameterBase& VolumeComponent::parameter(size_t index) {
  if (index >= slots_.size()) {
    note_bad_index(*this, index);
    return placeholder();
  }
  return at(index);
}

const VolumeParameterBase& VolumeComponent::parameter(size_t index) const {
  return const_cast<VolumeComponent*>(this)->parameter(index);
}

const std::string& VolumeComponent::parameter_name(size_t index) const {
  return index < slots_.size() ? slots_[index].name : no_name();
}

const VolumeParameterMeta& VolumeComponent::parameter_meta(size_t index) const {
  return index < slots_.size() ? slots_[index].meta : no_meta();
}

VolumeParameterBase* VolumeComponent::find_parameter(std::string_view name) {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == name) return &at(i);
  // An unknown name gives null without logging, unlike a bad index in parameter().
  return nullptr;
}

const VolumeParameterBase* VolumeComponent::find_parameter(std::string_view name) const {
  return const_cast<VolumeComponent*>(this)->find_parameter(name);
}

std::vector<VolumeParameterBase*> VolumeComponent::parameters() {
  std::vector<VolumeParameterBase*> out;
  out.reserve(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) out.push_back(&at(i));
  return out;
}

uint32_t VolumeComponent::hash() const {
  uint32_t h = volume_hash::kSeed;
  // Each step feeds on the previous result, and a component without parameters returns the seed.
  // The active flag does not enter, so components differing only in it hash alike.
  for (size_t i = 0; i < slots_.size(); ++i) h = volume_hash::combine(h, at(i).hash());
  return h;
}

void VolumeComponent::set_all_overrides(bool state) {
  for (size_t i = 0; i < slots_.size(); ++i) at(i).set_override_state(state);
}

bool VolumeComponent::copy_values_from(const VolumeComponent& other) {
  // Slots are paired by position, which is sound only for the same dynamic type with equally many
  // slots. On a mismatch nothing has been changed yet.
  if (typeid(*this) != typeid(other) || other.slots_.size() != slots_.size()) {
    log::error("volume component: cannot copy values from a " + std::string(other.type_name()) + " into a " +
               type_name());
    return false;
  }
  active = other.active;
  for (size_t i = 0; i < slots_.size(); ++i) at(i).copy_from(other.at(i));
  return true;
}

bool VolumeComponent::equals(const VolumeComponent& other) const {
  // Unlike hash(), equality includes the active flag.
  if (typeid(*this) != typeid(other) || other.slots_.size() != slots_.size() || other.active != active) return false;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!at(i).equals(other.at(i))) return false;
  return true;
}

const std::string& VolumeComponent::type_name() const {
  // typeid on a polymorphic object yields its most derived type; a type absent from the registry
  // gets an empty name.
  const VolumeComponentType* t = VolumeComponentRegistry::instance().find(std::type_index(typeid(*this)));
  return t ? t->name : no_name();
}

}  // namespace engine
