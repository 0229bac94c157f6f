#pragma once
// Shared by the core's order tests: a component that writes every callback it receives into one
// journal, with an optional hook to act inside a callback, and a subsystem that does the same for
// the engine-module phases of a frame.

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

using namespace engine;

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public Component {
 public:
  std::string label;
  int value = 0;  // callers write it between instantiate and start
  // Called after the entry is written, with the callback's name ("awake", "start", ...).
  std::function<void(Recorder&, const std::string&)> hook;

  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void start() override { note("start"); }
  void fixed_update() override { note("fixed"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void on_destroy() override { note("destroy"); }

  static void reflect(TypeBuilder<Recorder>& t) {
    t.field("label", &Recorder::label);
    t.field("value", &Recorder::value);
  }

 private:
  void note(const std::string& what) {
    journal().push_back(what + " " + label);
    if (hook) hook(*this, what);
  }
};

class RecordingSubsystem : public Subsystem {
 public:
  void begin_frame(World&) override { journal().push_back("begin_frame"); }
  void fixed_step(World&, float) override { journal().push_back("fixed_step"); }
  void render(World&) override { journal().push_back("render"); }
  void end_frame(World&) override { journal().push_back("end_frame"); }
};

inline void register_types() { register_component<Recorder>("Recorder"); }

// Attaches a recorder already labelled (and hooked), since a live active object calls awake
// inside add_component.
inline Recorder* recorder(Object* o, std::string label,
                          std::function<void(Recorder&, const std::string&)> hook = nullptr) {
  auto r = std::make_unique<Recorder>();
  r->label = std::move(label);
  r->hook = std::move(hook);
  Recorder* raw = r.get();
  o->add_component(std::move(r));
  return raw;
}

// Calls f when the recorder receives callback `what` (the first time only when `once`).
inline std::function<void(Recorder&, const std::string&)> on(std::string what, std::function<void(Recorder&)> f,
                                                             bool once = true) {
  auto done = std::make_shared<bool>(false);
  return [what, f, once, done](Recorder& r, const std::string& w) {
    if (w != what || (*done && once)) return;
    *done = true;
    f(r);
  };
}

// Only the entries that start with one of the prefixes, in order.
inline std::vector<std::string> only(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& e : journal())
    for (const std::string& p : prefixes)
      if (e.rfind(p, 0) == 0) {
        out.push_back(e);
        break;
      }
  return out;
}

using Lines = std::vector<std::string>;

// A fresh runtime with the recording subsystem and an empty journal for every test.
class RecordedRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types();
    journal().clear();
    rt = std::make_unique<Runtime>();
    rt->add_subsystem(std::make_unique<RecordingSubsystem>());
  }
  std::unique_ptr<Runtime> rt;
};

}  // namespace coretest
