/*
 * Holds the shared table of quality levels and resolves the current level to a pipeline asset. The
 * first call to current() constructs the object, which fills the table through reset().
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Math.h"

namespace engine::render {

QualitySettings& QualitySettings::current() {
  static QualitySettings q;
  return q;
}

void QualitySettings::reset() {
  struct Def {
    const char* name;
    float scale;
    bool hdr;
    float shadow_distance;
    ShadowResolution tier;
    bool soft;
  };
  const Def defs[] = {
      {"Very Low", 0.5f, false, 30.0f, ShadowResolution::Low, false},
      {"Low", 0.75f, false, 40.0f, ShadowResolution::Low, false},
      {"Medium", 1.0f, true, 50.0f, ShadowResolution::Medium, true},
      {"High", 1.0f, true, 70.0f, ShadowResolution::High, true},
      {"Very High", 1.0f, true, 90.0f, ShadowResolution::High, true},
      {"Ultra", 1.0f, true, 120.0f, ShadowResolution::VeryHigh, true},
  };
  // Assets set on the old levels are released here; whoever still holds one can no longer affect a
  // level through it.
  levels_.clear();
  for (const Def& d : defs) {
    auto a = std::make_shared<PipelineAsset>();
    a->name = std::string("Pipeline ") + d.name;
    a->render_scale = d.scale;
    a->supports_hdr = d.hdr;
    a->shadow_distance = d.shadow_distance;
    a->main_light_shadow_resolution = d.tier;
    a->supports_soft_shadows = d.soft;
    levels_.push_back({d.name, a});
  }
  default_ = std::make_shared<PipelineAsset>();
  // Index 3 is "High" in the table above, so reordering the rows changes the default.
  level_ = 3;
}

void QualitySettings::set_level(int level) { level_ = math::clamp(level, 0, std::max(0, count() - 1)); }

const std::string& QualitySettings::level_name(int level) const {
  // The function returns a reference, so the empty name must outlive the call.
  static const std::string none;
  if (level < 0 || level >= count()) return none;
  return levels_[static_cast<std::size_t>(level)].name;
}

std::shared_ptr<PipelineAsset> QualitySettings::level_asset(int level) const {
  if (level < 0 || level >= count()) return nullptr;
  return levels_[static_cast<std::size_t>(level)].asset;
}

void QualitySettings::set_level_asset(int level, std::shared_ptr<PipelineAsset> a) {
  if (level < 0 || level >= count()) return;
  levels_[static_cast<std::size_t>(level)].asset = std::move(a);
}

PipelineAsset* QualitySettings::current_pipeline_asset() const {
  // The local shared pointer ends with the call, so the returned pointer lasts only while the
  // level or another owner keeps the asset.
  if (auto a = level_asset(level_)) return a.get();
  return default_.get();
}

}  // namespace engine::render
