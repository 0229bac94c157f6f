#include "content/tools/scene/CarCustomize.h"

#include "content/tools/scene/DocParts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace content::scene {

using nlohmann::json;
using namespace doc;

namespace {

constexpr std::array<const char*, 4> kWheels{"FR", "FL", "RR", "RL"};

// Paint choices after the car's own colour: white, black, rally blue, yellow, forest green,
// orange, silver (8-bit sRGB as the paint material holds it).
const std::array<std::array<int, 3>, 7> kPaints{{{236, 236, 232}, {22, 22, 26}, {20, 70, 180}, {245, 190, 20},
                                                 {40, 110, 50}, {235, 110, 20}, {160, 165, 172}}};
// Neon glows (HDR, added onto the ground): blue, red, green, violet, white.
const std::array<std::array<float, 3>, 5> kNeons{{{0.05f, 0.35f, 1.4f}, {1.4f, 0.05f, 0.1f}, {0.1f, 1.3f, 0.25f},
                                                 {0.9f, 0.1f, 1.3f}, {1.0f, 1.0f, 1.0f}}};
// The accent (parts' trim) colours of the colour picker: eight, as its table requires.
const std::array<std::array<float, 3>, 8> kAccents{{{0.05f, 0.05f, 0.06f}, {0.8f, 0.8f, 0.82f}, {0.7f, 0.08f, 0.05f},
                                                   {0.05f, 0.2f, 0.6f}, {0.85f, 0.6f, 0.05f}, {0.1f, 0.4f, 0.12f},
                                                   {0.9f, 0.35f, 0.05f}, {0.35f, 0.1f, 0.45f}}};

json color(const std::array<float, 3>& c) { return json::array({c[0], c[1], c[2], 1}); }

json& child(json& parent, const std::string& name, const std::string& lf) {
  json* found = find_path(parent, name);
  if (!found) fail(lf, name, "the car template has no object \"" + name + "\" to customise");
  return *found;
}

json& renderer_materials(json& object, const std::string& what, const std::string& lf) {
  json* renderer = find_component(object, "MeshRenderer");
  if (!renderer || !renderer->contains("materials")) fail(lf, what, "has no MeshRenderer with materials");
  return (*renderer)["materials"];
}

const json& mesh_list(const json& layout, const char* key, const std::string& lf) {
  const json& list = need(need(layout, "meshes", lf), key, lf, "meshes");
  if (!list.is_array() || list.empty()) fail(lf, std::string("meshes.") + key, "expected a list of mesh names");
  return list;
}

// A group of swappable parts: entry 0 an empty object (the plain car), then one per mesh, only
// entry 0 active. Returns the paths of the entries.
json part_group(json& parts, const std::string& group, const std::string& entry, const json& meshes,
                const json& materials, const std::string& parts_path) {
  json g = object(group);
  json paths = json::array();
  for (size_t i = 0; i <= meshes.size(); ++i) {
    const std::string name = entry + " " + std::to_string(i);
    json o = object(name);
    o["active"] = i == 0;
    if (i > 0) o["components"] = mesh_components(meshes[i - 1].get<std::string>(), materials);
    g["children"].push_back(o);
    paths.push_back(parts_path + "/" + group + "/" + name);
  }
  parts["children"].push_back(g);
  return paths;
}

}  // namespace

json customization_materials(const json& layout, const std::string& lf) {
  const std::string name = need(layout, "name", lf).get<std::string>();
  // The neon is light thrown onto the ground: added, black where the projector does not reach.
  return json{{name + "_Neon",
               {{"shader", "Projector"},
                {"properties",
                 {{"_Color", color(kNeons[0])},
                  {"_MainTex", "car_neon_glow"},  // the car builder's soft glow
                  {"_Neutral", {0, 0, 0, 0}},
                  {"_SrcBlend", 1},
                  {"_DstBlend", 1}}}}},
              {name + "_Accent",
               {{"shader", "Standard/Lit"},
                {"properties", {{"_Color", color(kAccents[0])}, {"_Glossiness", 0.45}, {"_Metallic", 0.2}}}}}};
}

void add_car_customization(json& root, const std::string& car, int car_id, const json& layout, const std::string& lf) {
  if (car_id < 0) fail(lf, "carID", "must not be negative");
  const std::string p = car + "/";
  json& comps = root["components"];
  json& kids = root["children"];

  // Paint and ride height on the body.
  json& body = child(root, "Body", lf);
  json& body_materials = renderer_materials(body, "Body", lf);
  const std::string paint_name = car + "_Paint";
  const auto paint_slot = std::find(body_materials.begin(), body_materials.end(), json(paint_name));
  if (paint_slot == body_materials.end()) fail(lf, "submeshes", "the body has no \"paint\" submesh to colour");
  json colors = json::array();
  const json paint = vec3(layout, "paint", lf);
  colors.push_back({std::lround(paint[0].get<float>() * 255.0f), std::lround(paint[1].get<float>() * 255.0f),
                    std::lround(paint[2].get<float>() * 255.0f), 255});
  for (const auto& c : kPaints) colors.push_back({c[0], c[1], c[2], 255});
  body["components"].push_back(json{{"type", "Car_Color"},
                                    {"carID", car_id},
                                    {"materialIndex", paint_slot - body_materials.begin()},
                                    {"colors", colors}});
  body["components"].push_back(json{{"type", "Suspension_Loader"}, {"carID", car_id}});

  // Rims: every rim set as a child of each wheel mesh, the default set first (entry 0 is what a
  // car never customised shows).
  const json& rim_sets = mesh_list(layout, "rimSets", lf);
  const int default_rim = static_cast<int>(number(layout, "defaultRim", lf));
  if (default_rim < 0 || default_rim >= static_cast<int>(rim_sets.size())) fail(lf, "defaultRim", "no such rim set");
  json& wheel_meshes = child(root, "WheelMeshes", lf);
  json ring_loader{{"type", "Ring_Loader"}, {"carID", car_id}};
  for (size_t w = 0; w < kWheels.size(); ++w) {
    const std::string where = std::string("WheelMeshes/") + kWheels[w];
    json& wheel = child(wheel_meshes, kWheels[w], lf);
    const json wheel_materials = renderer_materials(wheel, where, lf);
    // The wheel object keeps turning and steering; its meshes move onto the rim children.
    json kept = json::array();
    for (json& c : wheel["components"])
      if (c.value("type", "") != "MeshFilter" && c.value("type", "") != "MeshRenderer") kept.push_back(c);
    wheel["components"] = kept;
    json paths = json::array();
    for (size_t i = 0; i < rim_sets.size(); ++i) {
      const json& set = rim_sets[(static_cast<size_t>(default_rim) + i) % rim_sets.size()];
      const std::string name = "Rim " + std::to_string(i + 1);
      json rim = object(name);
      rim["active"] = i == 0;
      // On the car's own layer, which the neon ignores: lit from below, the tyres would glow.
      if (root.contains("layer")) rim["layer"] = root["layer"];
      rim["components"] = mesh_components(need(set, w % 2 == 1 ? "left" : "right", lf, "meshes.rimSets").get<std::string>(),
                                          wheel_materials);
      wheel["children"].push_back(rim);
      paths.push_back(p + where + "/" + name);
    }
    ring_loader["rings_" + std::to_string(w + 1)] = paths;
  }
  comps.push_back(ring_loader);

  // Neon: a projector under the sills looking down, as wide and long as the car plus a margin.
  const json& size = need(layout, "size", lf);
  const float length = number(size, "length", lf, "size"), width = number(size, "width", lf, "size");
  json neon = object("Neon", json::array({0, 0.24, 0}), json::array({90, 0, 0}));
  json neons = json::array();
  for (const auto& c : kNeons) neons.push_back(color(c));
  json neon_projector{{"type", "Projector"},
                      {"material", car + "_Neon"},
                      {"orthographic", true},
                      {"orthographic_size", 0.5f * length + 0.6f},
                      {"aspect_ratio", (width + 1.0f) / (length + 1.2f)},
                      {"near_clip", 0.01},
                      {"far_clip", 0.6}};
  if (root.contains("layer")) neon_projector["ignore_layers"] = json::array({root["layer"]});
  neon["components"] = json::array({neon_projector,
                                    json{{"type", "Neon_Loader"}, {"carID", car_id}, {"neons", neons}}});
  kids.push_back(neon);

  // Roofs, spoilers and items: the body's materials with the trim on the car's accent.
  json part_materials = body_materials;
  for (json& m : part_materials)
    if (m == "Car_Trim") m = car + "_Accent";
  json parts = object("Parts");
  const std::string parts_path = p + "Parts";
  comps.push_back(json{{"type", "Roof_Loader"},
                       {"carID", car_id},
                       {"roofs", part_group(parts, "Roofs", "Roof", mesh_list(layout, "roofs", lf), part_materials, parts_path)}});
  comps.push_back(json{{"type", "Spoiler_Loader"},
                       {"carID", car_id},
                       {"spoilers", part_group(parts, "Spoilers", "Spoiler", mesh_list(layout, "spoilers", lf),
                                               part_materials, parts_path)}});
  comps.push_back(json{{"type", "Custume_Item_Loader"},
                       {"carID", car_id},
                       {"itemName", "Item 0"},
                       {"items", part_group(parts, "Items", "Item", mesh_list(layout, "items", lf), part_materials, parts_path)}});
  kids.push_back(parts);

  json accents = json::array();
  for (const auto& c : kAccents) accents.push_back(color(c));
  comps.push_back(json{{"type", "ColorLoader"}, {"Colors", accents}, {"mat", car + "_Accent"}, {"CarID", std::to_string(car_id)}});

  // Last on the root: its creation step must follow the controller's.
  comps.push_back(json{{"type", "Garage_Settings"}});
}

int template_car_id(const json& doc) {
  if (!doc.contains("objects") || doc["objects"].empty()) return -1;
  json root = doc["objects"][0];
  json* body = find_path(root, "Body");
  const json* paint = body ? find_component(*body, "Car_Color") : nullptr;
  return paint && paint->contains("carID") ? (*paint)["carID"].get<int>() : -1;
}

std::vector<std::string> player_cars_in_order(const Templates& templates) {
  std::map<int, std::string> by_id;
  for (const auto& [name, doc] : templates) {
    if (!doc.contains("objects") || doc["objects"].empty() || doc["objects"][0].value("tag", "") != "Player") continue;
    const int id = template_car_id(doc);
    if (id < 0) throw std::runtime_error("template " + name + ": a player car without a carID");
    const auto [it, fresh] = by_id.emplace(id, name);
    if (!fresh) throw std::runtime_error("templates " + it->second + " and " + name + ": both player cars have carID " +
                                         std::to_string(id));
  }
  std::vector<std::string> out;
  for (const auto& [id, name] : by_id) {
    // The id is the index into the garage's and the race manager's lists.
    if (id != static_cast<int>(out.size()))
      throw std::runtime_error("template " + name + ": carID " + std::to_string(id) + " leaves a gap; player cars need ids 0 to " +
                               std::to_string(by_id.size() - 1));
    out.push_back(name);
  }
  return out;
}

}  // namespace content::scene
