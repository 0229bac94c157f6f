// offroad_carbuilder <content out dir> <description.json>... [--preview <dir>]
// Builds each car described and writes its meshes and layout into the content output; with
// --preview, also a PNG of orthographic views of each car. A description's "name" must equal its
// file name, because the build names the outputs after the file.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/tools/car/Car.h"
#include "content/tools/mesh/Desc.h"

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
    std::fprintf(stderr, "usage: offroad_carbuilder <out dir> <description.json>... [--preview <dir>]\n");
    return 2;
  }
  for (const std::string& path : inputs) {
    try {
      const content::car::CarDesc desc = content::car::load_car(path);
      if (desc.name != std::filesystem::path(path).stem().string())
        throw content::mesh::DescError(path + ": name: \"" + desc.name + "\" differs from the file name");
      const content::car::CarBuild build = content::car::build_car(desc);
      std::string error;
      if (!content::car::write_car(desc, build, out, &error)) throw content::mesh::DescError(error);
      if (!preview.empty()) {
        std::filesystem::create_directories(preview);
        if (!content::car::write_car_preview(desc, build, (std::filesystem::path(preview) / (desc.name + ".png")).string(), &error))
          throw content::mesh::DescError(error);
      }
      std::printf("%s: %zu triangles at most\n", desc.name.c_str(), build.worst_case_triangles());
    } catch (const content::mesh::DescError& e) {
      std::fprintf(stderr, "offroad_carbuilder: %s\n", e.what());
      return 1;
    }
  }
  return 0;
}
