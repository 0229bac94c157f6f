#pragma once
// A shader: numbered, tagged passes with their render state and declared keywords, compiled on
// demand into variants (one per pass and set of enabled declared keywords) and cached. Shaders
// are found by name through the ShaderLibrary; Shader::find returns the same object for a name
// for the life of the library, so identity with it is a validity test.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/ShaderValue.h"

namespace engine::render {

class Shader : public engine::Asset {
 public:
  struct Variant {
    ProgramHandle program;                 // none when it failed to build
    std::vector<UniformInfo> uniforms;     // reflected
    std::vector<std::string> keywords;     // the defines it was built with
    std::string info_log;                  // compile and link messages (empty when clean)
    bool failed = false;
  };

  Shader(ShaderSourceFile source, IncludeResolver includes);

  // The shader of that name in the global library, or null.
  static std::shared_ptr<Shader> find(std::string_view name);

  const std::string& origin() const { return source_.origin; }
  int render_queue() const { return source_.queue; }
  int pass_count() const { return static_cast<int>(source_.passes.size()); }
  const ShaderPassSource* pass(int index) const;
  // Index of the first pass carrying the tag, or -1.
  int find_pass(std::string_view tag) const;
  const std::vector<ShaderPropertyDecl>& properties() const { return source_.properties; }
  const ShaderPropertyDecl* find_property(int id) const;

  // Keyword sets that apply to a pass: the shader's, then the pass's own.
  std::vector<const KeywordSet*> keyword_sets(int pass) const;
  // Every keyword some set of the pass declares ("_" excluded).
  bool declares_keyword(int pass, std::string_view keyword) const;
  // The declared keywords the variant uses when `is_on` tells which keywords are enabled: per set,
  // the first enabled entry, else the set's first entry; "_" entries are dropped. Sorted.
  std::vector<std::string> select_keywords(int pass, const std::function<bool(std::string_view)>& is_on) const;

  // The variant for the pass and keywords (from select_keywords), built on first use. A failure
  // is logged once, naming the file, pass and keywords, and cached as failed. Null for a pass
  // index out of range.
  const Variant* variant(GpuDevice& device, int pass, const std::vector<std::string>& keywords);
  // The GLSL of both stages for a variant (tests, and error reports).
  bool assemble(int pass, const std::vector<std::string>& keywords, ProgramSources* out, std::string* error) const;
  std::size_t variant_count() const { return variants_.size(); }
  void release_variants(GpuDevice& device);

  struct BindOptions {
    const PropertySheet* per_draw = nullptr;         // wins over the material (object matrices)
    const PropertySheet* material = nullptr;         // wins over the globals
    const std::set<std::string, std::less<>>* material_keywords = nullptr;
    const RenderState* state = nullptr;              // replaces the pass's own state when set
  };
  // Selects and builds the variant (material keywords or global keywords), applies the pass's
  // render state and uploads every reflected uniform: per-draw value, else material, else global,
  // else the declared default, else zero / the black texture of the sampler's dimension. Returns
  // false (drawing must be skipped) when the pass is missing or the variant failed.
  bool bind(GpuDevice& device, int pass, const BindOptions& options);
  // The pass's state with its property-driven fields resolved the same way bind does.
  RenderState resolve_state(int pass, const PropertySheet* per_draw, const PropertySheet* material) const;

 private:
  const ShaderValue* lookup(int id, const PropertySheet* per_draw, const PropertySheet* material) const;

  ShaderSourceFile source_;
  IncludeResolver includes_;
  std::map<std::pair<int, std::string>, Variant> variants_;
};

}  // namespace engine::render
