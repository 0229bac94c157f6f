// A player's run of the free-drive scene, on the scripted input the screenshots are taken with:
// full throttle, a short steer, then the brake held to a stop.
#include "ContentRuntime.h"

#include "engine/app/InputScript.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/car/EasyCarController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr float kMph = 2.2369363f;

TEST(FreeDrive, ScriptedRunReachesTopSpeedAndStops) {
  contenttest::ContentRuntime content;
  engine::TestRunner& run = *content.runner;
  ASSERT_TRUE(run.load_scene("Free_Drive")) << run.error();
  std::string error;
  auto script = engine::InputScript::load(std::string(OFFROAD_SOURCE_ROOT) + "/content/scripts/free_drive_test.txt", &error);
  ASSERT_TRUE(script) << error;
  run.play(*script);

  engine::Object* car = run.world().find_with_tag("Player");
  ASSERT_NE(car, nullptr);
  auto* body = car->get_component<engine::RigidBody>();
  auto* controller = car->get_component<Quenlar::EasyCarController>();
  ASSERT_TRUE(body && controller);
  const float start_y = car->transform().position().y;
  float peak = 0.0f;
  bool smoked = false, brake_lit_at_1400 = false;
  for (int f = 0; f < 1500; ++f) {
    run.step();
    peak = std::max(peak, glm::length(body->velocity()) * kMph);
    for (const auto& smoke : controller->smoke) smoked = smoked || (smoke && smoke->emission().enabled);
    // The frame the second screenshot of the scripted run shows.
    if (run.frames() == 1401) brake_lit_at_1400 = controller->brakeLights.at(0)->intensity > 0.0f;
  }
  EXPECT_TRUE(smoked);
  EXPECT_TRUE(brake_lit_at_1400);
  const float final_speed = glm::length(body->velocity()) * kMph;
  EXPECT_GT(peak, 0.85f * controller->maxSpeed);
  EXPECT_LT(peak, 1.1f * controller->maxSpeed);
  EXPECT_LT(final_speed, 1.0f);
  // Still on the track, not through it.
  EXPECT_GT(car->transform().position().y, start_y - 20.0f);
  const nlohmann::json report = run.report();
  ASSERT_FALSE(report["objects"].empty());
  EXPECT_LT(report["objects"][0]["speed"].get<float>() * kMph, 1.0f);
}

}  // namespace
