/*
 * Checks the text side of shaders without a GPU device: parsing, state resolution, keyword choice,
 * include expansion and property ids. parse_shader_source turns a text into a file description
 * with properties and passes, whose state templates are resolved against property values and which
 * a Shader can be built from. On failure it gives nothing and fills err with a message that names
 * the file. Line numbers matter throughout, since driver messages are traced back to the source by
 * them.
 */
#include <gtest/gtest.h>

#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/ShaderSource.h"

namespace engine::render {
namespace {

const char* kTwoPasses = R"(// a comment before the name
@shader Test/Two
@queue Transparent
@property _Color color 1 0.5 0.25 1
@property _Power float 2.5
@property _Noise texture gray
@keywords _ FOG
@blend SrcAlpha OneMinusSrcAlpha
@common
uniform vec4 _Color;
@pass Forward
@tags Lit Main
@keywords _ SHADOWS SHADOWS_SOFT
@depth_test less
@cull front
@vertex
void main() {}
@fragment
void main() {}
@pass DepthOnly
@blend off
@color_mask 0
@depth_write off
@offset 1.5 2
@vertex
void main() {}
@fragment
void main() {}
)";

TEST(ShaderSource, ParsesHeaderPassesAndState) {
  std::string err;
  auto f = parse_shader_source(kTwoPasses, "two.shader", &err);
  ASSERT_TRUE(f) << err;
  EXPECT_EQ(f->name, "Test/Two");
  // The queue name Transparent is stored as its number.
  EXPECT_EQ(f->queue, 3000);
  ASSERT_EQ(f->properties.size(), 3u);
  EXPECT_EQ(std::get<glm::vec4>(f->properties[0].value), glm::vec4(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(std::get<float>(f->properties[1].value), 2.5f);
  EXPECT_TRUE(f->properties[2].is_texture);
  EXPECT_EQ(f->properties[2].texture_default, "gray");
  ASSERT_EQ(f->passes.size(), 2u);

  const ShaderPassSource& fwd = f->passes[0];
  EXPECT_EQ(fwd.index, 0);
  // The name given on @pass comes first in the tags and those on @tags follow, so a pass can be
  // found by any of them.
  EXPECT_EQ(fwd.tags, (std::vector<std::string>{"Forward", "Lit", "Main"}));
  EXPECT_TRUE(fwd.state.fixed.blend.enabled) << "state before the first pass is every pass's default";
  EXPECT_EQ(fwd.state.fixed.blend.src_color, BlendFactor::SrcAlpha);
  EXPECT_EQ(fwd.state.fixed.depth_test, CompareFunction::Less);
  EXPECT_EQ(fwd.state.fixed.cull, CullMode::Front);
  EXPECT_EQ(fwd.vertex.first_line, 17);

  const ShaderPassSource& depth = f->passes[1];
  // "@blend off" in this pass overrides the blend that the header sets for the whole file.
  EXPECT_FALSE(depth.state.fixed.blend.enabled);
  EXPECT_EQ(depth.state.fixed.color_mask, 0);
  EXPECT_FALSE(depth.state.fixed.depth_write);
  EXPECT_EQ(depth.state.fixed.cull, CullMode::Back) << "the other pass's cull does not leak";
  EXPECT_EQ(depth.state.fixed.offset_factor, 1.5f);
  EXPECT_EQ(depth.state.fixed.offset_units, 2.0f);
}

TEST(ShaderSource, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The reported line depends on the error: a missing stage points at its @pass line, a repeated
  // stage at the second directive, and a file without passes has no line at all.
  const Case cases[] = {
      {"@pass A\n", "x.shader:1: the first directive must be @shader"},
      {"@shader A\n@pass P\n@blend Foo One\n", "x.shader:3: unknown blend factor 'Foo'"},
      {"@shader A\n@pass P\n@vertex\nvoid main(){}\n", "x.shader:2: pass 'P' needs a @vertex and a @fragment"},
      {"@shader A\nvoid main(){}\n", "x.shader:2: text outside a GLSL section"},
      {"@shader A\n@frobnicate\n", "x.shader:2: unknown directive @frobnicate"},
      {"@shader A\n@property _X float abc\n", "x.shader:2: property _X: 'abc' is not a number"},
      {"@shader A\n", "x.shader: shader 'A' has no @pass"},
      {"@shader A\n@pass P\n@vertex\nvoid main(){}\n@vertex\n", "x.shader:5: a second @vertex"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(parse_shader_source(c.text, "x.shader", &err)) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
  }
}

TEST(ShaderSource, PropertyDrivenStateResolves) {
  // A name in brackets leaves that piece of state open until resolve asks for the property's value
  // by id.
  const char* text = "@shader A\n@pass P\n@blend [_Src] [_Dst]\n@cull [_Cull]\n@depth_write [_ZWrite]\n"
                     "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n";
  std::string err;
  auto f = parse_shader_source(text, "a", &err);
  ASSERT_TRUE(f) << err;
  const RenderStateTemplate& t = f->passes[0].state;
  const int src = shader_property_id("_Src"), dst = shader_property_id("_Dst");
  const int cull = shader_property_id("_Cull"), zw = shader_property_id("_ZWrite");
  // The callback stands in for a material: a number is the property's value, nullopt means it has
  // none. Enum states arrive as floats, here 1 for the blend factor One and 0 for CullMode::Off.
  RenderState s = t.resolve([&](int id) -> std::optional<float> {
    if (id == src) return 1.0f;   // One
    if (id == dst) return 1.0f;   // One: additive
    if (id == cull) return 0.0f;  // Off
    if (id == zw) return 0.0f;
    return std::nullopt;
  });
  EXPECT_TRUE(s.blend.enabled);
  EXPECT_EQ(s.blend.dst_color, BlendFactor::One);
  EXPECT_EQ(s.cull, CullMode::Off);
  EXPECT_FALSE(s.depth_write);
  // _ZWrite gets no answer this time, so depth_write falls back to its fixed value, true.
  s = t.resolve([&](int id) -> std::optional<float> {
    if (id == src) return 1.0f;
    if (id == dst) return 0.0f;
    if (id == cull) return 99.0f;  // out of range: the fixed value stays
    return std::nullopt;
  });
  EXPECT_FALSE(s.blend.enabled) << "One/Zero is no blending";
  EXPECT_EQ(s.cull, CullMode::Back);
  EXPECT_TRUE(s.depth_write);
}

TEST(ShaderSource, KeywordSelectionPerSet) {
  std::string err;
  auto f = parse_shader_source(kTwoPasses, "two.shader", &err);
  ASSERT_TRUE(f) << err;
  // The parsed file is moved into the shader, so f must not be used after this.
  Shader s(std::move(*f), {});
  auto pick = [&](int pass, std::set<std::string> on) {
    return s.select_keywords(pass, [&](std::string_view k) { return on.count(std::string(k)) != 0; });
  };
  EXPECT_EQ(pick(0, {}), std::vector<std::string>{});
  // Each set contributes at most one keyword, the file's sets before the pass's. FOG comes from "_
  // FOG" and SHADOWS_SOFT from the pass; UNDECLARED is in neither set and drops out.
  EXPECT_EQ(pick(0, {"FOG", "SHADOWS_SOFT", "UNDECLARED"}), (std::vector<std::string>{"FOG", "SHADOWS_SOFT"}));
  EXPECT_EQ(pick(0, {"SHADOWS", "SHADOWS_SOFT"}), std::vector<std::string>{"SHADOWS"}) << "first of a set wins";
  EXPECT_EQ(pick(1, {"SHADOWS", "FOG"}), std::vector<std::string>{"FOG"}) << "pass sets are the pass's own";
  EXPECT_TRUE(s.declares_keyword(0, "SHADOWS"));
  EXPECT_FALSE(s.declares_keyword(1, "SHADOWS"));
  EXPECT_EQ(s.find_pass("Main"), 0);
  EXPECT_EQ(s.find_pass("DepthOnly"), 1);
  EXPECT_EQ(s.find_pass("GBuffer"), -1);
}

TEST(ShaderSource, IncludesExpandOnceWithLineDirectives) {
  std::map<std::string, IncludeFile> files = {
      {"a.glsl", {"inc/a.glsl", "#include \"b.glsl\"\nfloat a;\n", 1}},
      {"b.glsl", {"inc/b.glsl", "float b;\n", 2}},
  };
  IncludeResolver r = [&](std::string_view n) -> std::optional<IncludeFile> {
    auto it = files.find(std::string(n));
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  std::vector<std::string> included;
  std::string out, err;
  GlslSection sec{"#include \"a.glsl\"\n#include \"b.glsl\"\nvoid main(){}\n", 10};
  ASSERT_TRUE(expand_includes(sec, 0, "s.shader", r, included, &out, &err)) << err;
  EXPECT_EQ(out.find("float b;"), out.rfind("float b;")) << "b is included once";
  EXPECT_NE(out.find("#line 1 2\nfloat b;"), std::string::npos);
  EXPECT_NE(out.find("#line 12 0\nvoid main"), std::string::npos) << out;

  GlslSection missing{"#include \"nope.glsl\"\n", 3};
  included.clear();
  EXPECT_FALSE(expand_includes(missing, 0, "s.shader", r, included, &out, &err));
  EXPECT_NE(err.find("s.shader:3: include \"nope.glsl\" not found"), std::string::npos) << err;
}

TEST(ShaderProperty, IdsAreStableAndNamed) {
  const int a = shader_property_id("_MainTex");
  EXPECT_EQ(shader_property_id("_MainTex"), a);
  EXPECT_NE(shader_property_id("_MainTex_ST"), a);
  EXPECT_EQ(shader_property_name(a), "_MainTex");
  // Ids that were never handed out, negative or far too large, give an empty name.
  EXPECT_EQ(shader_property_name(-1), "");
  EXPECT_EQ(shader_property_name(1 << 30), "");
}

}  // namespace
}  // namespace engine::render
