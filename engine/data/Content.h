#pragma once
// Content registration: scene documents become loadable scenes of a Runtime, template documents
// become findable templates.
//
// A scene is registered as a SceneSource. Its `prepare` reads and parses the document and checks
// it completely by loading it into a scratch world that never runs (templates it references load
// into the template store on the way), so a broken document fails before the running scene is
// torn down. Its `build` then loads the checked document into the new scene's World.

#include "engine/core/Runtime.h"

#include <string>
#include <vector>

namespace engine::data {

// Registers every <content_dir>/scenes/*.json as a scene named by the document's "name" (its
// file stem when it has none or does not parse; the parse error then comes at load), and indexes
// every <content_dir>/templates/*.json for on-demand loading. Returns the scene names
// registered, in file-name order. A missing directory registers nothing.
std::vector<std::string> register_content(Runtime& runtime, const std::string& content_dir);

// Registers a scene given as text (tests, generated scenes); errors name it "<name>.json".
void register_scene_text(Runtime& runtime, const std::string& name, std::string json_text);

// Adds a template document given as text; its roots are found by name (and the document by
// `name`), loaded on first use like template files.
void register_template_text(Runtime& runtime, const std::string& name, std::string json_text);

}  // namespace engine::data
