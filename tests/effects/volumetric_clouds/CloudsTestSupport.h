/*
 * SetUp builds a runtime with a camera object and a clouds material, and TearDown takes the
 * runtime down before clearing the globals again. A test changes settings through stackClouds(),
 * asks rendering() for per-camera data that points at the fixture's camera, stack and renderer,
 * and then looks at what the feature queued. Everything reached through the runtime, camera and
 * stack included, is usable only between SetUp and TearDown.
 */
#pragma once
// What the clouds feature and pass tests share: a world with the volume types registered, the
// clouds material on the real clouds shader, a renderer that only records its queue, and the
// process-wide state reset around each test.

#include <gtest/gtest.h>

#include <memory>

#include "effects/volumetric_clouds/VolumetricClouds.h"
#include "effects/volumetric_clouds/VolumetricCloudsQorv.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/pipeline/RenderPass.h"
#include "engine/render/pipeline/SystemInfo.h"
#include "engine/render/volume/ColorAdjustments.h"
#include "engine/render/volume/Volume.h"
#include "engine/render/volume/VolumeManager.h"
#include "engine/render/volume/VolumeStack.h"

namespace clouds_test {

// The targets are empty handles and drawing does nothing, so queued passes have nothing real to
// render to. Tests that add passes repeatedly call clear() between rounds, or earlier entries
// would show up in later comparisons.
class QueueRenderer final : public engine::render::ScriptableRenderer {
 public:
  engine::render::RTHandle camera_color_target() const override { return {}; }
  engine::render::RTHandle camera_depth_target() const override { return {}; }
  engine::render::RTHandle normals_texture() const override { return {}; }
  engine::render::RTHandle scene_depth() const override { return {}; }
  void draw_renderer_list(engine::render::GpuDevice&, const engine::render::RendererList&) override {}
  void clear() { queue_.clear(); }
};

class CloudsFixture : public ::testing::Test {
 public:
  // The volume types are registered before the runtime exists, so that its stack can hold the
  // clouds settings that stackClouds() dereferences unchecked. If the shader is not found, the
  // fatal assertion leaves material null and the test body does not run.
  void SetUp() override {
    engine::register_volume_types();
    effects::register_volumetric_clouds_settings();
    reset_globals();
    rt = std::make_unique<engine::Runtime>();
    camera = rt->world().create_object("Camera")->add_component<engine::render::Camera>();
    shader = engine::render::Shader::find(effects::VolumetricCloudsQorv::shaderName);
    ASSERT_NE(shader, nullptr) << "the clouds shader is missing from the shader directory";
    material = engine::render::Material::create(shader, "Volumetric Clouds");
  }
  void TearDown() override {
    rt.reset();
    reset_globals();
  }
  static void reset_globals() {
    engine::render::ShaderGlobals::clear();
    engine::render::RenderPipelineSettings::reset();
    engine::render::QualitySettings::current().reset();
    engine::render::SystemInfo::reset_overrides();
    engine::render::RenderSettings::reset();
  }

  engine::VolumeStack& stack() { return rt->world().service<engine::VolumeManager>().stack(); }
  effects::VolumetricClouds& stackClouds() { return *stack().get<effects::VolumetricClouds>(); }

  // The result borrows pointers to fixture members, so it must not outlive the test.
  engine::render::RenderingData rendering(engine::render::CameraType type) {
    engine::render::RenderingData d;
    d.camera_data.camera = camera;
    d.camera_data.camera_type = type;
    d.volume_stack = &stack();
    d.renderer = &renderer;
    return d;
  }

  std::unique_ptr<engine::Runtime> rt;
  engine::render::Camera* camera = nullptr;
  std::shared_ptr<engine::render::Shader> shader;
  std::shared_ptr<engine::render::Material> material;
  QueueRenderer renderer;
};

}  // namespace clouds_test
