// The forward renderer end to end on llvmpipe: small scenes rendered through the RenderSystem
// subsystem of a real Runtime, read back from the 64x64 offscreen output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "GpuTestContext.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"

namespace engine::render::test {
namespace {

// Renders whole frames of small scenes and judges them mostly by sampled pixels. Helpers fill the
// world with a camera, a sun and mesh objects; frame() advances the runtime, which makes its
// RenderSystem draw, and returns the output as RGBA bytes. project() finds the pixel of a world
// point, at() reads it, and many tests compare brightness between two points or two frames, which
// leaves room for changes in exact shading. The fixture owns the meshes and materials that add()
// hands to components. Global render and quality settings are reset on both sides of a test,
// because they outlive the runtime.
class ForwardRendererTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QualitySettings::current().reset();
    RenderSettings::reset();
    // Low but above zero, so a face turned from the lights stays darker than a lit one yet differs
    // from the black background.
    RenderSettings::current().ambient_sky_color = {0.02f, 0.02f, 0.02f, 1.0f};
    rt = std::make_unique<Runtime>();
    // The runtime takes ownership; the returned pointer is borrowed and is valid until TearDown
    // resets the runtime.
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(64, 64);
  }
  void TearDown() override {
    // The runtime goes first, while the context and device its RenderSystem uses are still there;
    // the base class has its turn last.
    rt.reset();
    RenderSettings::reset();
    QualitySettings::current().reset();
    GpuTest::TearDown();
  }

  Camera* camera(Vec3 pos, Vec3 target, float fov = 60.0f) {
    Object* o = rt->world().create_object("Camera");
    o->set_tag("MainCamera");
    o->transform().set_position(pos);
    o->transform().look_at(target);
    Camera* c = o->add_component<Camera>();
    c->field_of_view = fov;
    c->clear_flags = CameraClearFlags::SolidColor;
    c->background_color = {0, 0, 0, 1};
    return c;
  }

  // travel is the direction the light moves in, opposite to the direction towards the light. Its
  // length does not matter as long as it is above zero, because it is normalised.
  Light* sun(Vec3 travel, LightShadows shadows = LightShadows::None) {
    Object* o = rt->world().create_object("Sun");
    o->transform().set_forward(glm::normalize(travel));
    Light* l = o->add_component<Light>();
    l->shadows = shadows;
    return l;
  }

  std::shared_ptr<Material> lit(Color c) {
    auto m = Material::create(Shader::find("Standard/Lit"), "lit");
    m->set_color(c.vec4());
    m->set_float("_Glossiness", 0.0f);
    return m;
  }

  // Keeps both shared pointers because the components get raw ones. Without that, a mesh and
  // material created inside the call would die with that statement, and the renderer's material
  // slot would read as none.
  MeshRenderer* add(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
    meshes.push_back(mesh);
    materials.push_back(mat);
    Object* o = rt->world().create_object(name);
    o->transform().set_position(pos);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    MeshRenderer* r = o->add_component<MeshRenderer>();
    r->set_shared_material(mat.get());
    return r;
  }

  // Renders one frame and returns the output pixels (bottom row first).
  // With OFFROAD_RENDER_TEST_PNG=<dir> each frame is also written there, to look at.
  std::vector<std::uint8_t> frame() {
    rt->frame(1.0f / 60.0f);
    if (const char* dir = std::getenv("OFFROAD_RENDER_TEST_PNG")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      system->write_screenshot(std::string(dir) + "/" + info->name() + "_" + std::to_string(frames_++) + ".png");
    }
    return system->read_output();
  }
  int frames_ = 0;
  static glm::u8vec4 at(const std::vector<std::uint8_t>& px, int x, int y) {
    // Row 0 is the bottom and a pixel takes 4 bytes: (2, 60) starts at (60 x 64 + 2) x 4 = 15368.
    // An index past the end, as with an empty read-back, yields transparent black instead of an
    // invalid access.
    const std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
    if (i + 3 >= px.size()) return {0, 0, 0, 0};
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  static glm::ivec2 project(Camera* c, Vec3 world) {
    // Aspect 1 matches the square 64 x 64 output, so 0.5 becomes pixel 32. Depth is dropped: the
    // result says where a point lands, not whether something hides it, so callers pick points with
    // a clear view.
    const Vec3 v = c->world_to_viewport_point(world, 1.0f);
    return {static_cast<int>(v.x * 64.0f), static_cast<int>(v.y * 64.0f)};
  }
  // The channels are promoted to int before adding, so the sum runs from 0 to 765 without wrapping
  // at 255.
  static int brightness(glm::u8vec4 p) { return p.r + p.g + p.b; }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
};

TEST_F(ForwardRendererTest, LitCubeIsDarkerOnItsFarSide) {
  Camera* cam = camera({3, 2, -3}, {0, 0, 0});
  sun({-1.0f, -0.3f, -0.5f});  // lights +x (and a little +z and +y); the -z face faces away
  add("Cube", make_box(), lit({0.8f, 0.8f, 0.8f}), {0, 0, 0});
  auto px = frame();
  const glm::ivec2 lit_face = project(cam, {0.5f, 0.0f, 0.0f});
  const glm::ivec2 far_face = project(cam, {0.0f, 0.0f, -0.5f});
  EXPECT_GT(brightness(at(px, lit_face.x, lit_face.y)), brightness(at(px, far_face.x, far_face.y)) + 100);
  EXPECT_GT(brightness(at(px, far_face.x, far_face.y)), 0) << "the far side still gets ambient light";
  EXPECT_EQ(brightness(at(px, 1, 62)), 0) << "the background is the clear colour";
}

TEST_F(ForwardRendererTest, EmissionRaisesBrightness) {
  Camera* cam = camera({0, 0, -3}, {0, 0, 0});
  auto mat = lit({0.2f, 0.2f, 0.2f});
  add("Cube", make_box(), mat, {0, 0, 0});
  const glm::ivec2 c = project(cam, {0, 0, -0.5f});
  const int before = at(frame(), c.x, c.y).r;
  mat->set_color("_EmissionColor", {2, 0, 0, 2});  // a shared material: every user shows it
  const int after = at(frame(), c.x, c.y).r;
  EXPECT_GT(after, before + 80);
}

TEST_F(ForwardRendererTest, BoxCastsAShadowOnTheGround) {
  Camera* cam = camera({0, 6, -6}, {0, 0, 0});
  Light* l = sun({1.0f, -1.0f, 0.0f}, LightShadows::Hard);
  l->intensity = 1.5f;
  add("Ground", make_plane(10.0f), lit({0.7f, 0.7f, 0.7f}), {0, 0, 0});
  // The box spans x -0.5 to 0.5 and y 0.5 to 1.5. At 45 degrees a point lands on the ground at x +
  // y, from -0.5 + 0.5 = 0 to 0.5 + 1.5 = 2, so 1.6 is in shadow.
  add("Box", make_box(), lit({0.7f, 0.7f, 0.7f}), {0, 1, 0});
  auto px = frame();
  // The light travels towards +x and down: the shadow falls on x in [0, 2].
  const glm::ivec2 shadowed = project(cam, {1.6f, 0.0f, 0.0f});
  const glm::ivec2 open = project(cam, {-1.6f, 0.0f, 0.0f});
  EXPECT_GT(brightness(at(px, open.x, open.y)), brightness(at(px, shadowed.x, shadowed.y)) + 100);
  ASSERT_NE(system->renderer().targets_of(cam), nullptr);

  // Control run: with the light otherwise unchanged, equal brightness shows that the dark spot
  // came from the shadow and not from shading.
  l->shadows = LightShadows::None;
  px = frame();
  EXPECT_NEAR(brightness(at(px, open.x, open.y)), brightness(at(px, shadowed.x, shadowed.y)), 12)
      << "without shadows both sides of the box are lit alike";
}

TEST_F(ForwardRendererTest, SkyboxShowsWhereNothingIsDrawn) {
  Camera* cam = camera({0, 0, -3}, {0, 0, 0});
  cam->clear_flags = CameraClearFlags::Skybox;
  auto sky = Material::create(Shader::find("Skybox/Procedural"), "sky");
  sky->set_color("_SkyTint", {0.0f, 0.0f, 1.0f, 1.0f});
  sky->set_color("_HorizonColor", {0.0f, 0.0f, 1.0f, 1.0f});
  sky->set_color("_GroundColor", {0.0f, 0.0f, 1.0f, 1.0f});
  RenderSettings::current().skybox = Ref<Material>(sky.get());
  add("Cube", make_box(), lit({1.0f, 0.0f, 0.0f}), {0, 0, 0});
  auto px = frame();
  const glm::u8vec4 corner = at(px, 2, 60);
  EXPECT_GT(corner.b, 150);
  EXPECT_LT(corner.r, 30);
  const glm::u8vec4 center = at(px, 32, 32);
  EXPECT_LT(center.b, 60) << "the cube covers the sky";
  // The clear flag still asks for a skybox; with none set the renderer falls back to the camera's
  // background colour.
  RenderSettings::current().skybox = {};
  px = frame();
  EXPECT_EQ(brightness(at(px, 2, 60)), 0) << "without a skybox the background colour shows";
}

TEST_F(ForwardRendererTest, TransparentsDrawBackToFront) {
  Camera* cam = camera({0, 0, -5}, {0, 0, 0});
  auto unlit = Shader::find("Unlit");
  auto make = [&](Color c) {
    auto m = Material::create(unlit, "glass");
    m->set_color(c.vec4());
    m->set_float("_SrcBlend", 5.0f);   // SrcAlpha
    m->set_float("_DstBlend", 10.0f);  // OneMinusSrcAlpha
    m->set_float("_ZWrite", 0.0f);
    m->set_render_queue(3000);
    return m;
  };
  // Added near first, so only sorting puts the far one first.
  add("Near", make_quad(2.0f), make({1, 0, 0, 0.6f}), {0, 0, -1});
  add("Far", make_quad(2.0f), make({0, 0, 1, 0.6f}), {0, 0, 1});
  auto px = frame();
  const glm::u8vec4 c = at(px, 32, 32);
  // With alpha 0.6, far then near leaves red 0.6 and blue 0.6 x 0.4 = 0.24 before output encoding.
  // The wrong order would swap the two figures and fail here.
  EXPECT_GT(c.r, c.b + 40) << "the near (red) quad is blended last, over the far one";
  EXPECT_GT(c.b, 20) << "the far quad shows through";
  (void)cam;
}

TEST_F(ForwardRendererTest, ParticlesDrawBillboards) {
  camera({0, 0, -5}, {0, 0, 0});
  Object* o = rt->world().create_object("Smoke");
  ParticleSystem* ps = o->add_component<ParticleSystem>();
  auto mat = Material::create(Shader::find("Particles"), "smoke");
  mat->set_float("_DstBlend", 1.0f);  // additive
  materials.push_back(mat);
  ps->set_shared_material(mat.get());
  ps->start_speed = 0.0f;
  ps->start_size = 1.5f;
  ps->emission().rate_over_time = 0.0f;
  ps->emit(5);
  ASSERT_EQ(ps->particle_count(), 5);
  auto px = frame();
  EXPECT_GT(brightness(at(px, 32, 32)), 300);
  EXPECT_EQ(brightness(at(px, 2, 2)), 0);
  EXPECT_TRUE(ps->is_visible());
}

TEST_F(ForwardRendererTest, OwnMeshEditsShowOnlyOnThatObject) {
  Camera* cam = camera({0, 0, -6}, {0, 0, 0});
  auto unlit = Material::create(Shader::find("Unlit"), "white");
  auto box = make_box();
  MeshRenderer* a = add("A", box, unlit, {-1.5f, 0, 0});
  add("B", box, unlit, {1.5f, 0, 0});
  const glm::ivec2 pa = project(cam, {-1.5f, 0, -0.5f});
  const glm::ivec2 pb = project(cam, {1.5f, 0, -0.5f});
  auto px = frame();
  ASSERT_GT(brightness(at(px, pa.x, pa.y)), 600);
  ASSERT_GT(brightness(at(px, pb.x, pb.y)), 600);
  // Dent A's own copy: squash it to nothing.
  Mesh* own = a->get_component<MeshFilter>()->mesh();
  ASSERT_NE(own, box.get());
  std::vector<Vec3> v = own->vertices();
  // Shrinks the unit box to 0.01, under a tenth of a pixel at 6 units, where 64 pixels span about
  // 6.9. The edits touch a copy and reach the mesh through set_vertices().
  for (auto& p : v) p *= 0.01f;
  own->set_vertices(v);
  px = frame();
  EXPECT_EQ(brightness(at(px, pa.x, pa.y)), 0);
  EXPECT_GT(brightness(at(px, pb.x, pb.y)), 600) << "the shared asset is untouched";
}

TEST_F(ForwardRendererTest, DepthTextureAndRenderScale) {
  Camera* cam = camera({0, 0, -3}, {0, 0, 0});
  add("Cube", make_box(), lit({1, 1, 1}), {0, 0, 0});
  frame();
  const CameraTargets* t = system->renderer().targets_of(cam);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 64);
  auto depth = device().read_texture(t->depth_copy, 0, -1, PixelFormat::Depth);
  ASSERT_EQ(depth.size(), 64u * 64u * 4u);
  auto d = [&](int x, int y) {
    float f;
    std::memcpy(&f, depth.data() + (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4, 4);
    return f;
  };
  EXPECT_FLOAT_EQ(d(1, 1), 1.0f) << "nothing drawn: the far plane";
  // Perspective depth is not linear: a surface 2.5 units away already lies in the upper half of
  // the range.
  EXPECT_GT(d(32, 32), 0.5f);
  EXPECT_LT(d(32, 32), 1.0f);

  QualitySettings::current().current_pipeline_asset()->render_scale = 0.5f;
  auto px = frame();
  // Asked for again after the frame, because the new scale gives the camera targets of another
  // size: 64 x 0.5 = 32.
  t = system->renderer().targets_of(cam);
  EXPECT_EQ(t->width, 32);
  EXPECT_EQ(t->height, 32);
  EXPECT_EQ(system->output_width(), 64) << "the output keeps its size; the final blit upscales";
  EXPECT_GT(brightness(at(px, 32, 32)), 0);
}

// Counts the callbacks as they arrive. It is added to the renderer's own object, whose visibility
// changes it records.
class VisibilityProbe : public Component {
 public:
  int visible = 0, invisible = 0;
  void on_became_visible() override { ++visible; }
  void on_became_invisible() override { ++invisible; }
};

TEST_F(ForwardRendererTest, VisibilityCallbacksFollowCamerasAndCullDistances) {
  Camera* cam = camera({0, 0, -10}, {0, 0, 0});
  MeshRenderer* r = add("Cube", make_box(), lit({1, 1, 1}), {0, 0, 0});
  auto* probe = r->object().add_component<VisibilityProbe>();
  frame();
  EXPECT_EQ(probe->visible, 1);
  frame();
  EXPECT_EQ(probe->visible, 1) << "a transition, not a per-frame call";
  cam->layerCullDistances[0] = 5.0f;  // the cube is 10 m away on layer 0
  frame();
  EXPECT_EQ(probe->invisible, 1);
  cam->layerCullDistances[0] = 0.0f;  // 0 = the far plane
  frame();
  EXPECT_EQ(probe->visible, 2);
  // With no camera enabled nothing culls the cube any more, yet the renderer must still report
  // that it went out of sight.
  cam->set_enabled(false);
  frame();
  EXPECT_EQ(probe->invisible, 2);
  EXPECT_FALSE(r->is_visible());
}

TEST_F(ForwardRendererTest, PassesRunBetweenStagesByEvent) {
  camera({0, 0, -3}, {0, 0, 0});
  // The hooks arrive out of order; the renderer has to place them among its own stages by
  // ascending event number.
  system->renderer().add_passes = [](FrameContext&, std::vector<RenderPassHook>& passes) {
    auto nop = [](FrameContext&) {};
    passes.push_back({"End", 1000, nop});
    passes.push_back({"Scatter", 401, nop});
    passes.push_back({"Clouds Probe", 449, nop});
    passes.push_back({"Sky Setup", 150, nop});
    passes.push_back({"Sky LUT", 200, nop});
    passes.push_back({"Cloud Shadows", 0, nop});
    passes.push_back({"GBuffer", 450, nop});
    // Same event as GBuffer: ties keep the order of insertion, which the expected list relies on.
    passes.push_back({"Reflections", 450, nop});
    passes.push_back({"Accumulate", 599, nop});
    passes.push_back({"Backface", 400, nop});
  };
  frame();
  const std::vector<std::string> expected = {
      "Setup Camera", "Cloud Shadows", "Main Light Shadows", "Sky Setup", "Depth Normals", "Sky LUT", "Opaques",
      "Projectors", "Skybox", "Copy Depth", "Backface", "Scatter", "Clouds Probe", "GBuffer", "Reflections",
      "Transparents", "Motion Vectors", "Post Processing", "Accumulate", "Final Blit", "End"};
  EXPECT_EQ(system->renderer().last_order(), expected);
}

TEST_F(ForwardRendererTest, MotionVectorsAndNormalsOnRequest) {
  Camera* cam = camera({0, 0, -6}, {0, 0, 0});
  MeshRenderer* moving = add("Moving", make_box(), lit({1, 1, 1}), {-1.5f, 0, 0});
  add("Still", make_box(), lit({1, 1, 1}), {1.5f, 0, 0});
  // Adds no pass; the callback is used for its access to the frame context, where the extra
  // targets are requested.
  system->renderer().add_passes = [](FrameContext& ctx, std::vector<RenderPassHook>&) {
    ctx.want_motion_vectors = true;
    ctx.want_normals = true;
  };
  // The first frame records the old positions. Motion vectors compare two frames, so the move has
  // to come between them.
  frame();
  moving->transform().set_position({-1.0f, 0, 0});  // 0.5 m to the right this frame
  frame();
  const CameraTargets* t = system->renderer().targets_of(cam);
  ASSERT_TRUE(t && device().is_alive(t->motion) && device().is_alive(t->normals));
  auto motion = device().read_texture(t->motion, 0, -1, PixelFormat::RGFloat);
  auto mv = [&](Vec3 world) {
    const glm::ivec2 p = project(cam, world);
    Vec2 v;
    std::memcpy(&v, motion.data() + (static_cast<std::size_t>(p.y) * 64 + static_cast<std::size_t>(p.x)) * 8, 8);
    return v;
  };
  const Vec2 m = mv({-1.0f, 0, -0.5f});
  // At 5.5 units the 60 degree view is 2 x 5.5 x tan 30 = 6.35 wide, so a move of 0.5 is about
  // 0.08 of the screen, well above the threshold.
  EXPECT_GT(m.x, 0.02f) << "the moved box moves right on screen";
  EXPECT_NEAR(m.y, 0.0f, 0.01f);
  const Vec2 still = mv({1.5f, 0, -0.5f});
  EXPECT_NEAR(still.x, 0.0f, 1e-3f);
  EXPECT_NEAR(still.y, 0.0f, 1e-3f);

  auto normals = device().read_texture(t->normals, 0, -1, PixelFormat::RGBAFloat);
  const glm::ivec2 p = project(cam, {1.5f, 0, -0.5f});
  Vec4 n;
  std::memcpy(&n, normals.data() + (static_cast<std::size_t>(p.y) * 64 + static_cast<std::size_t>(p.x)) * 16, 16);
  EXPECT_NEAR(n.z, -1.0f, 0.02f) << "the face towards the camera points along -z";
}

TEST_F(ForwardRendererTest, AntiAliasingModesRender) {
  Camera* cam = camera({3, 2, -3}, {0, 0, 0});
  sun({-1.0f, -0.3f, -0.5f});
  add("Cube", make_box(), lit({0.8f, 0.8f, 0.8f}), {0, 0, 0});
  const auto plain = frame();
  for (AntiAliasing aa : {AntiAliasing::FastApproximate, AntiAliasing::Temporal}) {
    cam->anti_aliasing = aa;
    log::Capture cap;
    std::vector<std::uint8_t> px;
    // Temporal smoothing blends with earlier frames, so it needs several of them to take effect;
    // the last one is compared.
    for (int i = 0; i < 4; ++i) px = frame();
    // The message after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    // Smoothing changes edge pixels but not the picture: the cube is where it was.
    const glm::ivec2 c = project(cam, {0.5f, 0.0f, 0.0f});
    EXPECT_NEAR(brightness(at(px, c.x, c.y)), brightness(at(plain, c.x, c.y)), 40);
    EXPECT_NE(px, plain);
  }
  EXPECT_TRUE(device().is_alive(system->renderer().targets_of(cam)->history));
}

TEST_F(ForwardRendererTest, PointAndSpotLightsLightTheirSurroundings) {
  // The small z offset keeps the view from being exactly vertical, where a sideways axis could not
  // be derived from a vertical up vector.
  Camera* cam = camera({0, 8, -0.01f}, {0, 0, 0});
  add("Ground", make_plane(10.0f, 8), lit({0.8f, 0.8f, 0.8f}), {0, 0, 0});
  Object* lamp = rt->world().create_object("Lamp");
  lamp->transform().set_position({-2, 1, 0});
  Light* point = lamp->add_component<Light>();
  point->type = LightType::Point;
  point->range = 3.0f;
  point->intensity = 0.0f;
  const glm::ivec2 near_lamp = project(cam, {-2, 0, 0});
  // The lamp is sqrt(4.5^2 + 1^2) = 4.6 away from this point, beyond the range of 3, but just 1
  // above the near one.
  const glm::ivec2 far_away = project(cam, {2.5f, 0, 0});
  const int dark = brightness(at(frame(), far_away.x, far_away.y));  // ambient only
  point->intensity = 4.0f;
  auto px = frame();
  EXPECT_GT(brightness(at(px, near_lamp.x, near_lamp.y)), brightness(at(px, far_away.x, far_away.y)) + 150);
  EXPECT_EQ(brightness(at(px, far_away.x, far_away.y)), dark) << "beyond its range a point light adds nothing";

  // A spot pointing straight down lights a disc under it, not beside it.
  point->type = LightType::Spot;
  // At height 1 even 30 degrees measured from the axis gives a disc of radius tan 30 = 0.58. The
  // point beside it is 1.1 away: outside the cone but, at a distance of 1.49, within range, so the
  // cone alone keeps it dark.
  point->spot_angle = 30.0f;
  point->inner_spot_angle = 20.0f;
  lamp->transform().set_forward({0, -1, 0});
  px = frame();
  const glm::ivec2 beside = project(cam, {-0.9f, 0, 0});
  EXPECT_GT(brightness(at(px, near_lamp.x, near_lamp.y)), brightness(at(px, beside.x, beside.y)) + 150);
}

TEST_F(ForwardRendererTest, ProjectorDarkensWhatItCovers) {
  Camera* cam = camera({0, 8, -0.01f}, {0, 0, 0});
  sun({0, -1, 0.2f})->intensity = 0.5f;
  add("Ground", make_plane(10.0f, 4), lit({0.5f, 0.5f, 0.5f}), {0, 0, 0});
  auto shadow = Material::create(Shader::find("Projector"), "blob");
  shadow->set_color({0.1f, 0.1f, 0.1f, 1.0f});  // multiplies the ground by 0.1 under the blob
  materials.push_back(shadow);
  Object* o = rt->world().create_object("BlobShadow");
  o->transform().set_position({1.5f, 1, 0});
  o->transform().set_forward({0, -1, 0});
  Projector* p = o->add_component<Projector>();
  p->material = Ref<Material>(shadow.get());
  p->orthographic = true;
  p->orthographic_size = 1.0f;
  p->far_clip = 20.0f;
  auto px = frame();
  const glm::ivec2 under = project(cam, {1.5f, 0, 0});
  // Three units from the projector's axis, well outside its box of size 1, and the mirror image of
  // the covered point.
  const glm::ivec2 outside = project(cam, {-1.5f, 0, 0});
  EXPECT_LT(brightness(at(px, under.x, under.y)) * 2, brightness(at(px, outside.x, outside.y)));
  EXPECT_GT(brightness(at(px, under.x, under.y)), 0) << "multiplied, not replaced";
  // Bit 0 of the mask is layer 0. With the ground ignored nothing receives the blob, and the two
  // points match again.
  p->ignore_layers = LayerMask(1u);  // the ground is on layer 0
  px = frame();
  EXPECT_NEAR(brightness(at(px, under.x, under.y)), brightness(at(px, outside.x, outside.y)), 15);
}

}  // namespace
}  // namespace engine::render::test
