// The start countdown: the four counter steps with their lights and beeps, the rank markers and
// the cars' race flag after it, timed in game seconds at the race's time scale T.

#include "game/utility/Start_Counter.h"

#include "../ai/RaceTestWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"
#include "game/car/EasyCarAudio.h"
#include "game/utility/Start_Neons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

using namespace engine;
using Quenlar::EasyCarAudio;
using Quenlar::Race_Manager;
using Quenlar::Start_Counter;
using Quenlar::Start_Neons;

namespace {

const std::array<Color, 5> kColors{Color(0.1f, 0, 0, 1), Color(1, 0, 0, 1), Color(1, 0.5f, 0, 0.5f),
                                   Color(1, 1, 0, 1), Color(0, 4, 0, 1)};

// What the countdown shows after a frame.
struct Shown {
  int counter;      // the one counter shown, -1 none, -2 several
  int light;        // k of the color_k the lights have (emission included), -1 another
  bool markers;     // every car's displayPosition
  bool started;     // every car audio's raceIsStarted
  bool active;      // the countdown's own object
  float pitch;      // of the beep source
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{counter " << s.counter << ", light " << s.light << ", markers " << s.markers << ", started "
            << s.started << ", active " << s.active << ", pitch " << s.pitch << "}";
}

struct Change {
  int frame;  // frames after StartCounter(), 1/64 s each
  Shown shown;
  bool operator==(const Change&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Change& c) { return os << "@" << c.frame << " " << c.shown; }

class Countdown {
 public:
  // The race's scene: its manager (markers on), the lights, the countdown with its beep and four
  // hidden counters, and two cars whose first audio holds the start-skid time.
  void build(float T, bool with_audio = true, bool with_lights = true) {
    World& w = env.world();
    env.runtime().time().set_time_scale(T);
    race = racetest::make_race_manager(w);
    race->timeScale = T;
    race->showLocalPosition = true;
    if (with_lights) {
      neon = render::Material::create(nullptr, "Neon");
      w.create_object("Start Lights")->add_component<Start_Neons>()->neonMaterials.emplace_back(neon.get());
    }
    countdown = w.create_object("Countdown");
    if (with_audio) {
      beep_clip = AudioClip::from_samples("Beep", std::vector<float>(2400, 0.25f), 1, 48000);  // 0.05 s
      beep = countdown->add_component<AudioSource>();
      beep->set_play_on_awake(false);
      beep->set_clip(beep_clip.get());
    }
    counter = countdown->add_component<Start_Counter>();
    counter->timeScale = T;
    counter->color_0 = kColors[0];
    counter->color_1 = kColors[1];
    counter->color_2 = kColors[2];
    counter->color_3 = kColors[3];
    counter->color_4 = kColors[4];
    std::array<Ref<Object>*, 4> slots{&counter->counter_0, &counter->counter_1, &counter->counter_2, &counter->counter_3};
    for (size_t i = 0; i < 4; ++i) {
      counters[i] = w.create_object("Counter " + std::to_string(i), countdown);
      counters[i]->set_active(false);
      *slots[i] = counters[i];
    }
    for (const char* name : {"Blue", "Red"}) {
      cars.push_back(racetest::make_car(w, name, cars.empty() ? "Player" : "Racer", Vec3(0.0f)));
      audios.push_back(cars.back().root->add_component<EasyCarAudio>());
    }
    audios[1]->startSkidDuration = 9.0f;  // only the first one counts
  }

  Shown shown() const {
    Shown s{-1, -1, true, true, countdown->active_self(), beep ? beep->pitch() : 0.0f};
    for (int i = 0; i < 4; ++i)
      if (counters[size_t(i)]->active_self()) s.counter = s.counter == -1 ? i : -2;
    if (neon)
      for (int k = 0; k < 5; ++k)
        if (Color::from(neon->color()) == kColors[size_t(k)] &&
            Color::from(neon->get_color("_EmissionColor")) == kColors[size_t(k)] * 1.27f)
          s.light = k;
    for (auto& c : cars) s.markers = s.markers && c.position->displayPosition;
    for (EasyCarAudio* a : audios) s.started = s.started && a->raceIsStarted;
    return s;
  }

  // Starts the countdown and runs `frames` frames; returns every change of what is shown, and the
  // frames in which a beep began.
  std::vector<Change> run(int frames, std::vector<int>* beeps = nullptr) {
    counter->StartCounter();
    std::vector<Change> changes{{0, shown()}};
    bool was_playing = beep && beep->is_playing();
    if (beeps && was_playing) beeps->push_back(0);
    for (int f = 1; f <= frames; ++f) {
      env.frames(1);
      if (!(shown() == changes.back().shown)) changes.push_back({f, shown()});
      const bool playing = beep && beep->is_playing();
      if (beeps && playing && !was_playing) beeps->push_back(f);
      was_playing = playing;
    }
    return changes;
  }

  racetest::RaceRuntime env;
  std::shared_ptr<render::Material> neon;
  std::shared_ptr<AudioClip> beep_clip;
  Race_Manager* race = nullptr;
  Object* countdown = nullptr;
  AudioSource* beep = nullptr;
  Start_Counter* counter = nullptr;
  std::array<Object*, 4> counters{};
  std::vector<racetest::RaceCar> cars;
  std::vector<EasyCarAudio*> audios;
};

TEST(CountdownTest, StepsLastOneRealSecondEachAtAnyTimeScale) {
  for (float T : {1.0f, 2.0f}) {
    SCOPED_TRACE(T);
    Countdown c;
    c.build(T);
    c.env.frames(1);  // start: the lights take color_0
    EXPECT_EQ(c.shown(), (Shown{-1, 0, false, false, true, 1.0f}));

    // 2.3 game seconds of start skid end in the first frame at or after them.
    const int skid_end = 288 + int(std::ceil(2.3f / T * 64.0f));
    std::vector<int> beeps;
    const std::vector<Change> expected = {
        {0, {0, 1, false, false, true, 1.0f}},
        {64, {1, 2, false, false, true, 1.0f}},
        {128, {2, 3, false, false, true, 1.0f}},
        {192, {3, 4, false, false, true, 1.23f}},
        {288, {-1, 4, true, false, true, 1.23f}},  // 4.5 s: counters off, markers as the manager says
        {skid_end, {-1, 4, true, true, false, 1.23f}},
    };
    EXPECT_EQ(c.run(skid_end + 64, &beeps), expected);
    EXPECT_EQ(beeps, (std::vector<int>{0, 64, 128, 192}));
  }
}

TEST(CountdownTest, MarkersFollowTheManagersSwitch) {
  Countdown c;
  c.build(1.0f);
  c.race->showLocalPosition = false;
  c.cars[0].position->displayPosition = true;  // as a settings change might have left it
  c.env.frames(1);
  c.run(300);
  EXPECT_FALSE(c.cars[0].position->displayPosition);
  EXPECT_FALSE(c.cars[1].position->displayPosition);
}

TEST(CountdownTest, WithoutBeepOrLightsItStillCountsDownAndSaysSoOnce) {
  Countdown c;
  c.build(1.0f, false, false);
  log::Capture capture;
  c.env.frames(1);
  const std::vector<Change> changes = c.run(500);
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[4].frame, 288);
  EXPECT_EQ(changes.back().shown, (Shown{-1, -1, true, true, false, 0.0f}));
  EXPECT_EQ(std::count_if(capture.lines().begin(), capture.lines().end(),
                          [](const LogLine& l) { return l.text.find("Start_Counter") != std::string::npos; }),
            2);  // each once, though every step meets them
  EXPECT_TRUE(capture.contains("Countdown: Start_Counter.startNeons: no Start_Neons in the scene"));
  EXPECT_TRUE(capture.contains("Countdown: Start_Counter.counterAudio: no audio source on the countdown's object"));
}

}  // namespace
