/*
 * Prepares engine-wide state when its scene is created, then answers keys each frame and button
 * events as they come. Creation seeds the settings store unless a marker value shows that this was
 * done before. Scene loading is the one operation that spans frames: it keeps a shared handle in
 * pending_load_, and a routine polls that handle so the loading screen can be taken down on
 * failure.
 */
#include "game/utility/MainUtility.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/prefs/SettingsStore.h"
#include "game/utility/SettingsKeys.h"

namespace Quenlar {

namespace {
constexpr std::int64_t kCoinsPerPress = 14000;
}

void MainUtility::awake() {
  engine::AudioListener::set_volume(1.0f);
  engine::time().set_time_scale(1.0f);
  settings::write(settings::TargetFPS(), targetFPS);
  // No lower bound here: the front end runs at whatever its scene asks for.
  engine::time().set_target_frame_rate(targetFPS);
  if (settings::read(settings::FirstRun()) == settings::kSeeded) return;
  seed_first_run();
}

void MainUtility::seed_first_run() {
  engine::SettingsStore& store = engine::SettingsStore::current();
  const engine::App& app = engine::app();
  // Table order matters: the marker that awake tests is written last, so it is set only once the
  // other values have been stored.
  for (const settings::FirstRunValue& v : settings::kFirstRunValues) {
    if (v.is_float) {
      store.set_float(v.key, v.float_value);
      continue;
    }
    // Literal entries keep this value; the other sources replace it in the switch.
    std::int32_t value = v.int_value;
    switch (v.source) {
      case settings::FirstRunSource::Literal: break;
      case settings::FirstRunSource::ScreenWidth: value = app.screen_width(); break;
      case settings::FirstRunSource::ScreenHeight: value = app.screen_height(); break;
      case settings::FirstRunSource::StartingScore: value = startingScore; break;
      case settings::FirstRunSource::DefaultQualityLevel: {
        // The field may hold any number from scene data; only the five named levels are seeded.
        int level = int(defaultQualityLevel);
        // Here continue moves on to the next table entry, whereas break would only leave the
        // switch and reach set_int. A field holding 7 therefore leaves the key unwritten, while 4
        // is stored as 4.
        if (level < 0 || level > 4) continue;
        value = level;
        break;
      }
    }
    store.set_int(v.key, value);
  }
}

void MainUtility::update() {
  engine::Input& in = engine::input();
  if (in.get_key_down(engine::KeyCode::Escape)) {
    if (engine::Object* menu = exitMenu.get()) menu->set_active(!menu->active_self());
  }
  // Escape is handled above this return, so the exit panel works outside developer mode too.
  if (!engine::app().developer_mode()) return;
  if (in.get_key_down(engine::KeyCode::H)) {
    engine::SettingsStore::current().delete_all();
    engine::log::info("SettingsStore::delete_all()");
  }
  if (in.get_key_down(engine::KeyCode::E)) settings::add_clamped(settings::Coins(), kCoinsPerPress);
}

void MainUtility::Exit() { engine::app().quit(); }

void MainUtility::SetTrue(engine::Object* target) {
  if (target) target->set_active(true);
}

void MainUtility::SetFalse(engine::Object* target) {
  if (target) target->set_active(false);
}

void MainUtility::ToggleObject(engine::Object* target) {
  if (target) target->set_active(!target->active_self());
}

void MainUtility::LoadLevel(const std::string& name) {
  engine::Runtime& rt = engine::runtime();
  if (!rt.has_scene(name)) {
    engine::log::error("MainUtility.LoadLevel on \"" + object().path() + "\": no scene named \"" + name + "\"");
    return;
  }
  if (engine::Object* screen = Loading.get()) screen->set_active(true);
  // A second call while the load is pending gets the same load back and is watched already.
  const bool watching = pending_load_ && !pending_load_->done && !pending_load_->failed;
  // The watching flag has to be worked out before this assignment, because afterwards the member
  // holds the new load and no longer tells whether a routine was already waiting.
  pending_load_ = rt.load_scene_async(name);
  if (!watching) start_routine(watch_load());
}

engine::Routine MainUtility::watch_load() {
  // The condition rereads the member on each check, so the one routine follows whichever load is
  // stored there at that moment.
  co_await engine::wait_until([this] { return !pending_load_ || pending_load_->done || pending_load_->failed; });
  // The local copy shares ownership, so the load stays alive for the message even if the member is
  // reassigned.
  const std::shared_ptr<engine::SceneLoad> load = pending_load_;
  // After a successful load the loading screen is left showing, since the scene is about to be
  // replaced.
  if (!load || !load->failed) co_return;
  engine::log::error("MainUtility.LoadLevel on \"" + object().path() + "\": scene \"" + load->scene +
                     "\" did not load; the menu stays");
  if (engine::Object* screen = Loading.get()) screen->set_active(false);
}

void MainUtility::OpenURL(const std::string& val) { engine::app().open_url(val); }

void MainUtility::Click_Sound() {
  if (engine::AudioSource* source = clickSound.get()) source->play_one_shot(source->clip());
}

void MainUtility::reflect(engine::TypeBuilder<MainUtility>& t) {
  t.field("targetFPS", &MainUtility::targetFPS);
  t.field("defaultQualityLevel", &MainUtility::defaultQualityLevel);
  t.field("clickSound", &MainUtility::clickSound);
  t.field("Loading", &MainUtility::Loading);
  t.field("exitMenu", &MainUtility::exitMenu);
  t.field("startingScore", &MainUtility::startingScore);
  t.operation("Exit", &MainUtility::Exit);
  t.operation("SetTrue", &MainUtility::SetTrue);
  t.operation("SetFalse", &MainUtility::SetFalse);
  t.operation("ToggleObject", &MainUtility::ToggleObject);
  t.operation("LoadLevel", &MainUtility::LoadLevel);
  t.operation("OpenURL", &MainUtility::OpenURL);
  t.operation("Click_Sound", &MainUtility::Click_Sound);
}

}  // namespace Quenlar
