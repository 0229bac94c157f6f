/*
 * Checks how materials and the global shader values store, default and remove properties and
 * keywords. The shaders are only parsed from text and the texture handles are made-up numbers, so
 * no GPU device is needed. Global values are process-wide, which is why the test that sets them
 * clears them before and after.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"

namespace engine::render {
namespace {

std::shared_ptr<Shader> declared_shader() {
  std::string err;
  // The source declares a queue and two defaults, which the tests below read back through
  // materials that set nothing themselves.
  auto f = parse_shader_source(
      "@shader T\n@queue 2450\n@property _Color color 0.5 0.5 0.5 1\n@property _Gloss float 0.25\n"
      "@pass P\n@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n",
      "t", &err);
  EXPECT_TRUE(f) << err;
  return std::make_shared<Shader>(std::move(*f), IncludeResolver{});
}

TEST(Material, ValuesFallBackToShaderDefaults) {
  auto m = Material::create(declared_shader(), "m");
  EXPECT_EQ(m->color(), glm::vec4(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(m->get_float("_Gloss"), 0.25f);
  // The caller's fallback is used only when neither the material nor the shader knows the name;
  // _Gloss above resolves to the declared 0.25.
  EXPECT_EQ(m->get_float("_Unknown", 7.0f), 7.0f);
  EXPECT_EQ(m->render_queue(), 2450);
  // A queue set on the material takes precedence over the shader's 2450.
  m->set_render_queue(3000);
  EXPECT_EQ(m->render_queue(), 3000);
  m->set_color({4, 0, 0, 4});  // HDR values are kept
  EXPECT_EQ(m->get_color("_Color"), glm::vec4(4, 0, 0, 4));
  m->set_int("_Count", 3);
  EXPECT_EQ(m->get_float(shader_property_id("_Count")), 3.0f) << "ints read as floats";
}

TEST(Material, MainTextureOffsetAndScaleShareOneVector) {
  Material m(declared_shader());
  EXPECT_EQ(m.main_texture_offset(), glm::vec2(0, 0));
  EXPECT_EQ(m.main_texture_scale(), glm::vec2(1, 1));
  m.set_main_texture_offset({0.25f, 0.5f});
  m.set_main_texture_scale({2, 3});
  // Scale is stored in xy and offset in zw, so setting one must leave the other half untouched.
  EXPECT_EQ(m.get_vector(shader_property_id("_MainTex_ST")), glm::vec4(2, 3, 0.25f, 0.5f));
  m.set_main_texture(TextureHandle{4, 9});
  EXPECT_EQ(m.main_texture(), (TextureHandle{4, 9}));
  m.set_main_texture({});  // none removes the value: a global of the same name applies again
  EXPECT_FALSE(m.properties().has(shader_property_id("_MainTex")));
}

TEST(Material, CopyPropertiesFromTakesValuesAndKeywords) {
  auto a = Material::create(declared_shader(), "a");
  auto b = Material::create(nullptr, "b");
  a->set_float("_Gloss", 0.9f);
  a->enable_keyword("FOG");
  b->set_float("_Other", 1.0f);
  b->copy_properties_from(*a);
  EXPECT_EQ(b->get_float("_Gloss"), 0.9f);
  EXPECT_TRUE(b->is_keyword_enabled("FOG"));
  // Copying replaces the whole set of values and does not merge: _Other existed only in the target
  // and is gone.
  EXPECT_FALSE(b->properties().has(shader_property_id("_Other")));
  EXPECT_EQ(b->shader(), nullptr) << "the shader stays";
  b->copy_properties_from(*b);  // self-copy is harmless
  EXPECT_EQ(b->get_float("_Gloss"), 0.9f);
}

TEST(ShaderGlobals, KeywordsAndTypedReads) {
  ShaderGlobals::clear();
  ShaderGlobals::set_float("WindSpeed", 2.0f);
  ShaderGlobals::set_float("WindSpeed", 3.0f);  // the last writer wins
  EXPECT_EQ(ShaderGlobals::get_float(shader_property_id("WindSpeed")), 3.0f);
  ShaderGlobals::set_int("_FogEnabled", 1);
  EXPECT_EQ(ShaderGlobals::get_float(shader_property_id("_FogEnabled")), 1.0f);
  ShaderGlobals::set_keyword("VOLUMETRIC_CLOUDS", true);
  EXPECT_TRUE(ShaderGlobals::is_keyword_enabled("VOLUMETRIC_CLOUDS"));
  ShaderGlobals::disable_keyword("VOLUMETRIC_CLOUDS");
  // Disabling a keyword that was never enabled must not add an entry, so the list is empty
  // afterwards.
  ShaderGlobals::disable_keyword("NEVER_ON");
  EXPECT_TRUE(ShaderGlobals::keywords().empty());
  ShaderGlobals::set_texture("_T", TextureHandle{1, 2});
  // Setting an unset handle removes the entry, so the lookup returns null and not a stored empty
  // texture.
  ShaderGlobals::set_texture("_T", TextureHandle{});
  EXPECT_EQ(ShaderGlobals::get(shader_property_id("_T")), nullptr);
  ShaderGlobals::clear();
}

}  // namespace
}  // namespace engine::render
