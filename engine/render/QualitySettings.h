#pragma once
// Quality levels, each with an optional pipeline settings asset (render scale, HDR, shadows).
// The current level's asset, else the default asset, is what the renderer uses; writes to an
// asset apply from the next frame and last for the session.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Light.h"

namespace engine::render {

class RendererAsset;

struct PipelineAsset {
  std::string name = "Pipeline";
  float render_scale = 1.0f;     // camera target size / output size, 0.1..2
  bool supports_hdr = true;      // HDR camera targets (RGBA16F), else LDR (sRGB RGBA8)
  float shadow_distance = 50.0f; // metres from the camera the main-light shadow map covers
  ShadowResolution main_light_shadow_resolution = ShadowResolution::Medium;  // the FromQuality tier
  bool supports_soft_shadows = true;
  int msaa_samples = 1;
  bool supports_light_cookies = true;
  int max_additional_lights = 8;
  // The renderer's features; none renders the built-in stages only. Levels may share one.
  std::shared_ptr<RendererAsset> renderer;
};

class QualitySettings {
 public:
  // Six levels by default ("Very Low" .. "Ultra"), each with its own asset.
  static QualitySettings& current();

  int count() const { return static_cast<int>(levels_.size()); }
  int level() const { return level_; }
  // Clamps out-of-range levels.
  void set_level(int level);
  const std::string& level_name(int level) const;
  // The level's asset or null; set_level_asset(i, nullptr) makes the level use the default.
  std::shared_ptr<PipelineAsset> level_asset(int level) const;
  void set_level_asset(int level, std::shared_ptr<PipelineAsset> a);
  std::shared_ptr<PipelineAsset> default_asset() const { return default_; }
  void set_default_asset(std::shared_ptr<PipelineAsset> a) { default_ = std::move(a); }
  // The level's asset, else the default; null when neither exists.
  PipelineAsset* current_pipeline_asset() const;

  void reset();  // the six default levels, level 3

 private:
  QualitySettings() { reset(); }
  struct Level {
    std::string name;
    std::shared_ptr<PipelineAsset> asset;
  };
  std::vector<Level> levels_;
  std::shared_ptr<PipelineAsset> default_;
  int level_ = 3;
};

}  // namespace engine::render
