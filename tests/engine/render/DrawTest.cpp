// Drawing through materials on llvmpipe: colours, the material/global precedence, keyword
// variants, property-driven blend state, and mesh edits reaching the GPU.

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include "GpuTestContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

#include <filesystem>

namespace engine::render::test {
namespace {

// Draws one mesh with one material straight through the device and reads single pixels back, with
// no scene or renderer in between. State flows from ShaderGlobals and the Material into the bound
// pass, then the mesh issues its draw into the fixture's target. Since no renderer supplies the
// camera and object matrices, SetUp sets them as globals. Draws add to the same target without
// clearing it, so a test that expects pixels to go dark must clear first.
class DrawTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A skip or fatal failure inside the base SetUp ends only that function, so this one must
    // check before it touches the device.
    if (IsSkipped() || HasFatalFailure()) return;
    // Identity camera: the mesh's positions are clip space.
    for (const char* m : {"_MatrixVP", "_ObjectToWorld", "_WorldToObject", "_MatrixV", "_MatrixInvVP"})
      ShaderGlobals::set_matrix(m, glm::mat4(1.0f));
    target_ = make_target();
  }

  // A clockwise (front-facing) triangle over the centre of the target.
  static std::shared_ptr<Mesh> triangle() {
    auto m = std::make_shared<Mesh>("triangle");
    m->set_vertices({{-0.8f, -0.8f, 0.0f}, {0.0f, 0.8f, 0.0f}, {0.8f, -0.8f, 0.0f}});
    m->set_triangles({0, 1, 2});
    return m;
  }

  // ASSERT leaves just this helper, so the calling test carries on and its pixel checks see the
  // target unchanged. Binding comes before the draw because the mesh draws with whatever pass is
  // bound.
  void draw(const Material& mat, Mesh& mesh, const char* tag = "Forward") {
    const int pass = mat.find_pass(tag);
    ASSERT_GE(pass, 0) << tag;
    ASSERT_TRUE(mat.bind(device(), pass));
    mesh.draw(device());
  }

  Target target_;
};

TEST_F(DrawTest, MaterialColourWinsOverGlobalAndGlobalOverDefault) {
  auto unlit = Shader::find("Unlit");
  ASSERT_NE(unlit, nullptr);
  auto mat = Material::create(unlit, "red");
  auto mesh = triangle();
  const int color = shader_property_id("_Color");

  // Three layers are in play, and the steps below peel them off in turn: material red, then global
  // green, then the shader's default white. remove_property() drops the override altogether
  // instead of writing the default, which would still hide the global.
  ShaderGlobals::set_color(color, {0, 1, 0, 1});
  mat->set_color({1, 0, 0, 1});
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 0, 0, 255)) << "material value beats the global";
  EXPECT_EQ(pixel(1, 62), glm::u8vec4(0, 0, 0, 255)) << "outside the triangle stays clear";

  mat->remove_property(color);
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 255, 0, 255)) << "without a material value the global applies";

  ShaderGlobals::remove(color);
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 255, 255, 255)) << "then the declared default (white)";
}

TEST_F(DrawTest, SharedMaterialEditShowsOnEveryUser) {
  auto mat = Material::create(Shader::find("Unlit"));
  auto user_a = mat;  // two renderers holding the same asset
  auto user_b = mat;
  user_a->set_color({0, 0, 1, 1});
  auto mesh = triangle();
  draw(*user_b, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 0, 255, 255));
  // A clone is independent.
  auto inst = mat->clone();
  inst->set_color({1, 1, 0, 1});
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(DrawTest, MainTextureAndOffsetAreSampled) {
  TextureDesc d;
  d.width = 2;
  d.height = 1;
  d.sampler.filter = FilterMode::Point;
  d.sampler.wrap = WrapMode::Repeat;
  TextureHandle tex = device().create_texture(d);
  const std::uint8_t px[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red | blue
  ASSERT_TRUE(device().upload_texture(tex, 0, -1, PixelFormat::RGBA8, px, sizeof px));
  auto mat = Material::create(Shader::find("Unlit"));
  mat->set_main_texture(tex);
  auto mesh = triangle();
  mesh->set_uv({{0.1f, 0.5f}, {0.1f, 0.5f}, {0.1f, 0.5f}});  // every vertex samples the red texel
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 0, 0, 255));
  // u moves from 0.1 to 0.1 + 0.5 = 0.6, out of the red half [0, 0.5) and into the blue half [0.5,
  // 1).
  mat->set_main_texture_offset({0.5f, 0.0f});  // now the blue texel
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 0, 255, 255));
  // The material still holds the handle, which now names a dead texture; the next draw must notice
  // that rather than sample freed storage.
  device().release(tex);
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 255, 255, 255)) << "a released texture reads as none: default white";
}

TEST_F(DrawTest, KeywordSwitchesTheVariant) {
  ShaderLibrary lib;
  lib.set_include_directory(ShaderLibrary::default_directory());
  // The underscore stands for no keyword, so the set has three variants: plain red, GREEN and
  // BLUE.
  auto shader = lib.add_source(R"(@shader Test/Keyword
@keywords _ GREEN BLUE
@pass Forward
@cull off
@common
#include "include/Core.glsl"
@vertex
void main() { gl_Position = standard_vertex(vec4(1, 1, 0, 0)); }
@fragment
out vec4 c;
void main() {
#if defined(GREEN)
  c = vec4(0, 1, 0, 1);
#elif defined(BLUE)
  c = vec4(0, 0, 1, 1);
#else
  c = vec4(1, 0, 0, 1);
#endif
}
)", "keyword test");
  ASSERT_NE(shader, nullptr);
  auto mat = Material::create(shader);
  auto mesh = triangle();
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 0, 0, 255));
  mat->enable_keyword("GREEN");
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 255, 0, 255));
  // GREEN goes off first because the source tests it before BLUE; with both defined the pixel
  // would stay green.
  mat->disable_keyword("GREEN");
  ShaderGlobals::enable_keyword("BLUE");
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 0, 255, 255)) << "a global keyword counts too";
  ShaderGlobals::enable_keyword("UNDECLARED");
  draw(*mat, *mesh);
  EXPECT_EQ(shader->variant_count(), 3u) << "undeclared keywords make no new variant";
}

TEST_F(DrawTest, PropertyDrivenBlendAndVertexAlpha) {
  auto mat = Material::create(Shader::find("Unlit"));
  // Blend factors travel as float properties, so the enum values are cast; binding the pass turns
  // them into device state, which the last two checks read back.
  mat->set_float("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha));
  mat->set_float("_DstBlend", static_cast<float>(BlendFactor::OneMinusSrcAlpha));
  mat->set_float("_ZWrite", 0.0f);
  auto mesh = triangle();
  mesh->set_colors({{1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}, {1, 1, 1, 0.5f}});
  device().clear(ClearColor, {0, 0, 0, 1});
  draw(*mat, *mesh);
  // White at alpha 0.5 over the cleared black: 255 x 0.5 + 0 x 0.5 = 127.5, which may round either
  // way.
  EXPECT_NEAR(pixel(32, 32).r, 128, 2) << "vertex alpha reaches the blend";
  EXPECT_TRUE(device().render_state().blend.enabled);
  EXPECT_FALSE(device().render_state().depth_write);
}

TEST_F(DrawTest, MeshEditIsReuploaded) {
  auto mat = Material::create(Shader::find("Unlit"));
  auto mesh = triangle();
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 255, 255, 255));
  EXPECT_EQ(pixel(5, 5), glm::u8vec4(0, 0, 0, 255));
  const auto uploads = mesh->upload_count();
  draw(*mat, *mesh);
  EXPECT_EQ(mesh->upload_count(), uploads) << "an unchanged mesh is not uploaded again";

  // Move the triangle to the lower-left corner, and grow it to a quad with colours.
  mesh->set_vertices({{-1, -1, 0}, {-1, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, -1, 0}});
  mesh->set_colors({{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}});
  // Index 3 is valid because set_vertices() has already grown the mesh to four vertices. The three
  // edits together cost one upload at the next draw, not three.
  mesh->set_triangles({0, 1, 2, 0, 2, 3});
  device().clear(ClearColor, {0, 0, 0, 1});
  draw(*mat, *mesh);
  EXPECT_EQ(mesh->upload_count(), uploads + 1);
  EXPECT_EQ(pixel(5, 5), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 0, 0, 255));

  // Indices past the vertices are refused rather than read.
  mesh->set_triangles({0, 1, 9});
  device().clear(ClearColor, {0, 0, 0, 1});
  // Vertices run from 0 to 3, so index 9 is out of range. The material still binds and the
  // helper's checks pass; the mesh itself declines to draw, and the corner that was green stays
  // black after the clear.
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(5, 5), glm::u8vec4(0, 0, 0, 255));
}

TEST_F(DrawTest, LitSurfaceFacingTheLightIsBrighterAndEmissionAdds) {
  auto lit = Shader::find("Standard/Lit");
  ASSERT_NE(lit, nullptr);
  auto mat = Material::create(lit);
  mat->set_color({0.5f, 0.5f, 0.5f, 1});
  mat->set_float("_Glossiness", 0.0f);
  auto mesh = triangle();
  mesh->set_normals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  ShaderGlobals::set_vector("_WorldSpaceCameraPos", {0, 0, -5, 0});
  ShaderGlobals::set_vector("_MainLightColor", {1, 1, 1, 1});
  // With w = 0 the vector is a direction towards the light. Against the normal (0, 0, -1) the
  // cosine is 1 here and -1 with the light behind, where no direct light remains.
  ShaderGlobals::set_vector("_MainLightPosition", {0, 0, -1, 0});  // light in front of the surface
  draw(*mat, *mesh);
  const int facing = pixel(32, 32).r;
  ShaderGlobals::set_vector("_MainLightPosition", {0, 0, 1, 0});  // light behind it
  draw(*mat, *mesh);
  const int away = pixel(32, 32).r;
  EXPECT_GT(facing, away + 60);
  // Still lit from behind: emission of 2 alone exceeds the displayable 1 and saturates red at 255.
  mat->set_color("_EmissionColor", {2, 0, 0, 2});
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32).r, 255);
}

TEST_F(DrawTest, IndicesBeyondSixteenBitsDraw) {
  // A skid-mark strip longer than 16-bit indices reach: only its last triangle is on screen.
  auto mesh = std::make_shared<Mesh>("skids");
  std::vector<glm::vec3> v(70000, glm::vec3(5.0f, 5.0f, 0.0f));  // off screen
  v[69997] = {-0.8f, -0.8f, 0.0f};
  v[69998] = {0.0f, 0.8f, 0.0f};
  v[69999] = {0.8f, -0.8f, 0.0f};
  mesh->set_vertices(std::move(v));
  // Truncated to 16 bits, 69997 would become 69997 - 65536 = 4461, one of the vertices at (5, 5),
  // and the centre would stay black.
  mesh->set_triangles({0, 1, 2, 69997, 69998, 69999});
  auto mat = Material::create(Shader::find("Unlit"));
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(255, 255, 255, 255));
}

TEST_F(DrawTest, TextureAssetLoadsAFileAndReleasesOnDestruction) {
  const auto path = (std::filesystem::temp_directory_path() / "offroad_texture_test.png").string();
  const std::vector<std::uint8_t> px = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  ASSERT_TRUE(write_png(path, 2, 2, px));
  std::string err;
  auto tex = Texture::load_file(device(), path, false, &err);
  ASSERT_NE(tex, nullptr) << err;
  EXPECT_EQ(tex->width(), 2);
  EXPECT_EQ(tex->desc().format, TextureFormat::SRGB8_A8);
  auto mat = Material::create(Shader::find("Unlit"));
  mat->set_main_texture(tex->handle());
  auto mesh = triangle();
  draw(*mat, *mesh);
  EXPECT_EQ(pixel(32, 32), glm::u8vec4(0, 255, 0, 255));
  // Copied before the reset, since the asset can no longer be asked for its handle afterwards.
  const TextureHandle h = tex->handle();
  tex.reset();
  EXPECT_FALSE(device().is_alive(h)) << "the asset frees its texture";
  EXPECT_FALSE(device().is_alive(mat->main_texture())) << "and the material's slot reads as none";
  EXPECT_EQ(Texture::load_file(device(), "/no/such/file.png", false, &err), nullptr);
  EXPECT_NE(err.find("/no/such/file.png"), std::string::npos);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine::render::test
