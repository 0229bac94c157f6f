/*
 * Gives the loader tests components to fill from JSON and a way to see what happened. The reflect
 * functions tie field names to members, and register_types makes the component names known, so it
 * must run before a document that uses them is loaded. Kitchen carries the many field kinds, while
 * Probe writes its callbacks to a shared event list, which the tests clear themselves.
 */
#pragma once
// Component types for the scene-data tests and the loader fuzz target: one field of every kind
// the registry knows, and a probe that records its callbacks.

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

#include <array>
#include <string>
#include <vector>

namespace datatest {

using namespace engine;

enum class Drive { Front, Rear, All };

}  // namespace datatest

// Names are matched by position, so they must follow the order of the enumerators in Drive. The
// specialization cannot be declared inside datatest, which is why that namespace is closed and
// reopened around it, and it must come before the first use of the names for Drive.
template <> struct engine::EnumNames<datatest::Drive> {
  static constexpr std::array names{"Front", "Rear", "All"};
};

namespace datatest {

struct Spring {
  float stiffness = 100.0f;  // N/m
  float damper = 5.0f;       // N s/m
  static void reflect(RecordBuilder<Spring>& r) {
    r.field("stiffness", &Spring::stiffness);
    r.field("damper", &Spring::damper);
  }
};

class TestMesh : public Asset {};

// A static local in an inline function gives one list for all the files that include this header.
inline std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}

// Records its callbacks; on awake it also records what its reference points at, which shows the
// fields of the whole document were read before any creation callback.
class Probe : public Component {
 public:
  std::string label;
  Ref<Object> other;
  int number = 0;
  void awake() override {
    // If other is an object B whose probe has number 5, this logs "sees B:5"; without a probe it
    // logs just the name, and "-" for an empty reference.
    std::string seen = other ? other->name() : std::string("-");
    if (other)
      if (auto* p = other->get_component<Probe>()) seen += ":" + std::to_string(p->number);
    events().push_back("awake " + label + " sees " + seen);
  }
  void start() override { events().push_back("start " + label); }
  static void reflect(TypeBuilder<Probe>& t) {
    t.field("label", &Probe::label);
    t.field("other", &Probe::other);
    t.field("number", &Probe::number);
  }
};

class Kitchen : public Component {
 public:
  // Defaults such as 3, 1.5 and "default" differ from zero or empty, so a field that a load reset
  // would not match a fresh Kitchen.
  bool flag = false;
  int count = 3;
  float speed = 1.5f;
  double precise = 0.25;
  std::string text = "default";
  Drive drive = Drive::Rear;
  Vec3 offset{0.0f, 1.0f, 0.0f};
  Quat tilt{1, 0, 0, 0};
  Color tint{1, 1, 1, 1};
  Color32 paint{10, 20, 30, 255};
  KeyCode key = KeyCode::Space;
  LayerMask mask = LayerMask::default_raycast();
  AnimationCurve curve = AnimationCurve::linear(0, 0, 1, 1);
  std::vector<float> gears{3.5f, 2.0f};
  std::array<int, 3> slots{1, 2, 3};
  Spring spring;
  std::vector<Spring> springs;
  Ref<Object> target;
  Ref<Transform> anchor;
  Ref<Probe> buddy;
  std::vector<Ref<Object>> spawns;
  Ref<Object> car;
  Ref<TestMesh> mesh;

  static void reflect(TypeBuilder<Kitchen>& t) {
    t.field("flag", &Kitchen::flag);
    t.field("count", &Kitchen::count);
    t.field("speed", &Kitchen::speed);
    t.field("precise", &Kitchen::precise);
    t.field("text", &Kitchen::text);
    t.field("drive", &Kitchen::drive);
    t.field("offset", &Kitchen::offset);
    t.field("tilt", &Kitchen::tilt);
    t.field("tint", &Kitchen::tint);
    t.field("paint", &Kitchen::paint);
    t.field("key", &Kitchen::key);
    t.field("mask", &Kitchen::mask);
    t.field("curve", &Kitchen::curve);
    t.field("gears", &Kitchen::gears);
    t.field("slots", &Kitchen::slots);
    t.field("spring", &Kitchen::spring);
    t.field("springs", &Kitchen::springs);
    t.field("target", &Kitchen::target);
    t.field("anchor", &Kitchen::anchor);
    t.field("buddy", &Kitchen::buddy);
    t.field("spawns", &Kitchen::spawns);
    t.field("car", &Kitchen::car);
    t.field("mesh", &Kitchen::mesh);
  }
};

inline void register_types() {
  register_component<Probe>("Probe");
  register_component<Kitchen>("Kitchen");
}

}  // namespace datatest
