/*
 * Turns a JSON document into PipelineSettings and applies it as a whole or not at all. Loading
 * goes from file text to parsed JSON to checked settings, and only then to installation. The
 * readers share one context: Scope objects keep its field path in step with the place being read,
 * and problems are gathered in the caller's error list while reading goes on with the next entry.
 * Any error added during the read makes the result empty. Renderers are read before levels,
 * because a level picks its renderer by name.
 */
#include "engine/render/pipeline/PipelineSettingsFile.h"

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/pipeline/RenderFeatureRegistry.h"
#include "engine/render/pipeline/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine::render {
namespace {

// Collects errors with the file and the field path in front; documents of this kind reference
// assets by name only (there are no objects to point at).
class SettingsReadContext final : public ReadContext {
 public:
  // The error list is the caller's own and is kept by reference, so it must outlive the context.
  SettingsReadContext(std::string file, Assets* assets, std::vector<std::string>& errors)
      : file_(std::move(file)), assets_(assets), errors_(errors) {}

  Object* resolve_object(const std::string&) override { return nullptr; }
  Object* resolve_template(const std::string&) override { return nullptr; }
  // Without an asset store each lookup gives null, the same answer this returns for a name that is
  // not found.
  Asset* resolve_asset(std::type_index type, const std::string& name) override {
    return assets_ ? assets_->find(type, name) : nullptr;
  }
  void error(const std::string& message) override {
    std::string path;
    for (const std::string& part : field_path) {
      // Index parts join without a dot, so "renderers", "[0]", "name" becomes renderers[0].name.
      if (!path.empty() && (part.empty() || part.front() != '[')) path += '.';
      path += part;
    }
    // At the top of the document the path is empty and only the file name stands before the
    // message.
    errors_.push_back(file_ + ": " + (path.empty() ? "" : path + ": ") + message);
  }

  // Pushes a path segment for the life of the scope.
  struct Scope {
    // Scopes must nest strictly, since the destructor removes whatever part is last. In return,
    // the early returns and continues below need no clean-up of the path.
    Scope(ReadContext& c, std::string part) : ctx(c) { ctx.field_path.push_back(std::move(part)); }
    ~Scope() { ctx.field_path.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ReadContext& ctx;
  };

 private:
  std::string file_;
  Assets* assets_;
  std::vector<std::string>& errors_;
};

using Scope = SettingsReadContext::Scope;

std::string index_part(size_t i) { return "[" + std::to_string(i) + "]"; }

// The object's keys that are not in `allowed` are errors.
void check_keys(const nlohmann::json& j, std::initializer_list<const char*> allowed, ReadContext& ctx) {
  // Needs a JSON object, because key() throws for other kinds; callers run need_object first.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; });
    if (!known) {
      // The unknown key joins the path for this one message, which then reads like
      // "renderers[0].colour: unknown field".
      Scope s(ctx, it.key());
      ctx.error("unknown field");
    }
  }
}

bool need_object(const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_object()) return true;
  ctx.error(detail::kind_error("an object", j));
  return false;
}

bool need_array(const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_array()) return true;
  ctx.error(detail::kind_error("an array", j));
  return false;
}

// Gives a value only for a non-empty string. Otherwise the error is already recorded, so callers
// just skip the entry.
std::optional<std::string> need_string(const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_string() && !j.get<std::string>().empty()) return j.get<std::string>();
  ctx.error(j.is_string() ? "must not be empty" : detail::kind_error("a string", j));
  return std::nullopt;
}

std::string known_feature_names() {
  std::string names;
  for (const RenderFeatureType* t : RenderFeatureRegistry::instance().all())
    names += (names.empty() ? "" : ", ") + t->name;
  return names.empty() ? "none registered" : names;
}

// One feature entry: {"type": name, "active": bool, <settings>...}.
std::unique_ptr<RenderFeature> read_feature(const nlohmann::json& j, ReadContext& ctx) {
  if (!need_object(j, ctx)) return nullptr;
  if (!j.contains("type")) {
    ctx.error("missing \"type\" (the registered feature name)");
    return nullptr;
  }
  std::optional<std::string> type_name;
  // Declared outside the inner block so that it outlives the "type" scope. That scope has to close
  // before the settings are read, or their errors would appear under "type".
  const RenderFeatureType* type = nullptr;
  {
    Scope s(ctx, "type");
    type_name = need_string(j["type"], ctx);
    if (!type_name) return nullptr;
    type = RenderFeatureRegistry::instance().find(*type_name);
    if (!type) {
      ctx.error("unknown render feature \"" + *type_name + "\" (known: " + known_feature_names() + ")");
      return nullptr;
    }
  }
  // Covers both a type registered without a create function and one whose create returns null.
  std::unique_ptr<RenderFeature> feature = type->create ? type->create() : nullptr;
  if (!feature) {
    ctx.error("render feature \"" + *type_name + "\" could not be made");
    return nullptr;
  }
  // Field addresses are worked out from this untyped pointer, so it comes from the type's own
  // downcast and not straight from the RenderFeature pointer.
  void* owner = type->downcast(feature.get());
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "type") continue;
    Scope s(ctx, it.key());
    // Handled before the field lookup because it goes through set_active and is not a registered
    // setting; a registered field of this name would never be reached.
    if (it.key() == "active") {
      bool active = true;
      value_type<bool>().read(&active, it.value(), ctx);
      feature->set_active(active);
      continue;
    }
    const FieldInfo* field = type->field(it.key());
    if (!field) {
      std::string fields;
      for (const FieldInfo& f : type->fields) fields += (fields.empty() ? "" : ", ") + f.name;
      // Reading goes on so that one run reports every unknown setting. The feature is still
      // returned, but the recorded error already rejects the document.
      ctx.error("unknown setting of " + *type_name + " (settings: active" + (fields.empty() ? "" : ", " + fields) + ")");
      continue;
    }
    field->type->read(field->address(owner), it.value(), ctx);
  }
  return feature;
}

// The pipeline asset's settings as documents name them.
const std::vector<FieldInfo>& pipeline_asset_fields() {
  // Built once, on the first call. A document value reaches a PipelineAsset member only through an
  // entry here, except for the renderer, which read_level resolves itself.
  static const std::vector<FieldInfo> fields = [] {
    RecordBuilder<PipelineAsset> b;
    b.field("render_scale", &PipelineAsset::render_scale)
        .field("supports_hdr", &PipelineAsset::supports_hdr)
        .field("shadow_distance", &PipelineAsset::shadow_distance)
        .field("main_light_shadow_resolution", &PipelineAsset::main_light_shadow_resolution)
        .field("supports_soft_shadows", &PipelineAsset::supports_soft_shadows)
        .field("msaa_samples", &PipelineAsset::msaa_samples)
        .field("supports_light_cookies", &PipelineAsset::supports_light_cookies)
        .field("max_additional_lights", &PipelineAsset::max_additional_lights);
    return b.fields;
  }();
  return fields;
}

// Ranges the renderer relies on; a value outside them is a content error, not something to clamp.
void check_asset_ranges(const PipelineAsset& a, ReadContext& ctx) {
  // Adds the field to the path for one message, so 3 samples in the first level reports
  // "levels[0].msaa_samples: 3 is not 1, 2, 4 or 8".
  auto bad = [&](const char* field, const std::string& what) {
    Scope s(ctx, field);
    ctx.error(what);
  };
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too; testing
  // for below 0.1 or above 2 would let it pass.
  if (!(a.render_scale >= 0.1f && a.render_scale <= 2.0f))
    bad("render_scale", std::to_string(a.render_scale) + " is outside 0.1 to 2");
  // The first test catches negatives and NaN, the second catches infinity, which is also 0 or
  // more.
  if (!(a.shadow_distance >= 0.0f) || !std::isfinite(a.shadow_distance))
    bad("shadow_distance", "must be a finite distance of 0 m or more");
  if (a.msaa_samples != 1 && a.msaa_samples != 2 && a.msaa_samples != 4 && a.msaa_samples != 8)
    bad("msaa_samples", std::to_string(a.msaa_samples) + " is not 1, 2, 4 or 8");
  if (a.max_additional_lights < 0) bad("max_additional_lights", "must be 0 or more");
}

// Returns null when the entry cannot be tied to a quality level, with the error recorded. The
// caller must size seen to one flag per quality level, and may use index only when an asset comes
// back.
std::shared_ptr<PipelineAsset> read_level(const nlohmann::json& j, const PipelineSettings& settings,
                                          std::vector<bool>& seen, int& index, ReadContext& ctx) {
  if (!need_object(j, ctx)) return nullptr;
  const QualitySettings& quality = QualitySettings::current();
  index = -1;
  {
    if (!j.contains("name")) {
      ctx.error("missing \"name\" (one of the quality levels)");
      return nullptr;
    }
    Scope s(ctx, "name");
    std::optional<std::string> name = need_string(j["name"], ctx);
    if (!name) return nullptr;
    std::string names;
    for (int i = 0; i < quality.count(); ++i) {
      // The loop runs to the end even after a match because it also collects the level names for
      // the error text.
      if (quality.level_name(i) == *name) index = i;
      names += (names.empty() ? "\"" : ", \"") + quality.level_name(i) + "\"";
    }
    if (index < 0) {
      ctx.error("no quality level \"" + *name + "\" (levels: " + names + ")");
      return nullptr;
    }
    if (seen[size_t(index)]) {
      ctx.error("quality level \"" + *name + "\" is listed twice");
      return nullptr;
    }
    // Marked before the other settings are read, so a repeat of this level is reported even if
    // this entry turns out to have errors.
    seen[size_t(index)] = true;
  }
  auto asset = std::make_shared<PipelineAsset>();
  asset->name = "Pipeline " + quality.level_name(index);
  // Receives the keys other than "name" and "renderer", which have no entry in
  // pipeline_asset_fields and are dealt with in this loop.
  nlohmann::json values = nlohmann::json::object();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "name") continue;
    if (it.key() == "renderer") {
      Scope s(ctx, "renderer");
      std::optional<std::string> r = need_string(it.value(), ctx);
      if (!r) continue;
      // Searches the renderers read so far, so they must be complete by now. Levels naming the
      // same renderer get the same asset, not one each.
      auto found = std::find_if(settings.renderers.begin(), settings.renderers.end(),
                                [&](const PipelineSettings::Renderer& e) { return e.name == *r; });
      if (found == settings.renderers.end())
        ctx.error("no renderer named \"" + *r + "\" in \"renderers\"");
      else
        asset->renderer = found->asset;
      continue;
    }
    values[it.key()] = it.value();
  }
  // Remembers the path depth and restores it after read_fields, so the range errors are reported
  // under this level whatever the call leaves on the path.
  const size_t before = ctx.field_path.size();
  detail::read_fields(asset.get(), pipeline_asset_fields(), values, ctx);
  ctx.field_path.resize(before);
  check_asset_ranges(*asset, ctx);
  return asset;
}

}  // namespace

std::optional<PipelineSettings> read_pipeline_settings(const nlohmann::json& doc, const std::string& file,
                                                       Assets* assets, std::vector<std::string>& errors) {
  // The list may already hold entries from the caller, so success is judged by whether it grew,
  // not by whether it is empty.
  const size_t errors_before = errors.size();
  SettingsReadContext ctx(file, assets, errors);
  PipelineSettings settings;
  if (!need_object(doc, ctx)) return std::nullopt;
  check_keys(doc, {"use_render_graph", "renderers", "levels"}, ctx);

  if (doc.contains("use_render_graph")) {
    Scope s(ctx, "use_render_graph");
    bool v = false;
    value_type<bool>().read(&v, doc["use_render_graph"], ctx);
    // Set only when the key is present; otherwise it stays empty and installing leaves the current
    // choice alone.
    settings.use_render_graph = v;
  }

  if (doc.contains("renderers")) {
    Scope s(ctx, "renderers");
    const nlohmann::json& list = doc["renderers"];
    if (need_array(list, ctx)) {
      for (size_t i = 0; i < list.size(); ++i) {
        Scope si(ctx, index_part(i));
        const nlohmann::json& r = list[i];
        if (!need_object(r, ctx)) continue;
        check_keys(r, {"name", "depth_normals_prepass", "features"}, ctx);
        PipelineSettings::Renderer renderer;
        renderer.asset = std::make_shared<RendererAsset>();
        if (!r.contains("name")) {
          ctx.error("missing \"name\"");
        } else {
          Scope sn(ctx, "name");
          if (auto n = need_string(r["name"], ctx)) {
            renderer.name = *n;
            // The renderer being read is not in the list yet, so it cannot match itself.
            for (const auto& other : settings.renderers)
              if (other.name == *n) ctx.error("renderer \"" + *n + "\" is listed twice");
          }
        }
        if (r.contains("depth_normals_prepass")) {
          Scope sd(ctx, "depth_normals_prepass");
          value_type<bool>().read(&renderer.asset->depth_normals_prepass, r["depth_normals_prepass"], ctx);
        }
        if (r.contains("features")) {
          Scope sf(ctx, "features");
          const nlohmann::json& features = r["features"];
          if (need_array(features, ctx)) {
            for (size_t k = 0; k < features.size(); ++k) {
              Scope sk(ctx, index_part(k));
              std::unique_ptr<RenderFeature> f = read_feature(features[k], ctx);
              if (!f) continue;
              // Cannot throw here: read_feature returns a feature only after checking that "type"
              // is a non-empty string.
              const std::string type_name = features[k]["type"].get<std::string>();
              const RenderFeature& made = *f;
              // Compares the objects' real classes, not their registered names, so two names that
              // create the same class also count as a repeat.
              const bool twice = std::any_of(renderer.asset->features().begin(), renderer.asset->features().end(),
                                             [&](const auto& e) { return typeid(*e) == typeid(made); });
              if (twice)
                ctx.error("feature \"" + type_name + "\" is listed twice (a renderer holds one of each type)");
              else
                renderer.asset->add_feature(std::move(f));
            }
          }
        }
        // Kept even when it had errors, so that levels naming it do not add a misleading "no
        // renderer named" error.
        settings.renderers.push_back(std::move(renderer));
      }
    }
  }

  if (doc.contains("levels")) {
    Scope s(ctx, "levels");
    const nlohmann::json& list = doc["levels"];
    if (need_array(list, ctx)) {
      // One flag per quality level. The max keeps a negative count from turning into a huge size
      // when cast.
      std::vector<bool> seen(size_t(std::max(0, QualitySettings::current().count())), false);
      for (size_t i = 0; i < list.size(); ++i) {
        Scope si(ctx, index_part(i));
        int index = -1;
        std::shared_ptr<PipelineAsset> asset = read_level(list[i], settings, seen, index, ctx);
        if (asset) settings.levels.push_back({index, std::move(asset)});
      }
    }
  }

  if (errors.size() != errors_before) return std::nullopt;
  return settings;
}

std::optional<PipelineSettings> read_pipeline_settings_file(const std::string& path, Assets* assets,
                                                            std::vector<std::string>& errors) {
  // Binary mode keeps line endings as stored, so positions in parse errors match the bytes of the
  // file.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    errors.push_back(path + ": pipeline settings file not found");
    return std::nullopt;
  }
  std::ostringstream text;
  text << f.rdbuf();
  nlohmann::json doc;
  try {
    // The last two arguments turn on exceptions, which the catch below relies on, and skipping of
    // comments, so a settings file may contain them.
    doc = nlohmann::json::parse(text.str(), nullptr, true, true);
  } catch (const nlohmann::json::parse_error& e) {
    errors.push_back(path + ": not valid JSON: " + e.what());
    return std::nullopt;
  }
  return read_pipeline_settings(doc, path, assets, errors);
}

void install_pipeline_settings(const PipelineSettings& settings) {
  QualitySettings& quality = QualitySettings::current();
  // Levels the document does not list keep the asset they have. The indexes were matched against
  // the quality levels during reading, so that list must not change in between.
  for (const PipelineSettings::Level& level : settings.levels) quality.set_level_asset(level.index, level.asset);
  if (settings.use_render_graph) RenderPipelineSettings::current().use_render_graph = *settings.use_render_graph;
}

// On failure nothing has been installed, so the settings in force stay as they were. The collected
// errors are logged one by one before the closing message.
bool load_pipeline_settings(const std::string& path, Assets* assets) {
  std::vector<std::string> errors;
  std::optional<PipelineSettings> settings = read_pipeline_settings_file(path, assets, errors);
  if (!settings) {
    for (const std::string& e : errors) log::error(e);
    log::error(path + ": pipeline settings not applied; rendering with the built-in stages");
    return false;
  }
  install_pipeline_settings(*settings);
  std::string summary = path + ": " + std::to_string(settings->levels.size()) + " quality levels";
  for (const auto& r : settings->renderers) summary += ", renderer \"" + r.name + "\" with " +
                                                      std::to_string(r.asset->features().size()) + " features";
  log::info(summary);
  return true;
}

}  // namespace engine::render
