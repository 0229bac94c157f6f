// Render components and settings without a GPU: material instances, mesh ownership, particles,
// cameras, spherical harmonics and colour conversions.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace engine::render {
namespace {

// Builds a world of plain objects in a Runtime, drives component state directly and reads it back.
// The runtime's world holds the objects, so the raw pointers the tests use last until the fixture
// drops the runtime. A renderer, by contrast, refers to a Material without keeping it alive, so
// the test must hold the owner itself. RenderSettings and QualitySettings are process-wide, so the
// tests that change them reset them before they end. The harmonics, colour and quality tests need
// no world and skip the fixture.
class RenderComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    register_render_components();
    rt = std::make_unique<Runtime>();
  }
  Object* object(const std::string& name) { return rt->world().create_object(name); }
  std::unique_ptr<Runtime> rt;
};

TEST_F(RenderComponents, MaterialInstanceOnFirstAccessSharedWritesReachEveryUser) {
  auto shared = Material::create(nullptr, "Neon");
  MeshRenderer* a = object("A")->add_component<MeshRenderer>();
  MeshRenderer* b = object("B")->add_component<MeshRenderer>();
  a->set_shared_material(shared.get());
  b->set_shared_material(shared.get());
  a->shared_material()->set_color({1, 0, 0, 1});
  EXPECT_EQ(b->shared_material()->color(), glm::vec4(1, 0, 0, 1)) << "the shared asset shows everywhere";

  // Unlike shared_material(), this getter changes state: the first call clones the asset into the
  // renderer's slot, and later calls return that clone. Writes meant for every user must therefore
  // go through shared_material() before it.
  Material* inst = a->material();
  ASSERT_NE(inst, shared.get());
  EXPECT_EQ(a->material(), inst) << "one instance per renderer";
  EXPECT_EQ(a->shared_material(), inst) << "the slot now holds the instance";
  inst->set_color({0, 1, 0, 1});
  EXPECT_EQ(shared->color(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(b->shared_material(), shared.get());

  // Instantiating the object gives the copy its own instance.
  Object* copy = rt->world().instantiate(a->object());
  // Read through shared_material(), since material() could itself make the clone and hide whether
  // instantiate() did.
  Material* copied = copy->get_component<MeshRenderer>()->shared_material();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, inst);
  EXPECT_EQ(copied->color(), glm::vec4(0, 1, 0, 1));
}

TEST_F(RenderComponents, DestroyedMaterialReadsAsNone) {
  auto m = Material::create(nullptr, "temp");
  MeshRenderer* r = object("R")->add_component<MeshRenderer>();
  r->set_shared_material(m.get());
  RenderSettings::current().skybox = Ref<Material>(m.get());
  // Drops the sole owner while the renderer's slot and the skybox Ref still point at the material;
  // both must then read as null rather than dangle.
  m.reset();
  EXPECT_EQ(r->shared_material(), nullptr);
  EXPECT_EQ(r->material(), nullptr);
  EXPECT_EQ(RenderSettings::current().skybox.get(), nullptr);
  RenderSettings::reset();
}

TEST_F(RenderComponents, MeshFilterClonesOnFirstAccess) {
  auto box = make_box();
  MeshFilter* f = object("Car")->add_component<MeshFilter>();
  f->set_shared_mesh(box.get());
  EXPECT_FALSE(f->owns_mesh());
  // Same scheme as material(): the first mesh() call swaps a private clone into the slot, with
  // equal vertices but separate storage, so later edits leave the box asset alone.
  Mesh* own = f->mesh();
  ASSERT_NE(own, box.get());
  EXPECT_EQ(f->mesh(), own);
  EXPECT_EQ(f->shared_mesh(), own);
  EXPECT_EQ(own->vertices(), box->vertices());
  Object* second = rt->world().instantiate(f->object());
  Mesh* other = second->get_component<MeshFilter>()->shared_mesh();
  EXPECT_NE(other, own) << "each car owns its vertices";
}

TEST_F(RenderComponents, ParticleEmissionBurstsLoopingAndStop) {
  Object* o = object("Smoke");
  ParticleSystem* ps = o->add_component<ParticleSystem>();
  // One cycle lasts 1 s and emits 10 x 1 = 10 particles by rate plus a burst of 7 at 0.5 s, so two
  // cycles give 2 x 17 = 34. The 10 s lifetime outlasts both cycles, so no death disturbs the
  // counts.
  ps->duration = 1.0f;
  ps->start_lifetime = 10.0f;
  ps->emission().rate_over_time = 10.0f;
  ps->emission().bursts.push_back({0.5f, 7});
  rt->frame(0.0f);  // awake and enable: play on awake
  EXPECT_TRUE(ps->is_playing());
  for (int i = 0; i < 10; ++i) ps->simulate(0.1f);
  EXPECT_EQ(ps->particle_count(), 10 + 7);
  for (int i = 0; i < 10; ++i) ps->simulate(0.1f);
  EXPECT_EQ(ps->particle_count(), 34) << "a looping system bursts again each cycle";

  EmissionModule& e = ps->emission();  // a live handle, written later
  e.enabled = false;
  ps->simulate(0.5f);
  EXPECT_EQ(ps->particle_count(), 34);
  EXPECT_TRUE(ps->is_playing()) << "emission off keeps a looping system running";
  ps->stop();
  EXPECT_FALSE(ps->is_playing());
  ps->emit(3);
  EXPECT_EQ(ps->particle_count(), 37) << "emit works while stopped";
  // Ageing goes on while stopped. The three newest particles reach an age of exactly 10 s, equal
  // to their lifetime, and that already counts as dead.
  ps->simulate(10.0f);
  EXPECT_EQ(ps->particle_count(), 0) << "particles die after their lifetime";
}

TEST_F(RenderComponents, ParticleSpacesAndGravity) {
  Object* o = object("Emitter");
  ParticleSystem* ps = o->add_component<ParticleSystem>();
  ps->stop();  // a component added to an active object is enabled, and so plays, at once
  ps->shape = ParticleShape::Point;
  ps->start_speed = 0.0f;
  ps->gravity_modifier = 1.0f;
  ps->simulation_space = SimulationSpace::World;
  o->transform().set_position({5, 0, 0});
  ps->emit(1);
  o->transform().set_position({0, 0, 0});
  // Velocity is updated before position: one 1 s step gives v = -9.81 and then y = 0 - 9.81 x 1 =
  // -9.81, where the exact fall would be 4.905. Splitting the step would change the expected
  // value.
  ps->simulate(1.0f);
  ASSERT_EQ(ps->particle_count(), 1);
  EXPECT_FLOAT_EQ(ps->particles()[0].position.x, 5.0f) << "world particles stay where they were born";
  EXPECT_NEAR(ps->particles()[0].position.y, -9.81f, 1e-4f);
  EXPECT_NEAR(ps->world_bounds().center.x, 5.0f, 1e-4f);

  ps->clear();
  ps->simulation_space = SimulationSpace::Local;
  ps->gravity_modifier = 0.0f;
  ps->emit(1);
  o->transform().set_position({0, 0, 3});
  EXPECT_NEAR(ps->world_bounds().center.z, 3.0f, 1e-4f) << "local particles follow the object";
  EXPECT_FALSE(ps->is_playing());
}

TEST_F(RenderComponents, PlayRestartsChildSystemsAndActivationPlays) {
  Object* root = object("Exhaust");
  Object* child = rt->world().create_object("Flame", root);
  ParticleSystem* a = root->add_component<ParticleSystem>();
  ParticleSystem* b = child->add_component<ParticleSystem>();
  a->stop();
  b->stop();
  EXPECT_FALSE(b->is_playing());
  a->play();
  EXPECT_TRUE(b->is_playing());
  b->stop();
  child->set_active(false);
  // Set while the object is inactive, so activation reads it and restarts a system that was
  // explicitly stopped before.
  b->play_on_awake = true;
  child->set_active(true);
  EXPECT_TRUE(b->is_playing()) << "activating the object plays its systems";
}

TEST_F(RenderComponents, CameraMatricesAndMain) {
  Object* o = object("Cam");
  o->transform().set_position({0, 0, -10});
  Camera* c = o->add_component<Camera>();
  const Vec3 v = c->world_to_viewport_point({0, 0, 0}, 1.0f);
  EXPECT_NEAR(v.x, 0.5f, 1e-5f);
  EXPECT_NEAR(v.y, 0.5f, 1e-5f);
  EXPECT_NEAR(v.z, 10.0f, 1e-4f) << "z is the distance in front";
  const Vec3 right = c->world_to_viewport_point({1, 0, 0}, 1.0f);
  EXPECT_GT(right.x, 0.5f) << "world +x is screen right";
  const Vec3 back = c->viewport_to_world_point({0.75f, 0.25f, 4.0f}, 1.5f);
  const Vec3 again = c->world_to_viewport_point(back, 1.5f);
  EXPECT_NEAR(again.x, 0.75f, 1e-4f);
  EXPECT_NEAR(again.y, 0.25f, 1e-4f);
  EXPECT_NEAR(again.z, 4.0f, 1e-3f);
  EXPECT_LT(glm::determinant(c->world_to_camera_matrix()), 0.0f) << "the view holds the Z flip";

  EXPECT_EQ(Camera::main(), nullptr) << "no camera is tagged";
  Object* m = object("Main");
  m->set_tag("MainCamera");
  // Two cameras share the tagged object, the first one disabled, so main() must pass over it. The
  // enabled camera on Cam lacks the tag. all_cameras() still counts the three of them, the
  // disabled one included.
  Camera* off = m->add_component<Camera>();
  off->set_enabled(false);
  Camera* on = m->add_component<Camera>();
  EXPECT_EQ(Camera::main(), on) << "the first enabled camera on a MainCamera object";
  EXPECT_EQ(Camera::all_cameras(rt->world()).size(), 3u);
}

TEST(SphericalHarmonics, UniformDirectionalSamplesAddUpToTheAmbientValue) {
  // 64 directions on a Fibonacci sphere, each of radiance L at weight 4 pi / 64: the stored
  // function is then L in every direction, as for a uniform ambient light.
  SphericalHarmonicsL2 sh;
  const Color L{0.5f, 0.25f, 1.0f, 1.0f};
  const int n = 64;
  for (int i = 0; i < n; ++i) {
    // Takes the middle of 64 equal slices in z, from 0.984 at i = 0 down to -0.984 at i = 63.
    // Equal slices in z cover equal areas of the sphere, which is why one weight suits every
    // sample, and r never reaches zero.
    const float z = 1.0f - (2.0f * static_cast<float>(i) + 1.0f) / static_cast<float>(n);
    const float r = std::sqrt(1.0f - z * z);
    const float a = static_cast<float>(i) * 2.39996323f;
    sh.add_directional_light({r * std::cos(a), r * std::sin(a), z}, L, 4.0f * math::kPi / static_cast<float>(n));
  }
  for (const Vec3& dir : {Vec3(0, 1, 0), Vec3(1, 0, 0), glm::normalize(Vec3(1, -1, 2))}) {
    const Vec3 v = sh.evaluate(dir);
    EXPECT_NEAR(v.x, 0.5f, 0.02f);
    EXPECT_NEAR(v.y, 0.25f, 0.02f);
    EXPECT_NEAR(v.z, 1.0f, 0.04f);
  }
  SphericalHarmonicsL2 flat;
  flat.add_ambient_light(L);
  EXPECT_NEAR(flat.evaluate({0, 0, 1}).x, 0.5f, 1e-6f);
  // One light from above: brightest facing it, nothing facing away.
  SphericalHarmonicsL2 one;
  one.add_directional_light({0, 1, 0}, {1, 1, 1, 1}, 1.0f);
  // Three bands can only approximate a clamped cosine. Under the usual cosine convolution they sum
  // to 0.080 + 0.159 + 0.099 = 0.338 towards the light and 0.080 - 0.159 + 0.099 = 0.020 away from
  // it, hence the tolerance around zero.
  EXPECT_GT(one.evaluate({0, 1, 0}).x, 0.3f);
  EXPECT_NEAR(one.evaluate({0, -1, 0}).x, 0.0f, 0.03f);
}

TEST(ColorSpace, CurvesAndTemperature) {
  // The piecewise sRGB curve: ((0.5 + 0.055) / 1.055)^2.4 = 0.2140, where a plain 2.2 power would
  // give 0.2176. Its straight segment near black maps 0 to exactly 0.
  EXPECT_NEAR(gamma_to_linear(0.5f), 0.21404114f, 1e-7f);
  EXPECT_NEAR(linear_to_gamma(gamma_to_linear(0.7f)), 0.7f, 1e-6f);
  EXPECT_EQ(gamma_to_linear(0.0f), 0.0f);
  const Vec3 warm = color_temperature_to_rgb(2000.0f);
  const Vec3 cool = color_temperature_to_rgb(12000.0f);
  EXPECT_GT(warm.x, warm.z);
  EXPECT_GT(cool.z, cool.x);
  EXPECT_FLOAT_EQ(std::max({warm.x, warm.y, warm.z}), 1.0f);
}

TEST(QualitySettingsTest, LevelsClampAndFallBackToTheDefaultAsset) {
  QualitySettings& q = QualitySettings::current();
  q.reset();
  EXPECT_GE(q.count(), 4);
  q.set_level(99);
  EXPECT_EQ(q.level(), q.count() - 1);
  q.set_level(-3);
  EXPECT_EQ(q.level(), 0);
  q.current_pipeline_asset()->render_scale = 0.4f;
  EXPECT_EQ(q.level_asset(0)->render_scale, 0.4f) << "writes go to the level's asset";
  // Lookup order is the level's own asset, then the default, then null, so callers must expect
  // null once both are unset.
  q.set_level_asset(0, nullptr);
  EXPECT_EQ(q.current_pipeline_asset(), q.default_asset().get());
  q.set_default_asset(nullptr);
  EXPECT_EQ(q.current_pipeline_asset(), nullptr);
  q.reset();
  EXPECT_EQ(shadow_map_size(ShadowResolution::Low), 512);
  EXPECT_EQ(shadow_map_size(ShadowResolution::VeryHigh), 4096);
}

}  // namespace
}  // namespace engine::render
