/*
 * Connects the engine's modules to a Runtime and turns asset names into loaded content. Types are
 * registered and subsystems added by two separate calls; install_content_loaders then gives the
 * asset registry one loader per asset type, each bound to the content directory. Mesh, texture and
 * material names pass safe_asset_name before they become file paths. Loading a material looks its
 * textures up in the same registry, so the texture loader has to be installed before a material is
 * asked for. Mesh colliders get their triangles later, at the start of a frame, from a small
 * subsystem of its own.
 */
#include "engine/app/EngineSetup.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshFile.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/pipeline/PipelineSettingsFile.h"
#include "engine/render/volume/Volume.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/Sprite.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Asset names come from documents: a name may hold sub-folders but never climb out of the
// content directory or name an absolute path.
bool safe_asset_name(const std::string& name) {
  // Backslashes are refused on every platform, because Windows would read them as folder
  // separators. "props/crate" passes, while "/crate" and "props\crate" do not.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  std::filesystem::path p(name);
  // Compares whole path components, so "a..b" is accepted while "a/../b" is refused.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::string content_file(const std::string& dir, const std::string& sub, const std::string& name,
                         const char* ext) {
  return dir + "/" + sub + "/" + name + ext;
}

bool read_text(const std::string& path, std::string& out) {
  // Binary mode keeps the bytes as they are, with no newline translation.
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

glm::vec4 to_vec4(const nlohmann::json& j) {
  // Components the array lacks keep these defaults: [0.5, 0.2] gives (0.5, 0.2, 0, 1). The
  // elements must be numbers, which load_material checks before it calls this.
  glm::vec4 v(0, 0, 0, 1);
  for (size_t i = 0; i < 4 && i < j.size(); ++i) v[int(i)] = j[i].get<float>();
  return v;
}

// A material document: {"shader": "Standard/Lit", "queue": 2000, "keywords": ["_NORMALMAP"],
// "properties": {"_Color": [r, g, b, a], "_Glossiness": 0.4, "_MainTex": "dirt_road",
// "_MainTex_ST": [sx, sy, ox, oy]}}. Numbers are floats, arrays of up to four numbers are vectors
// (a missing w is 1), strings are texture names.
std::shared_ptr<render::Material> load_material(Runtime& rt, const std::string& path, const std::string& name,
                                                render::GpuDevice* device) {
  // A missing file, broken JSON or an unknown shader gives null. A bad property is only logged and
  // left out, so the material still loads with the rest of its values.
  std::string text;
  if (!read_text(path, text)) {
    log::error(path + ": material file not found");
    return nullptr;
  }
  // The last two arguments turn exceptions off and allow comments in the document. A syntax error
  // therefore comes back as a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    log::error(path + ": not a JSON object");
    return nullptr;
  }
  auto shader_name = doc.value("shader", std::string("Standard/Lit"));
  std::shared_ptr<render::Shader> shader = render::Shader::find(shader_name);
  if (!shader) {
    log::error(path + ": shader: no shader named \"" + shader_name + "\"");
    return nullptr;
  }
  auto m = render::Material::create(shader, name);
  // A queue or keyword list of the wrong type is passed over without a message, unlike a bad
  // property below.
  if (doc.contains("queue") && doc["queue"].is_number_integer()) m->set_render_queue(doc["queue"].get<int>());
  if (doc.contains("keywords") && doc["keywords"].is_array())
    for (const auto& k : doc["keywords"])
      if (k.is_string()) m->enable_keyword(k.get<std::string>());
  if (doc.contains("properties") && doc["properties"].is_object()) {
    for (auto it = doc["properties"].begin(); it != doc["properties"].end(); ++it) {
      const auto& v = it.value();
      // The order of the tests sorts the value by its JSON type. Booleans, null, objects, empty
      // arrays and arrays of five or more match none of them and end in the error branch.
      if (v.is_number()) {
        m->set_float(it.key(), v.get<float>());
      } else if (v.is_array() && !v.empty() && v.size() <= 4 &&
                 std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_number(); })) {
        m->set_vector(it.key(), to_vec4(v));
      } else if (v.is_string()) {
        if (!device) continue;  // a simulation run draws nothing
        auto* tex = rt.assets().find<render::Texture>(v.get<std::string>());
        if (!tex)
          log::error(path + ": properties." + it.key() + ": no texture named \"" + v.get<std::string>() + "\"");
        else
          m->set_texture(it.key(), tex->handle());
      } else {
        log::error(path + ": properties." + it.key() + ": expected a number, [x, y, z, w] or a texture name");
      }
    }
  }
  return m;
}

}  // namespace

namespace {

// Documents cannot hold triangles, so a mesh collider loaded without a mesh takes the triangles of
// the MeshFilter on its own object (a track's collision mesh rides on a filter with no renderer).
// Runs at the start of each frame, before the physics builds new shapes in its steps, so loaded
// scenes and instantiated objects are both covered; colliders sharing one mesh share one copy.
class MeshColliderFromFilter final : public Subsystem {
 public:
  // The cache is keyed by address, and a mesh of the new world may sit where one of the old world
  // was. Emptying it here keeps such a mesh from getting the old triangles.
  void on_world_loaded(World&) override { converted_.clear(); }
  void begin_frame(World& world) override {
    for (MeshCollider* collider : world.find_all<MeshCollider>()) {
      // A collider that has its mesh, given by hand or on an earlier frame, is left alone, so each
      // one is converted once.
      if (collider->mesh()) continue;
      auto* filter = collider->object().get_component<render::MeshFilter>();
      const render::Mesh* mesh = filter ? filter->shared_mesh() : nullptr;
      if (!mesh) {
        const std::string path = collider->object().path();
        // A collider without a mesh is tried again every frame, so it still works if its filter
        // gets one later. The key holds the object's path, which limits the message to one per
        // path.
        log::once("mesh collider without mesh: " + path, LogLevel::Error,
                  "MeshCollider on '" + path + "': no mesh, and no MeshFilter mesh to take");
        continue;
      }
      // The lookup inserts an empty pointer for a mesh not seen before, and the reference lets the
      // code below fill that entry in place. Three colliders on one mesh cause one conversion.
      std::shared_ptr<const PhysicsMesh>& shared = converted_[mesh];
      if (!shared) {
        PhysicsMesh m;
        m.vertices.assign(mesh->vertices().begin(), mesh->vertices().end());
        m.indices = mesh->triangles();
        shared = std::make_shared<const PhysicsMesh>(std::move(m));
      }
      collider->set_mesh(shared);
    }
  }

 private:
  std::map<const render::Mesh*, std::shared_ptr<const PhysicsMesh>> converted_;
};

}  // namespace

void register_engine_types() {
  register_physics_types();
  render::register_render_components();
  register_audio_components();
  register_ui_types();
  register_volume_types();
}

void install_engine_subsystems(Runtime& runtime, const EngineSetup& setup) {
  // Each subsystem is added only if the runtime has none of its type, so a second call adds
  // nothing and one installed beforehand is kept. The collider step goes in ahead of physics,
  // which needs the meshes it sets.
  if (!runtime.subsystem<EventSystem>()) runtime.add_subsystem(std::make_unique<EventSystem>());
  if (!runtime.subsystem<MeshColliderFromFilter>()) runtime.add_subsystem(std::make_unique<MeshColliderFromFilter>());
  if (!runtime.subsystem<PhysicsSubsystem>()) runtime.add_subsystem(std::make_unique<PhysicsSubsystem>());
  // The device is opened inside this check, so no audio device is opened when the subsystem
  // already exists.
  if (!runtime.subsystem<AudioSubsystem>()) {
    std::unique_ptr<AudioDevice> device;
    switch (setup.audio) {
      case AudioMode::Default: device = AudioDevice::open_default(); break;
      case AudioMode::Loopback: device = AudioDevice::open_loopback(); break;
      case AudioMode::None: device = AudioDevice::none(); break;
    }
    install_audio(runtime, std::move(device));
  }
}

void install_content_loaders(Runtime& runtime, const std::string& dir, render::GpuDevice* device) {
  Assets& assets = runtime.assets();
  render::install_shader_asset_loader(assets);
  install_clip_loader(assets, dir + "/sounds");
  install_sprite_loader(assets, dir + "/sprites");
  install_font_loader(assets, dir + "/fonts");
  // The loaders run long after this call returns, so they copy the directory string. The built-in
  // names are tested first and never reach the disk; "props/crate" becomes
  // <dir>/meshes/props/crate.mesh.
  assets.set_loader<render::Mesh>([dir](const std::string& name) -> std::shared_ptr<render::Mesh> {
    // Unit shapes for test scenes and simple props: "builtin/cube", "builtin/plane" (10 m),
    // "builtin/quad".
    if (name == "builtin/cube") return render::make_box();
    if (name == "builtin/plane") return render::make_plane();
    if (name == "builtin/quad") return render::make_quad();
    if (!safe_asset_name(name)) {
      log::error("mesh \"" + name + "\": not a valid asset name");
      return nullptr;
    }
    std::string error;
    auto mesh = render::read_mesh_file(content_file(dir, "meshes", name, ".mesh"), &error);
    if (!mesh) log::error(error);
    return mesh;
  });
  assets.set_loader<render::Texture>([dir, device](const std::string& name) -> std::shared_ptr<render::Texture> {
    // Without a device a texture request gives null and logs nothing, as this is normal for a
    // simulation run.
    if (!device) return nullptr;
    if (!safe_asset_name(name)) {
      log::error("texture \"" + name + "\": not a valid asset name");
      return nullptr;
    }
    std::string error;
    auto tex = render::Texture::load_file(*device, content_file(dir, "textures", name, ".png"), false, &error);
    if (!tex) log::error(error);
    return tex;
  });
  // The material loader needs the runtime again to look up textures. It keeps a plain pointer, as
  // it does for the device, so both must stay alive for as long as materials can be loaded.
  Runtime* rt = &runtime;
  assets.set_loader<render::Material>([dir, device, rt](const std::string& name) -> std::shared_ptr<render::Material> {
    if (!safe_asset_name(name)) {
      log::error("material \"" + name + "\": not a valid asset name");
      return nullptr;
    }
    return load_material(*rt, content_file(dir, "materials", name, ".json"), name, device);
  });
}

bool load_pipeline_document(Runtime& runtime, const std::string& content_dir) {
  return render::load_pipeline_settings(content_dir + "/settings/Pipeline.json", &runtime.assets());
}

}  // namespace engine
