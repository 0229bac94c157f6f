// Main-light shadows under a low sun on llvmpipe: an open, tilted ground must not shadow itself
// (the striped "acne" a constant depth bias leaves at grazing light), while a box on it still
// casts its shadow.

#include <gtest/gtest.h>

#include <algorithm>

#include "GpuTestContext.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"

namespace engine::render::test {
namespace {

constexpr int kSize = 96;

class ShadowBiasTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QualitySettings::current().reset();
    RenderSettings::reset();
    rt = std::make_unique<Runtime>();
    system = rt->add_subsystem(std::make_unique<RenderSystem>(context(), device()));
    system->set_output_size(kSize, kSize);
    material = Material::create(Shader::find("Standard/Lit"), "ground");
    material->set_color({0.7f, 0.7f, 0.7f, 1.0f});
    material->set_float("_Glossiness", 0.0f);
  }
  void TearDown() override {
    rt.reset();
    RenderSettings::reset();
    QualitySettings::current().reset();
    GpuTest::TearDown();
  }

  void add(const std::string& name, std::shared_ptr<Mesh> mesh, Vec3 pos, Vec3 euler = Vec3(0.0f)) {
    meshes.push_back(mesh);
    Object* o = rt->world().create_object(name);
    o->transform().set_position(pos);
    o->transform().set_euler_angles(euler);
    o->add_component<MeshFilter>()->set_shared_mesh(mesh.get());
    o->add_component<MeshRenderer>()->set_shared_material(material.get());
  }

  // Brightness (r + g + b) of every pixel of the frame's central window.
  std::vector<int> window(int lo, int hi) {
    rt->frame(1.0f / 60.0f);
    const std::vector<std::uint8_t> px = system->read_output();
    std::vector<int> out;
    for (int y = lo; y < hi; ++y)
      for (int x = lo; x < hi; ++x) {
        const size_t i = (size_t(y) * kSize + size_t(x)) * 4;
        if (i + 2 < px.size()) out.push_back(px[i] + px[i + 1] + px[i + 2]);
      }
    return out;
  }

  std::unique_ptr<Runtime> rt;
  RenderSystem* system = nullptr;
  std::shared_ptr<Material> material;
  std::vector<std::shared_ptr<Mesh>> meshes;
};

// The camera looks down at a ground tilted 4 degrees away from a sun 12 degrees above the horizon
// (so the light meets it at 8 degrees), through a long shadow distance that makes the texels large.
TEST_F(ShadowBiasTest, AGrazingSunLeavesOpenGroundEvenlyLitAndABoxStillCastsItsShadow) {
  QualitySettings::current().level_asset(QualitySettings::current().level())->shadow_distance = 150.0f;
  Object* cam = rt->world().create_object("Camera");
  cam->transform().set_position({0, 25, -5});
  cam->transform().look_at({0, 0, 0});
  Camera* c = cam->add_component<Camera>();
  c->field_of_view = 30.0f;
  c->clear_flags = CameraClearFlags::SolidColor;
  Object* sun = rt->world().create_object("Sun");
  sun->transform().set_euler_angles({12.0f, 0.0f, 0.0f});  // travels towards +z, 12 degrees down
  Light* light = sun->add_component<Light>();
  light->intensity = 1.5f;
  RenderSettings::current().sun = light;
  add("Ground", make_plane(10.0f), {0, 0, 0}, {4.0f, 0.0f, 0.0f});  // falls towards +z, away from the sun

  for (LightShadows kind : {LightShadows::Hard, LightShadows::Soft}) {
    SCOPED_TRACE(kind == LightShadows::Hard ? "hard" : "soft");
    light->shadows = LightShadows::None;
    const std::vector<int> unshadowed = window(kSize / 4, 3 * kSize / 4);
    light->shadows = kind;
    const std::vector<int> shadowed = window(kSize / 4, 3 * kSize / 4);
    ASSERT_EQ(shadowed.size(), unshadowed.size());
    int darkened = 0;
    for (size_t i = 0; i < shadowed.size(); ++i) darkened += shadowed[i] + 15 < unshadowed[i] ? 1 : 0;
    EXPECT_EQ(darkened, 0) << "pixels of open ground in their own shadow, of " << shadowed.size();
  }

  // A box standing on the ground still throws a shadow down the slope (towards +z).
  add("Box", make_box(), {0, 1.0f, -2.0f});
  light->shadows = LightShadows::None;
  const std::vector<int> open = window(kSize / 2 - 2, kSize / 2 + 2);
  light->shadows = LightShadows::Soft;
  const std::vector<int> behind = window(kSize / 2 - 2, kSize / 2 + 2);
  ASSERT_FALSE(open.empty());
  EXPECT_LT(*std::max_element(behind.begin(), behind.end()) + 40, *std::min_element(open.begin(), open.end()))
      << "the ground behind the box is in its shadow";
}

}  // namespace
}  // namespace engine::render::test
