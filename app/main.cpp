// offroad: the game executable. It sets up the settings store, the content and the display, loads
// the first scene and runs the main loop until the game quits, the frame count is reached or the
// process is interrupted, then writes the report. `offroad --help` lists the flags.

#include "app/demo/DemoLap.h"
#include "engine/app/CommandLine.h"
#include "engine/app/Display.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Game.h"
#include "engine/app/InputScript.h"
#include "engine/app/Report.h"
#include "engine/core/Log.h"

#include "engine/data/Content.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/SettingsStore.h"
#include "game/GameTypes.h"
#include "game/RaceRunner.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#ifndef OFFROAD_CONTENT_OUT
#define OFFROAD_CONTENT_OUT "content"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The scenes a run starts in without --scene: the menu, else (while the content has no menu yet)
// the free drive.
constexpr const char* kDefaultScenes[] = {"Menu", "Free_Drive"};

engine::Game* g_game = nullptr;

extern "C" void on_stop_signal(int) {
  // request_stop is a lock-free atomic store, which is safe here.
  if (g_game) g_game->request_stop();
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "offroad: %s\n", message.c_str());
  return kExitUsage;
}

int run_failed(const std::string& message) {
  std::fprintf(stderr, "offroad: %s\n", message.c_str());
  return kExitFailed;
}

std::string content_dir(const engine::CommandLine& cl) {
  if (!cl.content_dir.empty()) return cl.content_dir;
  if (const char* env = std::getenv("OFFROAD_CONTENT"); env && *env) return env;
  return OFFROAD_CONTENT_OUT;
}

// Registers every component type the content may name.
void register_components() {
  engine::register_engine_types();
  game::register_game_types();
  offroad_demo::register_demo_components();
}

// The report's speed of a car is its rigid body's, where it has one.
void add_rigid_body_speed() {
  engine::add_speed_source("RigidBody", [](const engine::Object& o) -> std::optional<float> {
    if (auto* body = o.get_component<engine::RigidBody>()) return engine::math::magnitude(body->velocity());
    return std::nullopt;
  });
}

int run(const engine::CommandLine& cl) {
  // Closed after the game, so components may still write while they are destroyed.
  struct StoreScope {
    ~StoreScope() { engine::SettingsStore::set_current(nullptr); }
  } store_scope;
  engine::SettingsStore::set_current(std::make_unique<engine::SettingsStore>(engine::SettingsStore::open(
      cl.settings_file.empty() ? engine::SettingsStore::default_path() : std::filesystem::path(cl.settings_file))));

  register_components();
  game::set_autopilot(cl.autopilot);

  std::optional<engine::InputScript> script;
  if (!cl.input_file.empty()) {
    std::string error;
    script = engine::InputScript::load(cl.input_file, &error);
    if (!script) return usage_error(error);
  }

  // Declared before the game, which borrows it.
  engine::InputPlayer player;
  engine::Game game;
  engine::Runtime& rt = game.runtime();
  if (cl.seed) rt.random().seed(*cl.seed);
  rt.app().set_developer_mode(cl.developer);

  const std::string content = content_dir(cl);
  engine::data::register_content(rt, content);

  if (cl.list_scenes) {
    for (const std::string& name : rt.scene_names()) std::printf("%s\n", name.c_str());
    return kExitOk;
  }

  std::string scene = cl.scene;
  if (scene.empty()) {
    scene = kDefaultScenes[0];
    for (const char* candidate : kDefaultScenes)
      if (rt.has_scene(candidate)) {
        scene = candidate;
        break;
      }
  }
  if (!rt.has_scene(scene))
    return cl.scene.empty() ? run_failed("no scene \"" + scene + "\" in " + content + "; pick one with --scene NAME")
                            : usage_error("--scene: no scene named \"" + scene + "\" (offroad --list-scenes lists them)");

  engine::DisplayOptions display;
  display.headless = cl.headless;
  display.render = !cl.no_render;
  display.width = cl.width;
  display.height = cl.height;
  display.screenshot_path = cl.screenshot_path;
  display.screenshot_frames = cl.screenshot_frames;
  engine::DisplayStatus shown = engine::open_display(game, display);
  if (!shown.ok) return run_failed(shown.message);
  if (!shown.message.empty()) engine::log::info("offroad: " + shown.message);
  engine::EngineSetup setup;
  setup.content_dir = content;
  engine::install_engine_subsystems(rt, setup);
  engine::install_content_loaders(rt, content, engine::display_device(rt));
  engine::load_pipeline_document(rt, content);
  add_rigid_body_speed();

  if (script) player.add(*script);
  game.add_hook(player);

  if (!rt.load_scene_now(scene)) return run_failed("scene \"" + scene + "\" did not load (see the log above)");

  g_game = &game;
  std::signal(SIGINT, on_stop_signal);
  std::signal(SIGTERM, on_stop_signal);
  engine::LoopOptions loop;
  loop.fixed_dt = cl.dt;
  loop.frames = cl.frames;
  game.run(loop);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  g_game = nullptr;

  if (!cl.report_file.empty()) {
    std::string error;
    if (!engine::write_report(engine::build_report(rt, game.frames_run()), cl.report_file, &error))
      return run_failed(error);
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  std::optional<engine::CommandLine> cl = engine::parse_command_line(args, &error);
  if (!cl) return usage_error(error);
  if (cl->help) {
    std::fputs(engine::command_line_help().c_str(), stdout);
    return kExitOk;
  }
  return run(*cl);
}
