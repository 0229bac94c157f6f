#pragma once
// The repository's content sources, for the tests that read them directly rather than what the
// build generated from them.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace contenttest {

// The repository root: OFFROAD_ROOT from the test environment, else the root compiled in (test
// discovery runs without the environment).
inline std::filesystem::path source_root() {
  const char* r = std::getenv("OFFROAD_ROOT");
  return r ? std::filesystem::path(r) : std::filesystem::path(OFFROAD_SOURCE_ROOT);
}

// Every content/<dir>/*.json of the repository, in name order; empty when the folder is missing.
inline std::vector<std::filesystem::path> content_sources(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(source_root() / "content" / dir, ec))
    if (e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace contenttest
