/*
 * Runs the countdown as one routine that suspends between steps; each step sets the lights,
 * switches the visible counter and plays the beep through small helpers. A missing scene object is
 * logged and its part skipped, so the sequence still reaches its end. start finds the lights that
 * the later steps use, so it has to run before StartCounter.
 */
#include "game/utility/Start_Counter.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"
#include "game/car/EasyCarAudio.h"
#include "game/utility/Start_Neons.h"

#include <array>
#include <string>

namespace Quenlar {

namespace {
constexpr float kLastBeepPitch = 1.23f;      // rate factor of the fourth beep
constexpr float kLastStepLength = 1.5f;      // the fourth counter stays 1.5 x T
}  // namespace

void Start_Counter::report(std::string_view what, std::string_view line) {
  // The key joins the field name with the object's path, so a missing item is logged once per
  // object although the helpers meet it again at later steps.
  engine::log::once("Start_Counter." + std::string(what) + ":" + object().path(), engine::LogLevel::Warning,
                    object().path() + ": Start_Counter." + std::string(what) + ": " + std::string(line));
}

void Start_Counter::start() {
  startNeons = world().find_first<Start_Neons>();
  lights(color_0);
}

void Start_Counter::StartCounter() { start_routine(StartRaceCounter()); }

engine::Routine Start_Counter::StartRaceCounter() {
  // When the object has no source of its own, a counterAudio set beforehand stays in use.
  if (engine::AudioSource* source = get_component<engine::AudioSource>()) counterAudio = source;
  lights(color_1);
  show_only(0);
  beep();
  co_await engine::wait_seconds(timeScale);

  lights(color_2);
  show_only(1);
  beep();
  co_await engine::wait_seconds(timeScale);

  lights(color_3);
  show_only(2);
  beep();
  co_await engine::wait_seconds(timeScale);

  lights(color_4);
  show_only(3);
  // Set before the beep so that it starts at the higher rate. Nothing here sets it back, so the
  // source keeps this pitch afterwards.
  if (engine::AudioSource* audio = counterAudio.get()) audio->set_pitch(kLastBeepPitch);
  beep();
  // With timeScale 2 the three earlier waits take 6 game seconds and this one 3, so the counters
  // vanish at 9.
  co_await engine::wait_seconds(kLastStepLength * timeScale);

  lights(color_4);
  show_only(-1);
  if (Race_Manager* race = world().find_first<Race_Manager>()) {
    for (Car_Position* car : world().find_all<Car_Position>()) car->displayPosition = race->showLocalPosition;
  } else {
    report("race", "no Race_Manager in the scene; rank markers left as they are");
  }
  // The wait comes from the first component found and holds for all of them; with none in the
  // scene the routine goes straight on to switching itself off.
  if (EasyCarAudio* first = world().find_first<EasyCarAudio>())
    co_await engine::wait_seconds(first->startSkidDuration);
  else
    report("audio", "no EasyCarAudio in the scene; no start-skid wait");

  for (EasyCarAudio* audio : world().find_all<EasyCarAudio>()) audio->raceIsStarted = true;
  object().set_active(false);
}

void Start_Counter::lights(const engine::Color& color) {
  if (Start_Neons* neons = startNeons.get())
    neons->Update_Neon(color);
  else
    report("startNeons", "no Start_Neons in the scene; start lights not set");
}

void Start_Counter::show_only(int index) {
  const std::array<engine::Object*, 4> counters{counter_0.get(), counter_1.get(), counter_2.get(), counter_3.get()};
  // Setting all four on each call means the previously shown counter need not be remembered: index
  // 1 turns 1 on and 0, 2 and 3 off. An empty slot is reported and the others still switch.
  for (int i = 0; i < int(counters.size()); ++i) {
    if (counters[size_t(i)])
      counters[size_t(i)]->set_active(i == index);
    else
      report("counter_" + std::to_string(i), "not set; that counter is skipped");
  }
}

void Start_Counter::beep() {
  if (engine::AudioSource* audio = counterAudio.get())
    audio->play();
  else
    report("counterAudio", "no audio source on the countdown's object; no beep");
}

void Start_Counter::reflect(engine::TypeBuilder<Start_Counter>& t) {
  t.field("color_0", &Start_Counter::color_0);
  t.field("color_1", &Start_Counter::color_1);
  t.field("color_2", &Start_Counter::color_2);
  t.field("color_3", &Start_Counter::color_3);
  t.field("color_4", &Start_Counter::color_4);
  t.field("counter_0", &Start_Counter::counter_0);
  t.field("counter_1", &Start_Counter::counter_1);
  t.field("counter_2", &Start_Counter::counter_2);
  t.field("counter_3", &Start_Counter::counter_3);
  t.field("currentCount", &Start_Counter::currentCount);
  t.field("counterAudio", &Start_Counter::counterAudio);
  t.field("timeScale", &Start_Counter::timeScale);
  t.field("startNeons", &Start_Counter::startNeons);
  t.operation("StartCounter", &Start_Counter::StartCounter);
}

}  // namespace Quenlar
