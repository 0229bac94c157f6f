// offroad_trackbuilder <content out dir> <description.json>... [--preview <dir>]
// Builds each track described and writes its meshes and race data into the content output;
// with --preview, also a PNG map and start view of each. A description's "name" must equal its
// file name, because the build names the outputs after the file.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/tools/mesh/Desc.h"
#include "content/tools/track/Track.h"

int main(int argc, char** argv) {
  std::string out, preview;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--preview" && i + 1 < argc) preview = argv[++i];
    else if (out.empty()) out = a;
    else inputs.push_back(a);
  }
  if (out.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: offroad_trackbuilder <out dir> <description.json>... [--preview <dir>]\n");
    return 2;
  }
  for (const std::string& path : inputs) {
    try {
      const content::track::TrackDesc desc = content::track::load_track(path);
      if (desc.name != std::filesystem::path(path).stem().string())
        throw content::mesh::DescError(path + ": name: \"" + desc.name + "\" differs from the file name");
      const content::track::TrackBuild build = content::track::build_track(desc);
      std::string error;
      if (!content::track::write_track(desc, build, out, &error)) throw content::mesh::DescError(error);
      if (!preview.empty()) {
        std::filesystem::create_directories(preview);
        if (!content::track::write_track_preview(desc, build, (std::filesystem::path(preview) / (desc.name + ".png")).string(), &error))
          throw content::mesh::DescError(error);
      }
      std::printf("%s: %.0f m, %zu visual and %zu collision triangles, %zu checkpoints, %zu waypoints\n", desc.name.c_str(),
                  static_cast<double>(build.data.length), build.visual_triangles(), build.collision_triangles(),
                  build.data.checkpoints.size(), build.data.waypoints.size());
    } catch (const content::mesh::DescError& e) {
      std::fprintf(stderr, "offroad_trackbuilder: %s\n", e.what());
      return 1;
    }
  }
  return 0;
}
