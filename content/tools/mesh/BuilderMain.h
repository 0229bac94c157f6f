#pragma once
// The command line every content builder shares:
//   <tool> <content out dir> <description.json>... [--preview <dir>]
// Each description is loaded, checked to carry its file's name (the build names the outputs after
// the file), built and written; with --preview a PNG goes beside. A description error ends the run
// with exit code 1 and one line naming the file and the field.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/tools/mesh/Desc.h"

namespace content::mesh {

// load(path) -> Desc; build(desc) -> Build; write(desc, build, out, &error) -> bool;
// preview(desc, build, png_path, &error) -> bool; summary(desc, build) prints one line.
template <class Load, class BuildFn, class Write, class Preview, class Summary>
int builder_main(int argc, char** argv, const char* tool, Load load, BuildFn build, Write write, Preview preview,
                 Summary summary) {
  std::string out, preview_dir;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--preview" && i + 1 < argc) preview_dir = argv[++i];
    else if (out.empty()) out = a;
    else inputs.push_back(a);
  }
  if (out.empty() || inputs.empty()) {
    std::fprintf(stderr, "usage: %s <out dir> <description.json>... [--preview <dir>]\n", tool);
    return 2;
  }
  for (const std::string& path : inputs) {
    try {
      const auto desc = load(path);
      if (desc.name != std::filesystem::path(path).stem().string())
        throw DescError(path + ": name: \"" + desc.name + "\" differs from the file name");
      const auto built = build(desc);
      std::string error;
      if (!write(desc, built, out, &error)) throw DescError(error);
      if (!preview_dir.empty()) {
        std::filesystem::create_directories(preview_dir);
        if (!preview(desc, built, (std::filesystem::path(preview_dir) / (desc.name + ".png")).string(), &error))
          throw DescError(error);
      }
      summary(desc, built);
    } catch (const DescError& e) {
      std::fprintf(stderr, "%s: %s\n", tool, e.what());
      return 1;
    }
  }
  return 0;
}

}  // namespace content::mesh
