// offroad_synth: writes the game's synthesised sounds as 48 kHz WAV files.
//   offroad_synth <output directory> [name ...]   (no names: all of them)
//   offroad_synth --list

#include "content/tools/sound/Sounds.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--list") {
    // A string_view need not end in a null, so its length goes in as the precision.
    for (const auto& r : synth::recipes()) std::printf("%.*s.wav\n", int(r.name.size()), r.name.data());
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output directory> [name ...] | --list\n", argv[0]);
    return 2;
  }
  std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "offroad_synth: %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  int written = 0;
  for (const auto& r : synth::recipes()) {
    // With only the directory given, argc is 2 and every recipe is wanted; otherwise a name must
    // match an argument exactly, without ".wav".
    bool wanted = argc == 2;
    for (int i = 2; i < argc && !wanted; ++i) wanted = r.name == argv[i];
    if (!wanted) continue;
    std::string error;
    std::string path = (out / (std::string(r.name) + ".wav")).string();
    // Only wanted sounds are synthesised. The first failure ends the run, and files written before
    // it stay.
    if (!synth::write_wav(path, r.make(), error)) {
      std::fprintf(stderr, "offroad_synth: %s\n", error.c_str());
      return 1;
    }
    ++written;
  }
  // An unknown name is passed over as long as another one matches.
  if (written == 0) {
    std::fprintf(stderr, "offroad_synth: no sound matches the names given (see --list)\n");
    return 2;
  }
  return 0;
}
