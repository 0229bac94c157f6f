#pragma once
// The project's pipeline settings document: the renderers with their features, and each quality
// level's pipeline asset. The game reads it once at start-up; the quality levels then render
// with the renderer their asset names.
//
//   {
//     "use_render_graph": false,                        // optional: the recording path
//     "renderers": [
//       {"name": "Forward Renderer", "depth_normals_prepass": false,
//        "features": [{"type": "PhysicallyBasedSkyQorv", "m_Precomputation": "Low"},
//                     {"type": "SomeFeature", "active": false}]}
//     ],
//     "levels": [
//       {"name": "Very Low", "renderer": "Forward Renderer", "render_scale": 0.5,
//        "supports_hdr": false, "shadow_distance": 30, "main_light_shadow_resolution": "Low",
//        "supports_soft_shadows": false, "msaa_samples": 1, "supports_light_cookies": false,
//        "max_additional_lights": 2},
//       ...
//     ]
//   }
//
// A feature entry names a registered type (RenderFeatureRegistry.h); "active" is every
// feature's switch, the other keys are the type's settings. A level names one of the quality
// levels ("Very Low" .. "Ultra"); a level the document leaves out keeps its built-in asset. Keys
// not listed here are errors, so a misspelt setting is not silently ignored.
//
// A document with any error installs nothing: every error is reported as
// "<file>: <field path>: <what>" (for example
// "settings/Pipeline.json: renderers[0].features[2].type: unknown render feature \"Foo\"") and the
// levels keep what they had, which for a fresh process is the built-in stages without features.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/QualitySettings.h"
#include "engine/render/pipeline/RenderFeature.h"

namespace engine {
class Assets;
}

namespace engine::render {

struct PipelineSettings {
  struct Renderer {
    std::string name;
    std::shared_ptr<RendererAsset> asset;
  };
  struct Level {
    int index = 0;  // into QualitySettings' levels
    std::shared_ptr<PipelineAsset> asset;
  };
  std::vector<Renderer> renderers;  // in document order
  std::vector<Level> levels;        // in document order
  std::optional<bool> use_render_graph;
};

// Reads a parsed document. `file` prefixes the errors; `assets` resolves asset settings by name
// (null: an asset setting is an error). Returns nothing when `errors` gained any line.
std::optional<PipelineSettings> read_pipeline_settings(const nlohmann::json& doc, const std::string& file,
                                                       Assets* assets, std::vector<std::string>& errors);
// The same from a file (a missing file or bad JSON is an error too).
std::optional<PipelineSettings> read_pipeline_settings_file(const std::string& path, Assets* assets,
                                                            std::vector<std::string>& errors);

// Gives each listed quality level its asset and sets the recording path when the document has one.
// The renderer swaps the features in at the start of its next frame.
void install_pipeline_settings(const PipelineSettings& settings);

// Reads and installs the file. On an error logs each line (as errors), installs nothing and
// returns false.
bool load_pipeline_settings(const std::string& path, Assets* assets);

}  // namespace engine::render
