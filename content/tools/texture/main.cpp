// offroad_texgen <textures dir> [name ...]
// Writes the named procedural textures (all of them without names) as <name>.png; --list prints
// the names with their sizes.

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/tools/texture/Textures.h"

int main(int argc, char** argv) {
  using namespace content::texture;
  if (argc >= 2 && std::string(argv[1]) == "--list") {
    for (const TextureSpec& s : texture_specs()) std::printf("%s %d\n", s.name, s.size);
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: offroad_texgen <textures dir> [name ...] | --list\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i) names.push_back(argv[i]);
  if (names.empty())
    for (const TextureSpec& s : texture_specs()) names.push_back(s.name);
  for (const std::string& name : names) {
    if (!find_texture(name)) {
      std::fprintf(stderr, "offroad_texgen: unknown texture \"%s\"\n", name.c_str());
      return 1;
    }
    std::string error;
    if (!make_texture(name).write_png((dir / (name + ".png")).string(), &error)) {
      std::fprintf(stderr, "offroad_texgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
