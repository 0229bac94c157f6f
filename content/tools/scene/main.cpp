// offroad_scenebuilder <content out> --car <tuning.json>... [--free-drive <scene> <track> <car>]
//                      [--race <scene> <track>]... [--menu <scene>] [--garage <scene>]
//
// Writes templates/<car>.json and materials/<car>_{Paint,Brake}.json for each tuning description
// (its car's layout is <content out>/cars/<stem>.json), then the scenes: the free-drive scene
// scenes/<scene>.json on tracks/<track>.json with the template of <car>, each race scene on its
// track with the templates, and the front end's scenes. A scene its builder cannot make yet is
// not written.
#include "content/tools/scene/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A parser exception carries a position in the text but no path, so it is rethrown with the file
// name in front; main prints that message as it stands.
json read(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error(file.string() + ": " + e.what());
  }
}

// The text goes to a sibling such as "x.json.tmp" and is then renamed onto "x.json", so a throw
// before the rename leaves an earlier "x.json" untouched.
void write(const fs::path& file, const json& doc) {
  fs::create_directories(file.parent_path());
  const fs::path tmp = file.string() + ".tmp";
  {
    // The enclosing block ends the stream's life, which flushes and closes the file before it is
    // renamed.
    std::ofstream out(tmp);
    out << doc.dump(1) << "\n";
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
  }
  fs::rename(tmp, file);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) throw std::runtime_error("usage: offroad_scenebuilder <content out> --car <tuning.json>... "
                                           "[--free-drive <scene> <track> <car>]");
    const fs::path out = argv[1];
    std::vector<fs::path> tunings;
    std::vector<std::array<std::string, 3>> scenes;
    std::vector<std::array<std::string, 2>> races;
    std::string menu, garage;
    // Arguments are only collected here; the work starts after the loop, so a scene option may
    // come before the --car it depends on.
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      // The flag itself carries nothing: whatever matches no option falls through to the tunings,
      // so "--car a.json b.json" adds both files.
      if (a == "--car") continue;
      if (a == "--free-drive") {
        // With the flag at i = 2 the values sit at 3, 4 and 5, so argc must be at least 6.
        if (i + 3 >= argc) throw std::runtime_error("--free-drive needs <scene> <track> <car>");
        scenes.push_back({argv[i + 1], argv[i + 2], argv[i + 3]});
        // Skips the three values; the loop's own ++i then steps past the last one.
        i += 3;
        continue;
      }
      if (a == "--race") {
        if (i + 2 >= argc) throw std::runtime_error("--race needs <scene> <track>");
        races.push_back({argv[i + 1], argv[i + 2]});
        i += 2;
        continue;
      }
      if (a == "--menu" || a == "--garage") {
        // A single name is kept for each of these two options, so a repeated one replaces the
        // earlier.
        if (i + 1 >= argc) throw std::runtime_error(a + " needs <scene>");
        (a == "--menu" ? menu : garage) = argv[++i];
        continue;
      }
      tunings.push_back(a);
    }
    // Filled for every tuning before the first scene is built, since the race, menu and garage
    // builders receive the whole map.
    content::scene::Templates templates;
    for (const fs::path& t : tunings) {
      // The stem is the key throughout: "tunings/buggy.json" gives "buggy", which picks the
      // layout, names the template and is what --free-drive must pass as <car>.
      const std::string car = t.stem().string();
      const fs::path layout_file = out / "cars" / (car + ".json");
      const json layout = read(layout_file);
      const json doc = content::scene::car_template(layout, layout_file.string(), read(t), t.string());
      write(out / "templates" / (car + ".json"), doc);
      const json materials = content::scene::car_materials(layout, layout_file.string());
      // items() refers to the json it is called on, so the materials are held in a named variable
      // that outlives the loop.
      for (const auto& [name, material] : materials.items()) write(out / "materials" / (name + ".json"), material);
      templates[car] = doc;
    }
    for (const auto& [scene, track, car] : scenes) {
      const auto it = templates.find(car);
      if (it == templates.end()) throw std::runtime_error("--free-drive " + scene + ": no tuning given for car " + car);
      const fs::path track_file = out / "tracks" / (track + ".json");
      write(out / "scenes" / (scene + ".json"),
            content::scene::free_drive_scene(scene, read(track_file), track_file.string(), it->second));
    }
    const auto write_scene = [&](const std::string& scene, const json& doc) {
      // A null document is the builder's sign for "no scene"; a file left by an earlier run stays
      // as it is.
      if (!doc.is_null()) write(out / "scenes" / (scene + ".json"), doc);
    };
    for (const auto& [scene, track] : races) {
      const fs::path track_file = out / "tracks" / (track + ".json");
      write_scene(scene, content::scene::race_scene(scene, read(track_file), track_file.string(), templates));
    }
    if (!menu.empty()) write_scene(menu, content::scene::menu_scene(menu, templates));
    if (!garage.empty()) write_scene(garage, content::scene::garage_scene(garage, templates));
  } catch (const std::exception& e) {
    // Files written before the failure remain on disk; the exit code 1 tells the caller that the
    // set may be incomplete.
    std::fprintf(stderr, "offroad_scenebuilder: %s\n", e.what());
    return 1;
  }
  return 0;
}
