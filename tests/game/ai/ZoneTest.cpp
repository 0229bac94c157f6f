// Track zones: speed limits by tag through direct contacts and a car driven through a real
// trigger box, the wrong-way gates closing behind the player and letting racers through, and a
// breakable object falling apart and being removed once, at frames of 1/64 s.

#include "game/ai/Speed_Limiter.h"

#include "RaceTestWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/ai/Crack_Trigger.h"
#include "game/ai/WrongWay_Manager.h"
#include "game/ai/WrongWay_Trigger.h"
#include "game/car/EasyCarController.h"
#include "game/utility/Racer_Nitro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using Quenlar::Crack_Trigger;
using Quenlar::EasyCarController;
using Quenlar::Racer_Nitro;
using Quenlar::Speed_Limiter;
using Quenlar::WrongWay_Manager;
using Quenlar::WrongWay_Trigger;
using racetest::kDt;

namespace {

// A car root with its collider and, as asked, a switched-off controller (top speed 74, set-up
// top speed `original`) and a switched-off Racer_Nitro: the zones only read and write fields.
struct ZoneCar {
  Object* root = nullptr;
  BoxCollider* collider = nullptr;
  EasyCarController* controller = nullptr;
  Racer_Nitro* nitro = nullptr;
};

// The default 63 differs from the controller's 74, so a test can tell a restored top speed from
// one that was never changed. The default place, 50 m back, is well outside a zone at the origin.
ZoneCar make_zone_car(World& w, const std::string& tag, bool controller, bool nitro, float original = 63.0f,
                      const Vec3& at = Vec3(0, 0, -50)) {
  ZoneCar car;
  car.root = w.create_object(tag + " car");
  car.root->set_tag(tag);
  car.root->transform().set_position(at);
  car.collider = car.root->add_component<BoxCollider>();
  car.collider->set_size(Vec3(2, 1, 4));
  if (controller) {
    car.controller = car.root->add_component<EasyCarController>();
    car.controller->set_enabled(false);
    car.controller->originalMaxSpeed = original;
  }
  if (nitro) {
    car.nitro = car.root->add_component<Racer_Nitro>();
    car.nitro->set_enabled(false);
  }
  return car;
}

// The box reaches 10 m either way along z from the origin. The two limits differ, so a mix-up of
// the tags shows in the result.
Speed_Limiter* make_limiter(World& w) {
  Object* zone = w.create_object("Speed Zone");
  zone->set_layer(layers::kIgnoreRaycast);
  auto* box = zone->add_component<BoxCollider>();
  box->set_size(Vec3(20, 10, 20));
  box->set_is_trigger(true);
  auto* limiter = zone->add_component<Speed_Limiter>();
  limiter->playerSpeed = 35.0f;
  limiter->racerSpeed = 45.0f;
  return limiter;
}

// Calls the contact methods directly and runs no frame, so only the handling of tags and parts is
// tested here; the next test has the physics deliver the contacts.
TEST(ZoneSpeedLimiter, StayLimitsAndExitRestoresByTag) {
  struct Case {
    const char* tag;
    bool controller, nitro;
    // The 0 in the row without a controller is a filler and is not compared.
    float inside;        // maxSpeed while inside
    bool limited;        // Racer_Nitro.inSpeedLimiter while inside
    float after;         // maxSpeed after leaving
  };
  const Case cases[] = {
      {"Player", true, false, 35.0f, false, 63.0f},
      {"Racer", true, true, 45.0f, true, 63.0f},
      {"Racer", true, false, 45.0f, false, 63.0f},   // a racer without nitro only gets the limit
      {"Racer", false, true, 0.0f, true, 0.0f},      // no controller: only the nitro flag
      {"Untagged", true, true, 74.0f, false, 74.0f}, // other tags are ignored
      {"Player", true, true, 35.0f, false, 63.0f},   // the player's nitro flag is not the limiter's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.controller ? " controller" : "") + (c.nitro ? " nitro" : ""));
    racetest::RaceRuntime env;
    Speed_Limiter* limiter = make_limiter(env.world());
    ZoneCar car = make_zone_car(env.world(), c.tag, c.controller, c.nitro);
    limiter->on_trigger_stay(*car.collider);
    // Parts the case did not ask for are null, and the limiter has to cope with that in both
    // calls.
    if (car.controller) { EXPECT_EQ(car.controller->maxSpeed, c.inside); }
    if (car.nitro) { EXPECT_EQ(car.nitro->inSpeedLimiter, c.limited); }
    limiter->on_trigger_exit(*car.collider);
    if (car.controller) { EXPECT_EQ(car.controller->maxSpeed, c.after); }
    if (car.nitro) { EXPECT_FALSE(car.nitro->inSpeedLimiter); }
  }
}

// Starting at z = -20 with 10 m/s, the car covers 50 m in the 5 s and ends near z = 30, past the
// far edge at 10. Its set-up speed of 58 is neither the controller's 74 nor a limit, so only a
// proper exit can bring it back.
TEST(ZoneSpeedLimiter, ACarDrivenThroughTheZone) {
  racetest::RaceRuntime env;
  make_limiter(env.world());
  ZoneCar car = make_zone_car(env.world(), "Racer", true, true, 58.0f, Vec3(0, 0, -20));
  auto* body = car.root->add_component<RigidBody>();
  body->set_use_gravity(false);
  body->set_velocity(Vec3(0, 0, 10));
  bool limited_inside = false;
  for (int i = 0; i < 64 * 5; ++i) {
    env.frames(1, kDt);
    const float z = car.root->transform().position().z;
    // Looks only at the middle 10 m of the zone, away from the edges where contact begins and
    // ends. Limit and nitro flag must hold in the same frame.
    if (z > -5.0f && z < 5.0f) limited_inside = limited_inside || (car.controller->maxSpeed == 45.0f && car.nitro->inSpeedLimiter);
  }
  // If the car had not left the zone, the checks on the restored speed would mean nothing.
  ASSERT_GT(car.root->transform().position().z, 20.0f);
  EXPECT_TRUE(limited_inside);
  EXPECT_EQ(car.controller->maxSpeed, 58.0f);
  EXPECT_FALSE(car.nitro->inSpeedLimiter);
}

// Five gates 20 m apart along z under a manager, each a trigger box with a mesh renderer; the
// player and a racer (a child collider too) on the road.
struct Gates {
  Gates() {
    World& w = env.world();
    player = make_zone_car(w, "Player", false, false, 0.0f, Vec3(0, 0, 0));
    racer = make_zone_car(w, "Racer", false, false, 0.0f, Vec3(5, 0, 0));
    // Has a collider of its own below the racer's root, so letting racers through must cover
    // children as well as the root.
    racer_part = w.create_object("Bumper", racer.root)->add_component<BoxCollider>();
    Object* root = w.create_object("Wrong Way");
    manager = root->add_component<WrongWay_Manager>();
    // Gate i stands at z = 20 * i and has index i in all three lists, which the tests rely on when
    // they compare them.
    for (int i = 0; i < 5; ++i) {
      Object* g = w.create_object("Gate " + std::to_string(i), root);
      g->set_layer(layers::kIgnoreRaycast);
      g->transform().set_position(Vec3(0, 0, 20.0f * float(i)));
      auto* box = g->add_component<BoxCollider>();
      box->set_size(Vec3(20, 10, 1));
      box->set_is_trigger(true);
      renderers.push_back(g->add_component<render::MeshRenderer>());
      boxes.push_back(box);
      gates.push_back(g->add_component<WrongWay_Trigger>());
    }
  }
  // Which gates are solid, as a string of 's' and 't'.
  std::string solid() const {
    std::string out;
    for (const BoxCollider* b : boxes) out += b->is_trigger() ? 't' : 's';
    return out;
  }
  // Reads the flag, not the renderer: a gate may be marked to show and still be hidden because the
  // player is far off or the next poll has not come.
  std::string shown_flags() const {
    std::string out;
    for (const WrongWay_Trigger* g : gates) out += g->showRenderer ? '1' : '0';
    return out;
  }

  // Declared before the pointers, so the world exists when the constructor body fills them.
  racetest::RaceRuntime env;
  ZoneCar player, racer;
  BoxCollider* racer_part = nullptr;
  WrongWay_Manager* manager = nullptr;
  std::vector<WrongWay_Trigger*> gates;
  std::vector<BoxCollider*> boxes;
  std::vector<render::MeshRenderer*> renderers;
};

// Ids follow the order in which the gates were created under the manager.
TEST(ZoneWrongWay, StartNumbersAndHidesTheGates) {
  Gates g;
  g.env.frames(1, kDt);
  ASSERT_EQ(g.manager->blockers.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g.gates[i]->blockerID, i);
    EXPECT_EQ(g.manager->blockers[i].get(), &g.gates[i]->object());
    EXPECT_FALSE(g.renderers[i]->enabled());
  }
  EXPECT_EQ(g.solid(), "ttttt") << "the scene's collider settings stay until a gate is passed";
}

// Leaving gate n closes gate n - 1, and leaving gate 0 wraps round to the last one, gate 4. The
// steps run on one set of gates, so each also shows that the gate closed before it opens again:
// one solid gate at a time.
TEST(ZoneWrongWay, LeavingAGateClosesTheOneBehind) {
  Gates g;
  g.env.frames(1, kDt);
  struct Step {
    int left;  // the gate the player leaves
    const char* solid;
    const char* shown;
  };
  for (const Step& s : {Step{3, "ttstt", "00100"}, Step{4, "tttst", "00010"}, Step{0, "tttts", "00001"},
                        Step{1, "sttt" "t", "10000"}}) {
    SCOPED_TRACE(s.left);
    g.gates[s.left]->on_trigger_exit(*g.player.collider);
    EXPECT_EQ(g.solid(), s.solid);
    EXPECT_EQ(g.shown_flags(), s.shown);
    // Holds the gate that was left, not the one that was closed.
    EXPECT_EQ(g.manager->currentBlocker, s.left);
  }
  // The player left gate 1 last, so gate 0 stays solid; had the racer counted, gate 2 would have
  // closed.
  g.gates[3]->on_trigger_exit(*g.racer.collider);
  EXPECT_EQ(g.solid(), "sttt" "t") << "racers leaving a gate change nothing";
}

TEST(ZoneWrongWay, RacersPassEveryGateAndTheSolidGateShowsNearThePlayer) {
  Gates g;
  // The collision pairs are switched off one frame after the gates start, so a single frame would
  // be too early for the checks below.
  g.env.frames(2, kDt);  // one frame after the gates' start
  for (BoxCollider* box : g.boxes) {
    EXPECT_TRUE(physics::get_ignore_collision(*g.racer.collider, *box));
    EXPECT_TRUE(physics::get_ignore_collision(*g.racer_part, *box));
    // The player must still collide, or a solid gate would not stop the wrong-way driver.
    EXPECT_FALSE(physics::get_ignore_collision(*g.player.collider, *box));
  }
  g.gates[3]->on_trigger_exit(*g.player.collider);  // gate 2 (40 m ahead) solid
  // Polls at frame 66 (1 s after the racer pass in frame 2), then every 64 frames.
  g.env.frames(63, kDt);
  // Frame 65: the gate is already marked to show, but its renderer waits for the poll in frame 66.
  EXPECT_FALSE(g.renderers[2]->enabled());
  g.env.frames(1, kDt);
  EXPECT_TRUE(g.renderers[2]->enabled());
  EXPECT_FALSE(g.renderers[1]->enabled()) << "gates without showRenderer stay hidden however near";
  // Puts the player 70.5 m from gate 2, which is too far for it to show, where 40 m was near
  // enough. The renderer still stays on until the next poll, 64 frames after the last.
  g.player.root->transform().set_position(Vec3(0, 0, 40.0f - 70.5f));
  g.env.frames(63, kDt);
  EXPECT_TRUE(g.renderers[2]->enabled());
  g.env.frames(1, kDt);
  EXPECT_FALSE(g.renderers[2]->enabled());
}

// The sign is added after the five gates, so it becomes entry 5 of 6, the one that leaving gate 0
// wraps round to.
TEST(ZoneWrongWay, ObjectsThatAreNotGatesAndBadIdsAreReportedNotFatal) {
  Gates g;
  g.env.world().create_object("Sign", &g.manager->object());
  log::Capture capture;
  g.env.frames(1, kDt);
  EXPECT_TRUE(capture.contains("Sign"));
  g.manager->Select_Trigger(0);  // the last entry is the sign: nothing to make solid, no crash
  EXPECT_EQ(g.solid(), "ttttt");
  // Valid ids are 0 to 5. The call with 6 is reported and dropped, so currentBlocker keeps the 0
  // from the call before.
  g.manager->Select_Trigger(6);
  EXPECT_TRUE(capture.contains("is not one of its 6 gates"));
  EXPECT_EQ(g.manager->currentBlocker, 0);
}

TEST(ZoneCrack, TwoCarsBreakItOnceAndItGoesFiveSecondsAfterTheFirst) {
  racetest::RaceRuntime env;
  World& w = env.world();
  Object* crack = w.create_object("Fence");
  auto* zone = crack->add_component<BoxCollider>();
  zone->set_size(Vec3(6, 3, 2));
  zone->set_is_trigger(true);
  auto clip = AudioClip::from_samples("Crack", std::vector<float>(48000, 0.25f), 1, 48000);
  auto* sound = crack->add_component<AudioSource>();
  // Keeps the source silent at the start, so that playing later proves the contact set it off.
  sound->set_play_on_awake(false);
  sound->set_clip(clip.get());
  auto* trigger = crack->add_component<Crack_Trigger>();
  std::vector<Object*> pieces;
  for (int i = 0; i < 3; ++i) {
    Object* p = w.create_object("Piece " + std::to_string(i), crack);
    p->transform().set_local_position(Vec3(float(i) - 1.0f, 0, 0));
    p->add_component<BoxCollider>()->set_size(Vec3(0.9f, 1, 0.2f));
    pieces.push_back(p);
    trigger->crackRigids.emplace_back(p);
  }
  // One piece has a body before the break, with a mass of 7 to recognise it by; the other two must
  // be given theirs.
  RigidBody* own = pieces[2]->add_component<RigidBody>();
  own->set_mass(7.0f);
  ZoneCar player = make_zone_car(w, "Player", false, false);
  ZoneCar racer = make_zone_car(w, "Racer", false, false);
  ZoneCar other = make_zone_car(w, "Untagged", false, false);
  env.frames(1, kDt);

  // A car with another tag must neither loosen the pieces nor start the removal.
  trigger->on_trigger_enter(*other.collider);
  EXPECT_EQ(pieces[0]->get_component<RigidBody>(), nullptr);
  EXPECT_FALSE(trigger->startDestroy);

  trigger->on_trigger_enter(*player.collider);
  for (Object* p : pieces) EXPECT_NE(p->get_component<RigidBody>(), nullptr);
  EXPECT_EQ(pieces[2]->get_component<RigidBody>(), own);
  EXPECT_EQ(own->mass(), 7.0f) << "a piece that had a body keeps it as it was";
  EXPECT_TRUE(trigger->startDestroy);
  EXPECT_TRUE(sound->is_playing());

  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  Ref<Object> fence(crack);
  env.frames(64, kDt);
  trigger->on_trigger_enter(*racer.collider);  // 1 s later: no second removal
  // 64 + 255 = 319 frames, one short of the 320 that make 5 s. The racer's contact at frame 64
  // must not push the removal back.
  env.frames(255, kDt);
  EXPECT_TRUE(fence) << "still there just before 5 s";
  env.frames(1, kDt);
  EXPECT_FALSE(fence) << "removed 5 s after the first contact, pieces and all";
  EXPECT_EQ(w.find("Piece 0"), nullptr);
  // A removal counted from the racer's contact would fall due at frame 64 + 320 = 384, the last of
  // these frames, so the run goes past the point where a second one would strike.
  env.frames(64, kDt);
  EXPECT_TRUE(player.root->active_in_hierarchy());
}

}  // namespace
