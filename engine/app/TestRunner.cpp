/*
 * Drives a Game frame by frame for tests, with loading, input and stepping all under the caller's
 * control. File and text loads meet in load_document_text, which registers the document as a scene
 * and switches to it at once, while load_scene goes straight to the registry. Input calls only
 * queue actions in input_, which is hooked into the game and so takes part in the frames that step
 * and step_until run. Each load clears error_ first, so it describes the latest load only.
 */
#include "engine/app/TestRunner.h"

#include "engine/app/Report.h"
#include "engine/core/Log.h"

#ifdef OFFROAD_HAVE_DATA
#include "engine/data/Loader.h"
#endif

#include <fstream>
#include <memory>
#include <sstream>

namespace engine {

// A dt of zero, below zero or NaN fails the comparison and becomes 0.02.
TestRunner::TestRunner(float dt) : dt_(dt > 0.0f ? dt : 0.02f) { game_.add_hook(input_); }

bool TestRunner::load_scene(const std::string& registered_name) {
  error_.clear();
  if (!runtime().has_scene(registered_name)) {
    error_ = "no scene named \"" + registered_name + "\"";
    return false;
  }
  // load_scene_now returns only a bool, so the log is captured during the load and its last line
  // serves as the reason.
  log::Capture capture;
  if (!runtime().load_scene_now(registered_name)) {
    error_ = capture.lines().empty() ? "scene \"" + registered_name + "\" did not load" : capture.lines().back().text;
    return false;
  }
  return true;
}

bool TestRunner::load_file(const std::filesystem::path& file) {
  error_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error_ = file.string() + ": cannot read file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The full path labels error messages, while the stem is the fallback scene name:
  // levels/hill.json gives hill.
  return load_document_text(text.str(), file.string(), file.stem().string());
}

bool TestRunner::load_json(std::string_view json_text, const std::string& fallback_name) {
  error_.clear();
  return load_document_text(std::string(json_text), "<" + fallback_name + ">", fallback_name);
}

// The order settles ambiguous input: a leading brace after whitespace means JSON, and a registered
// name wins over a file of the same name. Anything else goes to load_scene, which reports an
// unknown name.
bool TestRunner::load(std::string_view scene) {
  size_t first = scene.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && scene[first] == '{') return load_json(scene);
  std::error_code ec;
  std::filesystem::path path{std::string(scene)};
  if (!runtime().has_scene(std::string(scene)) && std::filesystem::is_regular_file(path, ec)) return load_file(path);
  return load_scene(std::string(scene));
}

bool TestRunner::load_document_text(const std::string& text, const std::string& label,
                                    const std::string& fallback_name) {
#ifdef OFFROAD_HAVE_DATA
  // Shared because the prepare and build callbacks stay in the scene registry after this function
  // returns and both read the document.
  auto document = std::make_shared<Json>();
  if (!data::parse_document(text, label, *document, &error_)) return false;
  std::string name = fallback_name;
  if (document->is_object() && document->contains("name") && (*document)["name"].is_string() &&
      !(*document)["name"].get<std::string>().empty())
    name = (*document)["name"].get<std::string>();

  // As content scenes do: prepare checks the whole document in a world that never runs, so a
  // broken one fails before the running scene is torn down.
  Runtime& rt = runtime();
  SceneSource source;
  // Both steps leave their error here too: the runtime only logs it.
  auto load_error = std::make_shared<std::string>();
  // Holds the runtime by reference, which works because the callback is stored in that same
  // runtime. A successful check also empties load_error, so an old failure does not stick.
  source.prepare = [&rt, document, label, name, load_error](std::string& error) {
    World scratch(rt, "<checking " + name + ">", World::Kind::TemplateStore);
    bool ok = data::load_document(scratch, *document, label, &error);
    *load_error = ok ? "" : error;
    return ok;
  };
  // build returns nothing, so a non-empty load_error is its only sign of failure. The generic text
  // covers a load that fails without giving a message.
  source.build = [document, label, load_error](World& w) {
    if (!data::load_document(w, *document, label, load_error.get()) && load_error->empty())
      *load_error = label + ": the document did not load";
  };
  runtime().register_scene(name, std::move(source));
  bool switched = runtime().load_scene_now(name);
  // Checked before switched, so that a failed build makes the load fail even if load_scene_now
  // returned true.
  if (!load_error->empty()) {
    error_ = *load_error;
    return false;
  }
  if (!switched) error_ = "scene \"" + name + "\" did not load";
  return switched;
#else
  (void)text;
  (void)fallback_name;
  error_ = label + ": loading scene documents needs the data module, which this build lacks";
  return false;
#endif
}

void TestRunner::step(int frames) {
  for (int i = 0; i < frames; ++i) game_.run_frame(dt_);
}

// The condition is tested after each frame and never before the first, so max_frames of 0 returns
// false even if it already holds. An empty done runs all the frames and returns false.
bool TestRunner::step_until(const std::function<bool()>& done, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    game_.run_frame(dt_);
    if (done && done()) return true;
  }
  return false;
}

void TestRunner::press(KeyCode key) { input_.now({InputAction::Kind::Press, key}); }
void TestRunner::release(KeyCode key) { input_.now({InputAction::Kind::Release, key}); }
void TestRunner::tap(KeyCode key) { input_.now({InputAction::Kind::Tap, key}); }

void TestRunner::tilt(const Vec3& g) {
  InputAction a;
  a.kind = InputAction::Kind::Tilt;
  a.tilt = g;
  input_.now(a);
}

void TestRunner::touch(int id, const Vec2& pixels, PointerPhase phase) {
  InputAction a;
  a.kind = InputAction::Kind::Touch;
  a.touch_id = id;
  a.position = pixels;
  a.phase = phase;
  input_.now(a);
}

void TestRunner::click(const Vec2& pixels) {
  InputAction a;
  a.kind = InputAction::Kind::Click;
  a.position = pixels;
  input_.now(a);
}

// The current frame count and game time become the script's origin, so its times are relative:
// played after step(50) on a new runner, it counts from frame 50.
void TestRunner::play(const InputScript& script) {
  input_.add(script, game_.frames_run(), runtime().time().time_as_double());
}

nlohmann::json TestRunner::report() { return build_report(runtime(), game_.frames_run()); }

}  // namespace engine
