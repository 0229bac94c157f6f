// The race's life as the content gives it: what every car template carries for racing (nitro,
// dents, bumpers with collision effects, rain), and the dressing of a race scene (HUD gauges,
// zones, gates, crates, wind, turning and scrolling objects, the rain track's storm), run as a
// player would meet them.
//
// The dressing is tried on a fixture: the free-drive scene on the rain track's race data, with
// the HUD canvas the race scene provides, dressed and registered under the rain scene's name.
#include "ContentRuntime.h"

#include "content/tools/scene/DocParts.h"
#include "content/tools/scene/RaceDressing.h"
#include "content/tools/scene/SceneBuilder.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/app/InputScript.h"
#include "engine/core/Object.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "effects/skid_marks/Skidmarks_Manager.h"
#include "engine/physics/BoxCollider.h"
#include "game/RaceRunner.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Crack_Trigger.h"
#include "game/ai/Race_Manager.h"
#include "game/ai/WrongWay_Manager.h"
#include "game/car/CarDamage.h"
#include "game/car/CollisionEffects.h"
#include "game/car/EasyCarAudio.h"
#include "game/car/EasyCarController.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Nitro.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/RPM.h"
#include "game/utility/Racer_Nitro.h"
#include "game/utility/RainLights.h"
#include "game/utility/Rain_Effect.h"
#include "game/utility/Screen_Mud.h"
#include "game/utility/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A missing file is recorded as a failure but does not stop here: parsing the empty stream then
// throws and ends the test.
json read(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return json::parse(in);
}

// Tells whether the emitter is switched on, not whether particles are still in the air. A null
// object, or one without a particle system, counts as off.
bool emitting(const engine::Object* o) {
  const auto* ps = o ? o->get_component<engine::render::ParticleSystem>() : nullptr;
  return ps && ps->emission().enabled;
}

// Each car template alone in a dry scene: the race features bind to the template's own parts.
TEST(RaceLifeTemplates, EveryCarCarriesNitroDamageBumpersAndRain) {
  int cars = 0;
  for (const auto& entry : fs::directory_iterator(contenttest::kContentDir + "/templates")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().string());
    ++cars;
    // A new runtime for each template, so that world-wide searches such as the one for bumpers
    // below find this car's parts only.
    contenttest::ContentRuntime content;
    engine::TestRunner& run = *content.runner;
    json doc = read(entry.path());
    // The template file is itself loaded as the scene, under a name that is not the rain track's.
    doc["name"] = "Dry_Test";
    ASSERT_TRUE(run.load_json(doc.dump())) << run.error();
    run.step(2);
    engine::Object* car = &run.world().find_first<Quenlar::EasyCarController>()->object();
    ASSERT_NE(car, nullptr);
    const bool player = car->tag() == "Player";

    // The player's car and the racers carry different nitro components, and no car may have both,
    // so each branch checks that the other one is absent. The flame references are copied out so
    // that one loop can check either kind.
    std::vector<engine::Ref<engine::Object>> flames;
    if (player) {
      auto* nitro = car->get_component<Quenlar::Nitro_Feature>();
      ASSERT_NE(nitro, nullptr);
      EXPECT_TRUE(nitro->nitroSource);
      EXPECT_EQ(car->get_component<Quenlar::Racer_Nitro>(), nullptr);
      flames = nitro->nitroParticles;
    } else {
      auto* nitro = car->get_component<Quenlar::Racer_Nitro>();
      ASSERT_NE(nitro, nullptr);
      EXPECT_TRUE(nitro->nitroSource);
      EXPECT_EQ(car->get_component<Quenlar::Nitro_Feature>(), nullptr);
      flames = nitro->nitroParticles;
    }
    ASSERT_FALSE(flames.empty());
    for (const auto& f : flames) {
      ASSERT_TRUE(f);
      EXPECT_NE(f->get_component<engine::render::ParticleSystem>(), nullptr);
      EXPECT_FALSE(emitting(f.get())) << "flames are off until nitro burns";
    }

    auto* damage = car->get_component<Quenlar::CarDamage>();
    ASSERT_NE(damage, nullptr);
    ASSERT_EQ(damage->meshfilters.size(), 1u);
    ASSERT_EQ(damage->originalMeshData.size(), 1u);
    EXPECT_GT(damage->originalMeshData[0].permaVerts.size(), 1000u) << "the body shell's vertices are readable";

    const auto bumpers = run.world().find_all<Quenlar::CollisionEffects>();
    ASSERT_EQ(bumpers.size(), 2u);
    // Both bumpers must point at the audio component on the car's root, the one whose collision
    // sound and sparks the bumper test below watches.
    for (auto* b : bumpers) EXPECT_EQ(b->carAudio.get(), car->get_component<Quenlar::EasyCarAudio>());

    // A dry scene: no spray, no drops, the wheel smoke as the settings have it.
    auto* rain = car->get_component<Quenlar::Rain_Effect>();
    ASSERT_NE(rain, nullptr);
    ASSERT_TRUE(rain->rainEffect);
    EXPECT_FALSE(rain->rainEffect->active_self());
    auto* controller = car->get_component<Quenlar::EasyCarController>();
    // Only the player's car has a rainParticle; racers must leave it unset.
    EXPECT_EQ(bool(controller->rainParticle), player);
    if (player) {
      EXPECT_FALSE(controller->rainParticle->active_self());
    }
  }
  // Guards against a nearly empty folder, where the loop would pass without having checked much.
  EXPECT_GE(cars, 2);
}

// A front bumper hit at 12 m/s: the car's collision sound and sparks go off, and the body shell
// is dented near the bumper only.
TEST(RaceLifeTemplates, BumperHitSoundsAndDentsTheBody) {
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  json car = read(contenttest::kContentDir + "/templates/Rally_Hatch.json")["objects"][0];
  // Starts a little above the ground, whose top is at y = -0.5 + 1 / 2 = 0, so that the car drops
  // onto its wheels instead of beginning inside the floor.
  car["transform"]["position"] = {0, 0.6, 0};
  json ground = content::scene::doc::object("Ground", {0, -0.5, 0});
  ground["components"] = json::array({json{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}});
  ground["tag"] = "Ground";
  // The wall is 1 deep and centred at z = 9, so its near face is at z = 8.5. At 12 m/s and 50
  // steps a second the 60 frames below cover up to 14.4 m, enough to reach it.
  json wall = content::scene::doc::object("Wall", {0, 1, 9});
  wall["components"] = json::array({json{{"type", "BoxCollider"}, {"size", {8, 2, 1}}}});
  json scene{{"name", "Bumper_Test"}, {"objects", {ground, wall, car}}};
  ASSERT_TRUE(run.load_json(scene.dump())) << run.error();
  run.step(25);  // settled on its wheels
  engine::Object* root = run.find("Rally_Hatch");
  ASSERT_NE(root, nullptr);
  auto* body = root->get_component<engine::RigidBody>();
  auto* audio = root->get_component<Quenlar::EasyCarAudio>();
  auto* damage = root->get_component<Quenlar::CarDamage>();
  ASSERT_TRUE(body && audio && damage && audio->collisionSource);
  // A copy taken before the hit; the dents are measured against it afterwards.
  const std::vector<engine::Vec3> before = damage->originalMeshData.at(0).permaVerts;
  body->set_velocity({0, 0, 12});
  bool sounded = false, sparked = false;
  for (int f = 0; f < 60 && !(sounded && sparked); ++f) {
    run.step();
    // Sideways drift is removed and a rebound is cut to zero, so the front keeps facing the wall;
    // the vertical part is left to the simulation.
    body->set_velocity({0, body->velocity().y, std::max(body->velocity().z, 0.0f)});
    // Both flags stick once set, since the sound and the sparks may start in different frames and
    // one may be over before the other is seen.
    sounded = sounded || audio->collisionSource->is_playing();
    sparked = sparked || emitting(audio->collisionSpark.get());
  }
  EXPECT_TRUE(sounded);
  EXPECT_TRUE(sparked);
  engine::render::MeshFilter* shell = damage->meshfilters.at(0).get();
  ASSERT_NE(shell, nullptr);
  const auto& after = shell->mesh()->vertices();
  ASSERT_EQ(after.size(), before.size());
  float front_moved = 0.0f, rear_moved = 0.0f;
  for (size_t i = 0; i < after.size(); ++i) {
    // A vertex belongs to the front when its undented z is above 1 in the shell's own space, and
    // to the rear otherwise. Each side keeps its largest shift.
    const float d = glm::length(after[i] - before[i]);
    (before[i].z > 1.0f ? front_moved : rear_moved) = std::max(before[i].z > 1.0f ? front_moved : rear_moved, d);
  }
  EXPECT_GT(front_moved, 0.01f);
  // Exact zero holds only if vertices out of the dent's reach are left untouched; even a rounding
  // difference would fail here.
  EXPECT_EQ(rear_moved, 0.0f);
}

// Builds the fixture in a fixed order: the free-drive scene, then the "Race UI" canvas, and the
// dressing last, because add_race_dressing throws when that object is absent.
json dressed_rain_scene() {
  const fs::path track_file = contenttest::kContentDir + "/tracks/Race_Track_2.json";
  const json track = read(track_file);
  const json car = read(contenttest::kContentDir + "/templates/Rally_Hatch.json");
  json scene = content::scene::free_drive_scene("Race_Track_2", track, track_file.string(), car);
  json ui = content::scene::doc::object("Race UI");
  ui["layer"] = "UI";
  ui["components"].push_back(json{{"type", "Canvas"}, {"reference_resolution", {1280, 720}}});
  scene["objects"].push_back(ui);
  content::scene::add_race_dressing(scene, track, track_file.string());
  return scene;
}

TEST(RaceLifeDressing, NeedsTheHudCanvasAndTheCentreLine) {
  const json track = read(contenttest::kContentDir + "/tracks/Race_Track_2.json");
  // The track is valid here, so the only thing wrong is the lack of a "Race UI" object.
  json bare{{"name", "Bare"}, {"objects", json::array()}};
  try {
    content::scene::add_race_dressing(bare, track, "t.json");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Race UI"), std::string::npos) << e.what();
  }
  // With the UI object present the check gets as far as the centre line, whose fourth point now
  // has 2 numbers in place of 4. The message must begin with the file name passed in and count the
  // point from 0.
  json ui_only{{"name", "UI"}, {"objects", {content::scene::doc::object("Race UI")}}};
  json broken = track;
  broken["centerline"][3] = {1, 2};
  try {
    content::scene::add_race_dressing(ui_only, broken, "t.json");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "t.json: centerline[3]: expected [x, y, z, width]");
  }
}

// The rain track's dressing over its first seconds: rain on, HUD bound, nitro burning on the key,
// a thunder flash, the windmill turning and the board scrolling; then the zones where the road is.
TEST(RaceLifeDressing, RainTrackComesAlive) {
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  ASSERT_TRUE(run.load_json(dressed_rain_scene().dump())) << run.error();
  run.step(3);
  engine::Object* car = run.world().find_with_tag("Player");
  ASSERT_NE(car, nullptr);
  auto* controller = car->get_component<Quenlar::EasyCarController>();
  ASSERT_TRUE(controller->rainParticle);
  EXPECT_TRUE(controller->rainParticle->active_in_hierarchy()) << "the thunder switches the player's rain on";
  EXPECT_TRUE(car->get_component<Quenlar::Rain_Effect>()->rainEffect->active_in_hierarchy());
  EXPECT_FALSE(controller->enableWheelEffects);

  auto* rpm = run.find_first<Quenlar::RPM>();
  ASSERT_NE(rpm, nullptr);
  EXPECT_EQ(rpm->carController.get(), controller);
  auto* manager = run.find_first<Quenlar::WrongWay_Manager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->blockers.size(), 6u);
  for (const auto& gate : manager->blockers) EXPECT_FALSE(gate->get_component<engine::render::MeshRenderer>()->enabled());

  // Nitro on the player's key (the race manager would release it at the start).
  auto* nitro = run.find_first<Quenlar::Nitro>();
  auto* tank = car->get_component<Quenlar::Nitro_Feature>();
  auto* body = car->get_component<engine::RigidBody>();
  ASSERT_TRUE(nitro && tank && body);
  ASSERT_EQ(nitro->nitroController.get(), tank);
  // Read before the burn, because the body is then expected to weigh a third of it.
  const float mass = body->mass();
  tank->raceIsStarted = true;
  // PC_Mode decides which way in is tried: the key bound in InputSystem, or the direct call.
  if (nitro->PC_Mode) run.press(run.find_first<Quenlar::InputSystem>()->Nitro);
  else nitro->Apply_Nitro();
  run.step(10);
  EXPECT_LT(tank->Amount, 100.0f);
  EXPECT_NEAR(body->mass(), mass / 3.0f, 1e-3f);
  EXPECT_TRUE(emitting(tank->nitroParticles.at(0).get()));
  EXPECT_TRUE(tank->nitroSource->is_playing());
  auto* mud = run.find_first<Quenlar::Screen_Mud>();
  ASSERT_TRUE(mud && mud->mudImage);
  EXPECT_GT(mud->mudImage->color.a, 0.1f) << "burning nitro splashes the screen";
  // The gauge shows the tank as a share of 100, so 80 left fills 0.8 of it.
  EXPECT_FLOAT_EQ(nitro->nitroSliderPC->fill_amount(), tank->Amount / 100.0f);

  auto* rotor = run.find("Windmill/Rotor");
  auto* board = run.find("Scrolling Board/Screen");
  ASSERT_TRUE(rotor && board);
  const engine::Quat turned = rotor->transform().local_rotation();
  auto* storm = run.find_first<Quenlar::RainLights>();
  ASSERT_TRUE(storm && storm->rLight && storm->ThunderMat);
  engine::render::Material* bolt = storm->ThunderMat->shared_material();
  ASSERT_NE(bolt, nullptr);
  bool flashed = false;
  // Up to 600 frames, 12 seconds at 50 a second. The light and the bolt's glow must be bright in
  // the same frame, so a flash that drives only one of them fails.
  for (int f = 0; f < 600 && !flashed; ++f) {
    run.step();
    flashed = storm->rLight->intensity > 1.5f && bolt->get_color("_EmissionColor").r > 5.0f;
  }
  EXPECT_TRUE(flashed) << "a flash within the longest pause";
  // The dot product of two unit quaternions is the cosine of half the angle between them, and its
  // sign is dropped because q and -q are the same rotation. Below 0.9999 means the rotor stands
  // more than about 1.6 degrees from where it was.
  EXPECT_LT(std::abs(glm::dot(turned, rotor->transform().local_rotation())), 0.9999f);
  EXPECT_GT(board->get_component<engine::render::MeshRenderer>()->shared_material()->main_texture_offset().x, 0.1f);

  auto* timer = run.find_first<Quenlar::Timer>();
  ASSERT_TRUE(timer && timer->timerLabel);
  // At most 3 + 10 + 600 frames have run, about 12 seconds, so the minutes must still read 00
  // while the rest has moved on.
  EXPECT_EQ(timer->timerLabel->text.substr(0, 5), "00 : ");
  EXPECT_NE(timer->timerLabel->text, "00 : 00 : 00");
}

// Cars put down on the road where the zone and the crates stand: the zone limits the car's top
// speed, and the crates come loose and are removed.
TEST(RaceLifeDressing, ZonesActWhereTheyStandOnTheRoad) {
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  ASSERT_TRUE(run.load_json(dressed_rain_scene().dump())) << run.error();
  run.step(3);
  engine::Object* car = run.world().find_with_tag("Player");
  auto* controller = car->get_component<Quenlar::EasyCarController>();
  auto* body = car->get_component<engine::RigidBody>();
  const float top = controller->maxSpeed;
  // Puts the car at the named object, shifted along its forward axis and turned to match it, and
  // stops all motion so that nothing carries over from the previous place. A failed ASSERT in here
  // leaves only the lambda, not the test.
  auto drop_at = [&](const std::string& path, float along) {
    engine::Object* o = run.find(path);
    ASSERT_NE(o, nullptr) << path;
    const engine::Transform& t = o->transform();
    car->transform().set_position_and_rotation(t.position() + t.forward() * along, t.rotation());
    body->set_velocity(engine::Vec3(0.0f));
    body->set_angular_velocity(engine::Vec3(0.0f));
  };
  drop_at("Speed Zone", 0.0f);
  run.step(5);
  EXPECT_EQ(controller->maxSpeed, 40.0f);
  // 60 units further on the car is outside the zone, and the top speed noted at the start must
  // come back exactly.
  drop_at("Speed Zone", 60.0f);
  run.step(5);
  EXPECT_EQ(controller->maxSpeed, top);

  auto* crack = run.find_first<Quenlar::Crack_Trigger>();
  ASSERT_NE(crack, nullptr);
  engine::Object* crate = crack->crackRigids.at(0).get();
  ASSERT_NE(crate, nullptr);
  // The crates stand without a rigid body until a car sets them off; gaining one is the sign that
  // they came loose.
  EXPECT_EQ(crate->get_component<engine::RigidBody>(), nullptr);
  // The negative offset puts the car's origin 2.5 units short of the crates, facing them.
  drop_at("Breakable Crates", -2.5f);
  run.step(5);
  EXPECT_TRUE(crack->startDestroy);
  EXPECT_NE(crate->get_component<engine::RigidBody>(), nullptr);
  // 260 frames are 5.2 seconds at 50 a second, time for the delayed removal. Afterwards the crates
  // are looked up by path, since crack and crate may point at destroyed objects.
  run.step(260);
  EXPECT_EQ(run.find("Breakable Crates"), nullptr);
}

// The strongest period of the left channel between 30 and 400 Hz, by autocorrelation, in Hz.
float fundamental(const std::vector<float>& stereo, int rate) {
  // Multiplies the signal by itself shifted by each lag in range and returns the rate divided by
  // the lag with the largest sum: at 48000 Hz a best lag of 480 samples gives 100 Hz. Samples are
  // interleaved, so the even ones are the left channel. Silence or empty input yields no positive
  // sum and returns 0.
  std::vector<float> x;
  for (size_t i = 0; i < stereo.size(); i += 2) x.push_back(stereo[i]);
  // A constant offset would add to the sum at every lag and flatten the peak, so it is removed
  // first.
  float mean = 0.0f;
  for (float v : x) mean += v;
  mean /= static_cast<float>(x.size());
  for (float& v : x) v -= mean;
  int best_lag = 0;
  double best = 0.0;
  // At 48000 Hz this runs from lag 120 (400 Hz) to lag 1600 (30 Hz). Longer lags sum fewer
  // products and a tie keeps the earlier lag, so the period itself tends to win over its
  // multiples, which would read an octave or more too low.
  for (int lag = rate / 400; lag <= rate / 30; ++lag) {
    double r = 0.0;
    for (size_t i = 0; i + static_cast<size_t>(lag) < x.size(); ++i) r += double(x[i]) * x[i + static_cast<size_t>(lag)];
    if (r > best) best = r, best_lag = lag;
  }
  return best_lag > 0 ? static_cast<float>(rate) / static_cast<float>(best_lag) : 0.0f;
}

// Both channels go into one figure, summed in double so that many small squares are not lost to
// rounding. Empty input gives 0 instead of a division by zero. For scale, a full-scale sine gives
// about 0.707.
float rms(const std::vector<float>& stereo) {
  double sum = 0.0;
  for (float v : stereo) sum += double(v) * v;
  return stereo.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / double(stereo.size())));
}

// Writes a 44-byte header and then the samples as they lie in memory, which suits the format on a
// little-endian machine. If the path cannot be opened, nothing is written and no error is raised.
void write_wav(const std::string& path, const std::vector<float>& stereo, int rate) {
  std::ofstream out(path, std::ios::binary);
  // Writes the lowest bytes of v, least significant first, as RIFF fields need.
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(stereo.size() * 4);
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the fmt chunk and 8
  // for the data header make 36. One second at 48000 Hz holds 384000 data bytes, so the field
  // reads 384036.
  put(36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  put(3, 2);  // 32-bit float
  put(2, 2);
  put(static_cast<std::uint32_t>(rate), 4);
  // Bytes per second: 2 channels of 4 bytes make 8 a frame, which is also the block size that
  // follows.
  put(static_cast<std::uint32_t>(rate * 8), 4);
  put(8, 2);
  put(32, 2);
  out.write("data", 4);
  put(data, 4);
  out.write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(data));
}

// The player car's engine heard through the loopback device at low and high revs, with the
// controller held still so only the audio's pitch follows the revs: the engine is audible and
// its note rises with the revs as the pitch range says (0.43 .. 1.2). With
// OFFROAD_AUDIO_DUMP=<dir> the two rendered seconds are written there as WAV files.
TEST(RaceLifeAudio, EngineNoteRisesWithTheRevs) {
  constexpr int kRate = 48000;
  // The current settings store is shared by the whole process, so the test works on one in memory
  // and keeps the old one to put back at the end.
  auto previous = engine::SettingsStore::set_current(
      std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
  engine::register_engine_types();
  game::register_game_types();
  {
    // The inner scope destroys the runner and its audio before the settings store they ran on is
    // replaced.
    engine::TestRunner run(0.02f);
    engine::Runtime& rt = run.runtime();
    engine::data::register_content(rt, contenttest::kContentDir);
    // With the loopback device the test pulls the sound itself through render(), so it depends
    // neither on sound hardware nor on real time.
    engine::AudioSubsystem* audio = engine::install_audio(rt, engine::AudioDevice::open_loopback(kRate));
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->system().device().kind(), engine::AudioDevice::Kind::Loopback);
    engine::EngineSetup setup;
    setup.content_dir = contenttest::kContentDir;
    engine::install_engine_subsystems(rt, setup);
    engine::install_content_loaders(rt, contenttest::kContentDir, nullptr);

    json car = read(contenttest::kContentDir + "/templates/Rally_Hatch.json")["objects"][0];
    json ear = content::scene::doc::object("Ear", {0, 1, -3});
    ear["components"].push_back(json{{"type", "AudioListener"}});
    json ground = content::scene::doc::object("Ground", {0, -0.5, 0});
    ground["components"] = json::array({json{{"type", "BoxCollider"}, {"size", {50, 1, 50}}}});
    json scene{{"name", "Engine_Test"}, {"objects", {ground, ear, car}}};
    ASSERT_TRUE(run.load_json(scene.dump())) << run.error();
    run.step(2);
    auto* controller = run.find_first<Quenlar::EasyCarController>();
    auto* engine_audio = run.find_first<Quenlar::EasyCarAudio>();
    ASSERT_TRUE(controller && engine_audio && engine_audio->engineSource);
    controller->set_enabled(false);
    const char* dump_dir = std::getenv("OFFROAD_AUDIO_DUMP");
    float heard[2] = {0, 0};
    const float revs[2] = {0.1f, 0.9f};
    for (int k = 0; k < 2; ++k) {
      controller->Revs = revs[k];
      // A step of 0.02 s closes 5 x 0.02 = 0.1 of the gap. After 80 frames 0.9^80, about 0.0002,
      // of it is left, far inside the 0.01 tolerance below.
      run.step(80);  // the pitch settles (it follows by 5 x dt a frame)
      const float pitch = engine_audio->engineSource->pitch();
      // Revs of 0.1 give a pitch of 0.507, and revs of 0.9 give 1.123.
      EXPECT_NEAR(pitch, 0.43f + (1.2f - 0.43f) * revs[k], 0.01f);
      audio->system().device().render(kRate / 10);  // what was mixed before the pitch settled
      const std::vector<float> second = audio->system().device().render(kRate);
      EXPECT_GT(rms(second), 0.01f) << "audible at revs " << revs[k];
      EXPECT_LT(rms(second), 0.5f);
      heard[k] = fundamental(second, kRate);
      // The file names carry the revs as a percentage, 10 and 90. The directory must exist
      // already, as nothing here creates it.
      if (dump_dir)
        write_wav(std::string(dump_dir) + "/engine_revs_" + std::to_string(int(revs[k] * 100)) + ".wav", second, kRate);
    }
    // fundamental() returns 0 when it finds no period, and the ratio below divides by this value.
    ASSERT_GT(heard[0], 0.0f);
    // 1.123 / 0.507 is about 2.21, with a margin of about 0.33 either way. Comparing a ratio
    // leaves the recording's own base note out of the result.
    const float expected = (0.43f + 0.77f * revs[1]) / (0.43f + 0.77f * revs[0]);
    EXPECT_NEAR(heard[1] / heard[0], expected, 0.15f * expected) << heard[0] << " Hz -> " << heard[1] << " Hz";
  }
  engine::SettingsStore::set_current(std::move(previous));
}

// The rain track's race under the autopilot, on the scripted input of the player's run
// (content/scripts/race_life_test.txt: the start key, then the nitro key held for 2.5 s on the first
// straight), through the first half minute of racing: rain on every car, a thunder flash, skid
// marks laid, nitro flames on the player and on racers, the gauges moving, the gate behind the
// player solid, and every car under way. RACE_LIFE_TRACE=1 prints the frames of the flashes, the
// burns and the first marks (to pick the run's screenshot frames).
TEST(RaceLifeRace, RainTrackRaceUnderTheAutopilot) {
  constexpr int kFps = 50;
  if (!fs::exists(contenttest::kContentDir + "/scenes/Race_Track_2.json")) GTEST_SKIP() << "no race scene built";
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  game::set_autopilot(true);
  // The autopilot is a global switch. The destructor turns it off on every way out of the test, a
  // failed ASSERT included, so that later tests do not inherit it.
  struct Off {
    ~Off() { game::set_autopilot(false); }
  } off;
  // Seeded before the scene loads, so that draws made while it starts up repeat from run to run as
  // well.
  run.runtime().random().seed(7);
  ASSERT_TRUE(run.load_scene("Race_Track_2")) << run.error();
  std::string error;
  auto script = engine::InputScript::load(std::string(OFFROAD_SOURCE_ROOT) + "/content/scripts/race_life_test.txt", &error);
  ASSERT_TRUE(script) << error;
  run.play(*script);
  const bool trace = std::getenv("RACE_LIFE_TRACE") != nullptr;
  auto* race = run.find_first<Quenlar::Race_Manager>();
  auto* storm = run.find_first<Quenlar::RainLights>();
  auto* skids = run.find_first<Quenlar::Skidmarks_Manager>();
  auto* gates = run.find_first<Quenlar::WrongWay_Manager>();
  auto* rpm = run.find_first<Quenlar::RPM>();
  auto* timer = run.find_first<Quenlar::Timer>();
  ASSERT_TRUE(race && storm && storm->rLight && skids && gates && rpm && timer);
  // Waits up to 1000 frames for the release; the measurements below begin there.
  ASSERT_TRUE(run.step_until([&] { return race->released(); }, 20 * kFps)) << "the script's start key starts the race";
  engine::Object* player = run.world().find_with_tag("Player");
  ASSERT_NE(player, nullptr);
  auto* tank = player->get_component<Quenlar::Nitro_Feature>();
  ASSERT_NE(tank, nullptr);
  if (trace) std::printf("released at frame %d with %d marks\n", int(run.frames()), skids->numMarks);

  // A light already lit at the release counts as a flash. The needle limits start at the far ends
  // of what the angle formula below can give, so the first reading replaces them.
  bool flashed = storm->rLight->intensity > 0.0f, player_flames = false, racer_flames = false;
  float lowest_tank = 100.0f, lowest_needle = 360.0f, highest_needle = -360.0f;
  int highest_gear = 0;
  const uint64_t released_at = run.frames();
  int marks = skids->numMarks;
  bool lit = false, burning = false;
  for (int f = 0; f < 30 * kFps; ++f) {
    run.step();
    const bool lit_now = storm->rLight->intensity > 1.0f, burning_now = emitting(tank->nitroParticles.at(0).get());
    // frames() counts finished steps, so the frame just run has the number one below it: after
    // 1401 steps it is frame 1400.
    if (trace && lit_now != lit) std::printf("frame %d: flash %s\n", int(run.frames()) - 1, lit_now ? "on" : "off");
    if (trace && burning_now != burning) std::printf("frame %d: nitro %s\n", int(run.frames()) - 1, burning_now ? "on" : "off");
    if (trace && skids->numMarks != marks && !skids->skidmarks.empty()) {
      // numMarks can run past the array's size, so the newest mark is found modulo that size: with
      // 1024 slots and 1025 marks it is in slot 0.
      const engine::Vec3 at = skids->skidmarks[size_t(skids->numMarks - 1) % skids->skidmarks.size()].pos;
      std::printf("frame %d: %d marks, the last at (%.0f, %.0f, %.0f)\n", int(run.frames()) - 1, skids->numMarks, at.x,
                  at.y, at.z);
    }
    lit = lit_now;
    burning = burning_now;
    marks = skids->numMarks;
    flashed = flashed || lit_now;
    player_flames = player_flames || burning_now;
    for (auto* racer : run.world().find_all<Quenlar::Racer_Nitro>())
      racer_flames = racer_flames || emitting(racer->nitroParticles.at(0).get());
    lowest_tank = std::min(lowest_tank, tank->Amount);
    // For a turn about z, the quaternion's z and w are the sine and cosine of half the angle, so
    // atan2 gives the half and the factor 2 the whole. A rotation of -90 degrees has z = -0.707
    // and w = 0.707 and comes out as +90 clockwise.
    const engine::Quat q = rpm->targetObject->transform().local_rotation();
    const float needle = -2.0f * std::atan2(q.z, q.w) * 57.29578f;  // degrees clockwise
    lowest_needle = std::min(lowest_needle, needle);
    highest_needle = std::max(highest_needle, needle);
    // atoi gives 0 for text that is not a number, so a letter on the gear display cannot raise the
    // maximum.
    highest_gear = std::max(highest_gear, std::atoi(rpm->gear->text.c_str()));
  }
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(player_flames);
  EXPECT_TRUE(racer_flames);
  EXPECT_LT(lowest_tank, 20.0f) << "the key burnt most of the tank";
  EXPECT_GT(tank->Amount, lowest_tank) << "and it refills";
  EXPECT_GT(highest_needle - lowest_needle, 30.0f) << "the needle swings with the revs";
  EXPECT_GE(highest_gear, 3);
  EXPECT_GT(skids->numMarks, 0);
  const std::string clock = timer->timerLabel->text;  // "MM : SS : HH"
  // Checked first, because cutting fixed positions out of a shorter text could throw. In "00 : 30
  // : 12" the minutes start at 0 and the seconds at 5, which gives 30, the length of the
  // 1500-frame loop.
  ASSERT_EQ(clock.size(), 12u) << clock;
  EXPECT_GE(std::stoi(clock.substr(0, 2)) * 60 + std::stoi(clock.substr(5, 2)), 30) << clock;

  for (const auto& p : race->carPositions) {
    ASSERT_TRUE(p);
    SCOPED_TRACE(p->RacerName);
    auto* rain = p->object().get_component<Quenlar::Rain_Effect>();
    ASSERT_NE(rain, nullptr);
    EXPECT_TRUE(rain->rainEffect->active_in_hierarchy());
    EXPECT_FALSE(p->object().get_component<Quenlar::EasyCarController>()->enableWheelEffects);
    // Progress counted across laps at 12 checkpoints a lap: checkpoint 2 of lap 1 gives 2 and
    // checkpoint 0 of lap 2 gives 12, so a car that has just begun a new lap is not taken for one
    // that never left.
    EXPECT_GE(p->currentCheckpoint + 12 * (p->currentLap - 1), 2) << "under way";
  }
  EXPECT_TRUE(player->get_component<Quenlar::EasyCarController>()->rainParticle->active_in_hierarchy());
  // The player passed at least the first gate: exactly one gate is solid, behind it.
  ASSERT_EQ(gates->blockers.size(), 6u);
  int solid = 0;
  // A gate lets cars through while its collider is a trigger, so those that are not are counted as
  // solid.
  for (const auto& g : gates->blockers) solid += g->get_component<engine::BoxCollider>()->is_trigger() ? 0 : 1;
  EXPECT_EQ(solid, 1);
  // currentBlocker is the gate still ahead, so the one behind the player is the index before it,
  // wrapping from 0 to 5 in the ring of six.
  const int behind = gates->currentBlocker == 0 ? 5 : gates->currentBlocker - 1;
  EXPECT_FALSE(gates->blockers[size_t(behind)]->get_component<engine::BoxCollider>()->is_trigger());
  EXPECT_GT(run.frames(), released_at);
}

}  // namespace
