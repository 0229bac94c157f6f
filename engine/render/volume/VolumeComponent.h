#pragma once
// The base of every volume settings component (fog, depth of field, reflections ...): an active
// switch and an ordered list of parameters. A component declares its parameters as members and
// registers each of them in its constructor, in declaration order:
//
//   class Fog : public VolumeComponent {
//    public:
//     BoolParameter enabled{false};
//     MinFloatParameter maxFogDistance{5000.0f, 0.0f};
//     Fog() {
//       add_parameter("enabled", enabled).label("State");
//       add_parameter("maxFogDistance", maxFogDistance);
//     }
//     bool is_active() const override { return active && enabled.value(); }
//   };
//
// Components are plain copyable values: a copy holds its own parameters (curves included), so a
// volume's profile, the registry's defaults and every camera's stack never share state. The
// parameter list is stored as offsets into the component rather than pointers, which is what
// lets the implicit copy constructor of a derived component stay correct without each type
// writing its own.
//
// A type that should appear in the stacks is registered once with register_volume_component
// (VolumeComponentRegistry.h).

#include "engine/render/volume/VolumeParameter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Editor data for one parameter; nothing at run time reads it.
struct VolumeParameterMeta {
  std::string label;      // inspector label; empty: the parameter's name
  std::string header;     // a section header shown before this parameter; empty: none
  bool advanced = false;  // shown only in the advanced view
};

// Returned by VolumeComponent::add_parameter to attach editor data in the same statement:
//   add_parameter("centerMode", centerMode).advanced();
class VolumeParameterDecl {
 public:
  explicit VolumeParameterDecl(VolumeParameterMeta* meta) : meta_(meta) {}
  VolumeParameterDecl& label(std::string text);
  VolumeParameterDecl& header(std::string text);
  VolumeParameterDecl& advanced(bool on = true);

 private:
  VolumeParameterMeta* meta_;  // null when the registration was refused
};

class VolumeComponent {
 public:
  virtual ~VolumeComponent() = default;

  // The component's own switch. A profile component that is off takes no part in blending; the
  // stack's own instances stay on.
  bool active = true;

  // Whether the effect should run; by default the active switch. Types with an on/off parameter
  // of their own override it (e.g. active and `enabled`).
  virtual bool is_active() const { return active; }
  // Whether the effect can run in a tile-based pass; no consumer in this engine reads it yet.
  virtual bool is_tile_compatible() const { return false; }
  // 17, then h = h x 23 + each parameter's hash, in declaration order; 32-bit wrapping.
  virtual uint32_t hash() const;

  size_t parameter_count() const { return slots_.size(); }
  // Guarded: an index out of range is logged and answered with a placeholder parameter.
  VolumeParameterBase& parameter(size_t index);
  const VolumeParameterBase& parameter(size_t index) const;
  const std::string& parameter_name(size_t index) const;
  const VolumeParameterMeta& parameter_meta(size_t index) const;
  // By registered name; null when there is none.
  VolumeParameterBase* find_parameter(std::string_view name);
  const VolumeParameterBase* find_parameter(std::string_view name) const;
  // Every parameter in declaration order (a new list on each call; the stack uses the index form).
  std::vector<VolumeParameterBase*> parameters();

  // Sets the override flag of every parameter.
  void set_all_overrides(bool state);
  // Overrides every parameter: this profile then sets all of them.
  void override_all() { set_all_overrides(true); }

  // Takes every parameter's value and override flag (and the active switch) from `other`, which
  // must be the same type; false (and a log line) otherwise.
  bool copy_values_from(const VolumeComponent& other);
  // Same type, same active switch, every parameter equal.
  bool equals(const VolumeComponent& other) const;

  // The registered type name, or "" for an unregistered type.
  const std::string& type_name() const;

 protected:
  VolumeComponent() = default;
  // Protected so that a component is never sliced into its base (the offsets would then point
  // past the copy).
  VolumeComponent(const VolumeComponent&) = default;
  VolumeComponent& operator=(const VolumeComponent&) = default;

  // Registers a parameter member of this component. Call in the constructor, in declaration
  // order; `name` is the key in documents and must be unique within the component. The result
  // is valid until the next registration.
  VolumeParameterDecl add_parameter(std::string name, VolumeParameterBase& parameter);

 private:
  struct Slot {
    std::ptrdiff_t offset;  // from this base subobject to the parameter's base subobject
    std::string name;
    VolumeParameterMeta meta;
  };
  VolumeParameterBase& at(size_t index) const;
  std::vector<Slot> slots_;
};

}  // namespace engine
