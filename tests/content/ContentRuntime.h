#pragma once
// A runtime over the build's generated content, as the game sets it up (no window, no sound): every
// component type registered, the content's scenes and templates registered, assets loaded on
// demand, and a fresh in-memory settings store.

#include "engine/app/EngineSetup.h"
#include "engine/app/TestRunner.h"
#include "engine/data/Content.h"
#include "engine/prefs/SettingsStore.h"
#include "game/GameTypes.h"

#include <memory>
#include <string>

namespace contenttest {

inline const std::string kContentDir = OFFROAD_CONTENT_OUT;

class ContentRuntime {
 public:
  ContentRuntime() {
    previous_store_ = engine::SettingsStore::set_current(
        std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
    engine::register_engine_types();
    game::register_game_types();
    runner = std::make_unique<engine::TestRunner>(0.02f);
    engine::Runtime& rt = runner->runtime();
    engine::data::register_content(rt, kContentDir);
    engine::EngineSetup setup;
    setup.audio = engine::AudioMode::None;
    setup.content_dir = kContentDir;
    engine::install_engine_subsystems(rt, setup);
    engine::install_content_loaders(rt, kContentDir, nullptr);
  }
  ~ContentRuntime() {
    runner.reset();
    engine::SettingsStore::set_current(std::move(previous_store_));
  }
  ContentRuntime(const ContentRuntime&) = delete;
  ContentRuntime& operator=(const ContentRuntime&) = delete;

  std::unique_ptr<engine::TestRunner> runner;

 private:
  std::unique_ptr<engine::SettingsStore> previous_store_;
};

}  // namespace contenttest
