#pragma once
// The shader file format, parsed. A shader file is GLSL cut into sections by directive lines that
// start with '@'. Example:
//
//   @shader Standard/Lit                 name the shader is found by (first directive, required)
//   @queue Geometry                      render queue: a number or Background 1000, Geometry 2000,
//                                        AlphaTest 2450, Transparent 3000, Overlay 4000
//   @property _Color color 1 1 1 1       declared properties with their defaults: float, int,
//   @property _MainTex texture white     vector, color, matrix (identity), texture white|black|
//                                        gray|bump (any non-2D sampler defaults to black)
//   @keywords _ _NORMALMAP               a keyword set; "_" means "none of them"; the first entry
//                                        is used when no entry is enabled
//   @cull back                           state before the first @pass: default for every pass
//   @common                              GLSL for every stage of every pass
//   ...
//   @pass Forward                        pass 0; its name is its first tag
//   @tags Lit                            more tags for the pass
//   @keywords _ _MAIN_LIGHT_SHADOWS      sets declared inside a pass belong to that pass only
//   @blend SrcAlpha OneMinusSrcAlpha     off | src dst | src dst src_alpha dst_alpha (Src1Color and
//                                        OneMinusSrc1Color name the second output, index 1)
//   @blend_op add                        add subtract reverse_subtract min max (colour [alpha])
//   @depth_test less_equal               off never less equal less_equal greater not_equal
//                                        greater_equal always
//   @depth_write on                      on | off
//   @depth_clip on                       on | off (off clamps depth)
//   @cull back                           back | front | off
//   @color_mask rgba                     any of r g b a, or 0
//   @offset 1 1                          polygon offset factor and units
//   @common                              GLSL for both stages of this pass
//   @vertex                              the vertex stage
//   @fragment                            the fragment stage
//   @pass DepthOnly                      pass 1 ...
//
// A state value may name a float property in brackets ("@blend [_SrcBlend] [_DstBlend]",
// "@cull [_Cull]", "@depth_write [_ZWrite]"): the material's value (else the global, else the
// declared default) picks it, using the numbering of BlendFactor, CullMode and CompareFunction;
// for depth_write, 0 is off. Outside GLSL sections, blank lines and lines starting with "//" are
// ignored. `#include "file.glsl"` lines in GLSL sections name files relative to the shader
// directory; each file is included once per stage. Every stage is compiled as
// "#version 450 core" with SHADER_STAGE_VERTEX or SHADER_STAGE_FRAGMENT defined and each enabled
// keyword defined as 1.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/GpuTypes.h"
#include "engine/render/ShaderValue.h"

namespace engine::render {

struct GlslSection {
  std::string text;
  int first_line = 0;  // line in the file of the section's first text line (1-based)
  bool empty() const { return text.find_first_not_of(" \t\r\n") == std::string::npos; }
};

// A render state whose fields may come from material properties.
struct RenderStateTemplate {
  RenderState fixed;
  int src_color_property = -1;
  int dst_color_property = -1;
  int src_alpha_property = -1;
  int dst_alpha_property = -1;
  int cull_property = -1;
  int depth_write_property = -1;
  int depth_test_property = -1;
  // Resolves the property-driven fields; lookup returns nullopt when nothing sets the property.
  RenderState resolve(const std::function<std::optional<float>(int id)>& lookup) const;
};

struct KeywordSet {
  std::vector<std::string> entries;  // "_" = the empty choice
};

struct ShaderPropertyDecl {
  std::string name;
  int id = -1;
  ShaderValue value;            // default for floats, ints, vectors and matrices
  bool is_texture = false;
  std::string texture_default;  // white, black, gray or bump
};

struct ShaderPassSource {
  int index = 0;
  std::string name;
  std::vector<std::string> tags;  // name first
  RenderStateTemplate state;
  std::vector<KeywordSet> keywords;  // this pass's own sets
  GlslSection common, vertex, fragment;
  int line = 0;  // line of the @pass directive
};

struct ShaderSourceFile {
  std::string name;
  std::string origin;  // file path or a label
  int queue = 2000;
  std::vector<ShaderPropertyDecl> properties;
  std::vector<KeywordSet> keywords;  // sets shared by every pass
  GlslSection common;
  std::vector<ShaderPassSource> passes;
};

// Parses a shader file. On error returns nullopt with "origin:line: message" in *error.
std::optional<ShaderSourceFile> parse_shader_source(std::string_view text, std::string_view origin,
                                                    std::string* error);

// Finds an include by its quoted name; returns its text, or nullopt when there is none.
struct IncludeFile {
  std::string path;  // for messages
  std::string text;
  int source_id = 0;  // GLSL source-string number used in #line (1 and up)
};
using IncludeResolver = std::function<std::optional<IncludeFile>(std::string_view name)>;

// Expands #include lines of a section, each file once (tracked in `included`), with #line
// directives so driver messages point at the right file and line. Returns false with a message
// naming origin and line when an include is missing.
bool expand_includes(const GlslSection& section, int source_id, std::string_view origin,
                     const IncludeResolver& resolve, std::vector<std::string>& included,
                     std::string* out, std::string* error);

}  // namespace engine::render
