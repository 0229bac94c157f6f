#pragma once
// Game tests: a runtime stepped frame by frame with a fixed frame time, a scene loaded from a
// document file, a document text or the scene registry, input injected between frames, and the
// state read back.
//
//   TestRunner t;                                   // 0.02 s frames
//   ASSERT_TRUE(t.load(R"({"name": "T", "objects": [...]})")) << t.error();
//   t.press(KeyCode::UpArrow);                      // held from the next frame on
//   t.step(50);                                     // one game second
//   EXPECT_GT(t.find("Player")->transform().position().z, 5.0f);
//
// Input given between steps takes effect in the next frame, as if it had arrived while the
// previous one was being drawn. Scripts (InputScript) are timed from the frame they are played at.

#include "engine/app/Game.h"
#include "engine/app/InputScript.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class TestRunner {
 public:
  explicit TestRunner(float dt = 0.02f);
  TestRunner(const TestRunner&) = delete;
  TestRunner& operator=(const TestRunner&) = delete;

  Game& game() { return game_; }
  Runtime& runtime() { return game_.runtime(); }
  World& world() { return game_.runtime().world(); }
  Input& input() { return game_.runtime().input(); }

  // Real seconds each step advances (game seconds at time scale 1).
  float dt() const { return dt_; }
  void set_dt(float dt) { dt_ = dt > 0.0f ? dt : dt_; }

  // Loading, effective at once (the scene's creation callbacks have run when these return).
  // Each returns false, with the reason in error(), when the scene is unknown or does not load.
  bool load_scene(const std::string& registered_name);
  // A scene document file; the scene is registered under its document name (else the file stem).
  bool load_file(const std::filesystem::path& file);
  // A scene document given as text; registered under its document name, else `fallback_name`.
  bool load_json(std::string_view json_text, const std::string& fallback_name = "Test");
  // Any of the three: JSON text (starts with '{'), an existing file, or a registered name.
  bool load(std::string_view scene);
  const std::string& error() const { return error_; }

  // Runs `frames` frames of dt() each.
  void step(int frames = 1);
  // Steps until `done` holds after a frame, at most `max_frames`; returns whether it held.
  bool step_until(const std::function<bool()>& done, int max_frames);

  // Input for the next frame.
  void press(KeyCode key);
  void release(KeyCode key);
  void tap(KeyCode key);                                 // down next frame, up the one after
  void tilt(const Vec3& g);                              // accelerometer, in g
  void touch(int id, const Vec2& pixels, PointerPhase phase);
  void click(const Vec2& pixels);                        // mouse down next frame, up the one after
  void play(const InputScript& script);                  // @0 is the next frame

  // State.
  uint64_t frames() const { return game_.frames_run(); }
  double time() { return runtime().time().time_as_double(); }
  Object* find(std::string_view name_or_path) { return world().find(name_or_path); }
  template <class T> T* find_first() { return world().find_first<T>(); }
  // The report `offroad --report` would write now.
  nlohmann::json report();

 private:
  bool load_document_text(const std::string& text, const std::string& label, const std::string& fallback_name);

  Game game_;
  InputPlayer input_;
  float dt_;
  std::string error_;
};

}  // namespace engine
