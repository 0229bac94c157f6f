#pragma once
// Settings components and a document context shared by the volume tests.

#include "engine/core/Asset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/volume/VolumeComponent.h"
#include "engine/render/volume/VolumeComponentRegistry.h"

#include <array>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

namespace volume_test {
enum class Mode { A = 0, B = 1, C = 2 };
// Values that are not 0..n-1, named through VolumeEnumValues.
enum class Resolution { Low64 = 64, Mid256 = 256, High1024 = 1024 };
}  // namespace volume_test

// Names before any parameter of these enums is made, so documents can use them.
namespace engine {
// A name's position is its enum value: index 1 holds "B" for Mode::B = 1, so the order here must
// follow the enum.
template <> struct EnumNames<volume_test::Mode> { static constexpr std::array names{"A", "B", "C"}; };
// Values such as 64 and 1024 cannot serve as array positions, so every entry carries its value
// beside its name.
template <> struct VolumeEnumValues<volume_test::Resolution> {
  static constexpr std::array entries{EnumEntry<volume_test::Resolution>{volume_test::Resolution::Low64, "Low64"},
                                      EnumEntry<volume_test::Resolution>{volume_test::Resolution::Mid256, "Mid256"},
                                      EnumEntry<volume_test::Resolution>{volume_test::Resolution::High1024, "High1024"}};
};
}  // namespace engine

namespace volume_test {

using namespace engine;

class ModeParameter : public EnumParameter<Mode> {
 public:
  using EnumParameter::EnumParameter;
};
class ResolutionParameter : public EnumParameter<Resolution> {
 public:
  using EnumParameter::EnumParameter;
};

// Adds no data; being a distinct type gives it its own key in the asset table.
class TestTexture : public Asset {};

// One parameter of every kind.
class TestSettings : public VolumeComponent {
 public:
  FloatParameter f{1.0f};
  MinFloatParameter min_f{2.0f, 1.0f};
  ClampedFloatParameter clamped_f{0.5f, 0.0f, 1.0f};
  IntParameter i{0};
  ClampedIntParameter clamped_i{16, 4, 128};
  NoInterpIntParameter no_interp_i{0};
  BoolParameter b{false};
  ColorParameter color{Color(0, 0, 0, 1), true};
  Vector2Parameter v2{Vec2(0.0f)};
  Vector3Parameter v3{Vec3(0.0f)};
  Vector4Parameter v4{Vec4(0.0f)};
  ModeParameter mode{Mode::A};
  ResolutionParameter resolution{Resolution::Mid256};
  TextureParameter<TestTexture> texture;
  CurveParameter curve{AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}})};

  // The members are already initialised when this body runs, so add_parameter sees their defaults.
  // The strings match the member names, and a new member needs its own call here.
  TestSettings() {
    add_parameter("f", f).header("Numbers");
    add_parameter("min_f", min_f);
    add_parameter("clamped_f", clamped_f);
    add_parameter("i", i);
    add_parameter("clamped_i", clamped_i);
    add_parameter("no_interp_i", no_interp_i);
    add_parameter("b", b);
    add_parameter("color", color);
    add_parameter("v2", v2);
    add_parameter("v3", v3);
    add_parameter("v4", v4);
    add_parameter("mode", mode).advanced();
    add_parameter("resolution", resolution);
    add_parameter("texture", texture).label("Texture");
    add_parameter("curve", curve);
  }
};

// A second registered type, for profiles with several components.
class OtherSettings : public VolumeComponent {
 public:
  FloatParameter g{0.0f};
  OtherSettings() { add_parameter("g", g); }
};

// Never registered.
class UnregisteredSettings : public VolumeComponent {
 public:
  FloatParameter h{0.0f};
  UnregisteredSettings() { add_parameter("h", h); }
};

inline void register_test_types() {
  register_volume_component<TestSettings>("TestSettings", "Tests/Test Settings");
  register_volume_component<OtherSettings>("OtherSettings", "Tests/Other Settings");
}

// Resolves assets from a table and collects errors with their field path.
class TestReadContext : public ReadContext {
 public:
  // The type is part of the key, so assets of different types may share a name. The pointers are
  // not owned: an added asset must outlive its use through this context.
  std::map<std::pair<std::type_index, std::string>, Asset*> assets;
  std::vector<std::string> errors;

  // A is the static type of the argument. An asset passed through a base reference is filed under
  // the base and is not found by its derived type. Adding the same type and name again replaces
  // the earlier pointer.
  template <class A> void add_asset(A& a, const std::string& name) {
    a.set_name(name);
    assets[{std::type_index(typeid(A)), name}] = &a;
  }
  Object* resolve_object(const std::string&) override { return nullptr; }
  Object* resolve_template(const std::string&) override { return nullptr; }
  Asset* resolve_asset(std::type_index type, const std::string& name) override {
    // Uses find rather than operator[], so a failed lookup leaves no null entry in the table.
    auto it = assets.find({type, name});
    return it == assets.end() ? nullptr : it->second;
  }
  // Joins the segments of field_path with dots, except before an index: "items", "[0]", "f"
  // becomes "items[0].f: message". With no segments the text starts at the colon.
  void error(const std::string& message) override {
    std::string path;
    for (const auto& p : field_path) path += (path.empty() || p.front() == '[' ? "" : ".") + p;
    errors.push_back(path + ": " + message);
  }
};

class TestWriteContext : public WriteContext {
 public:
  // Both lookups give an empty string whatever the object, so written references cannot be told
  // apart.
  std::string object_path(const Object*) override { return ""; }
  std::string template_name(const Object*) override { return ""; }
};

}  // namespace volume_test
