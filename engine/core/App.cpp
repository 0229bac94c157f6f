/*
 * Applies quality levels and opens web links. A link must pass valid_url before either the
 * replaceable url_opener or the spawned desktop opener receives it; for the latter, true means
 * only that the process started.
 */
#include "engine/core/App.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

void App::set_quality_level(int level) {
  int n = int(quality_names_.size());
  if (n == 0) return;
  // With six names, -1 becomes 0 and 9 becomes 5. The callback runs even if the level is
  // unchanged.
  level = level < 0 ? 0 : (level >= n ? n - 1 : level);
  quality_level_ = level;
  if (on_quality_changed) on_quality_changed(level);
}

static bool valid_url(std::string_view url) {
  auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or controls
  return true;
}

bool App::open_url(std::string_view url) {
  if (!valid_url(url)) {
    log::warning("App::open_url: refused a link that is not http or https: " + std::string(url));
    return false;
  }
  std::string u(url);
  if (url_opener) return url_opener(u);
  // Launch the desktop's opener with the link as a single argument; no shell is involved.
  const char* argv[] = {"xdg-open", u.c_str(), nullptr};
  pid_t pid;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    log::warning("App::open_url: could not start xdg-open");
    return false;
  }
  return true;
}

}  // namespace engine
