// Selecting race cameras: one camera shows and hears at a time, the list wraps, slot 0 is the
// main camera, and the selected camera's anti-aliasing follows the stored quality level.

#include "game/utility/CameraSwitch.h"

#include "../TestCar.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/utility/SettingsKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::render::AntiAliasing;
using Quenlar::CameraSwitch;
namespace settings = Quenlar::settings;

namespace {

class CameraSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override { log::reset_once(); }

  // Camera objects with a camera and a listener; the list names a stand-in in slot 0, which the
  // switch replaces with "Main Camera" at start.
  void build(const std::vector<std::string>& names) {
    World& w = env.world();
    w.begin_load();
    for (const std::string& n : names) {
      Object* o = w.create_object(n);
      o->add_component<render::Camera>();
      o->add_component<AudioListener>();
      cameras.push_back(o);
    }
    Object* stand_in = w.create_object("Placeholder");
    switcher = w.create_object("Camera Switch")->add_component<CameraSwitch>();
    switcher->cameras.assign(cameras.begin(), cameras.end());
    switcher->cameras[0] = stand_in;
    w.end_load();
    env.frames(1);
  }
  render::Camera& camera(size_t i) { return *cameras[i]->get_component<render::Camera>(); }
  // Which entries are active, with their camera and listener enabled.
  std::vector<bool> shown() {
    std::vector<bool> out;
    for (Object* o : cameras) {
      const bool on = o->active_self();
      EXPECT_EQ(o->get_component<render::Camera>()->enabled(), on) << o->name();
      EXPECT_EQ(o->get_component<AudioListener>()->enabled(), on) << o->name();
      out.push_back(on);
    }
    return out;
  }

  testcar::CarRuntime env;
  std::vector<Object*> cameras;
  CameraSwitch* switcher = nullptr;
};

TEST_F(CameraSwitchTest, NextCameraShowsExactlyOneAndWraps) {
  build({"Main Camera", "Chase Camera", "Top Camera"});
  EXPECT_EQ(switcher->cameras[0].get(), cameras[0]);
  EXPECT_EQ(switcher->main_camera(), cameras[0]);
  // Nothing is selected at start: the scene's own state stands.
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));

  const std::vector<std::vector<bool>> expected = {
      {false, true, false}, {false, false, true}, {true, false, false}, {false, true, false}};
  for (const auto& e : expected) {
    switcher->NextCamera();
    EXPECT_EQ(shown(), e);
  }
  EXPECT_EQ(AudioListener::active(), cameras[1]->get_component<AudioListener>());
}

TEST_F(CameraSwitchTest, OneCameraListKeepsSelectingIt) {
  build({"Main Camera"});
  for (int i = 0; i < 3; ++i) {
    switcher->NextCamera();
    EXPECT_EQ(switcher->current_camera(), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true}));
  }
}

TEST_F(CameraSwitchTest, AntiAliasingFollowsTheStoredQualityLevel) {
  struct Row {
    int quality;
    AntiAliasing mode;
    int taa_quality;
  };
  // Each camera comes with fast approximate anti-aliasing at temporal quality 1, so the rows
  // that leave a value alone show it.
  const Row rows[] = {
      {0, AntiAliasing::None, 1},          {1, AntiAliasing::None, 1},
      {2, AntiAliasing::Temporal, 3},      {3, AntiAliasing::Temporal, 4},
      {4, AntiAliasing::Temporal, 4},      {5, AntiAliasing::FastApproximate, 1},
      {-3, AntiAliasing::FastApproximate, 1},
  };
  build({"Main Camera", "Chase Camera"});
  for (const Row& row : rows) {
    SCOPED_TRACE("QualityLevel " + std::to_string(row.quality));
    for (size_t i = 0; i < cameras.size(); ++i) {
      camera(i).anti_aliasing = AntiAliasing::FastApproximate;
      camera(i).taa_quality = 1;
    }
    settings::write(settings::QualityLevel(), row.quality);
    switcher->SelectCamera(1);
    EXPECT_EQ(camera(1).anti_aliasing, row.mode);
    EXPECT_EQ(camera(1).taa_quality, row.taa_quality);
    // Only the selected camera changes.
    EXPECT_EQ(camera(0).anti_aliasing, AntiAliasing::FastApproximate);
  }
}

TEST_F(CameraSwitchTest, BrokenListsSkipTheStepWithOneLine) {
  build({"Main Camera", "Chase Camera"});
  log::Capture capture;
  switcher->SelectCamera(0);
  // Out of range: nothing changes, one line however often it is asked.
  switcher->SelectCamera(2);
  switcher->SelectCamera(-1);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
  // An entry without a camera: it is still shown, the anti-aliasing step is skipped.
  env.world().destroy(cameras[1]->get_component<render::Camera>());
  settings::write(settings::QualityLevel(), 3);
  switcher->SelectCamera(1);
  switcher->SelectCamera(1);
  EXPECT_TRUE(cameras[1]->active_self());
  EXPECT_FALSE(cameras[0]->active_self());
  int range = 0, no_camera = 0;
  for (const LogLine& l : capture.lines()) {
    range += l.text.find("outside cameras") != std::string::npos;
    no_camera += l.text.find("has no Camera") != std::string::npos;
  }
  EXPECT_EQ(range, 1);
  EXPECT_EQ(no_camera, 1);
}

TEST_F(CameraSwitchTest, EmptyListAndMissingMainCameraNeverCrash) {
  log::Capture capture;
  World& w = env.world();
  w.begin_load();
  auto* empty = w.create_object("Empty Switch")->add_component<CameraSwitch>();
  w.end_load();
  env.frames(1);
  empty->NextCamera();
  EXPECT_EQ(empty->current_camera(), 0);
  EXPECT_TRUE(capture.contains("no object named \"Main Camera\""));
  EXPECT_TRUE(capture.contains("cameras is empty"));
}

}  // namespace
