#pragma once
// Puts the engine's modules together for a run: registers every engine component type, adds the
// subsystems in their frame order (UI events, physics, rendering, audio) and teaches the asset
// registry to find content by name. The executable and the game's tests share this, so a test
// scene runs on exactly the platform the game does.

#include "engine/core/Runtime.h"

#include <memory>
#include <string>

namespace engine {

namespace render {
class GpuDevice;
}

// Every engine component type (physics, render, audio, UI, volumes), once per process.
void register_engine_types();

enum class AudioMode { Default, Loopback, None };

struct EngineSetup {
  std::string content_dir;          // the generated content: meshes/, textures/, sounds/, ...
  AudioMode audio = AudioMode::Default;
};

// Adds the UI event system and the physics subsystem, then audio (so its end-of-frame sync runs
// after everything else). The renderer is added by open_display, between the two.
void install_engine_subsystems(Runtime& runtime, const EngineSetup& setup);

// Asset loaders by name: meshes (<content>/meshes/<name>.mesh, and the unit shapes
// "builtin/cube", "builtin/plane", "builtin/quad"), materials
// (<content>/materials/<name>.json), textures (<content>/textures/<name>.png), sounds, sprites,
// fonts and shaders. Textures and materials' texture slots need a GPU device; without one (a
// simulation run) materials load their values and skip their textures.
void install_content_loaders(Runtime& runtime, const std::string& content_dir, render::GpuDevice* device);

// The project's renderers and quality levels from <content>/settings/Pipeline.json
// (engine/render/pipeline/PipelineSettingsFile.h), read after the content loaders (its asset
// settings are found through them) and after every render feature type is registered. A missing
// or broken document logs its errors, naming the file and the field, and the game renders with the
// built-in stages; returns whether the document was applied.
bool load_pipeline_document(Runtime& runtime, const std::string& content_dir);

}  // namespace engine
