#pragma once
// Application services: quitting, the screen, quality levels and opening links.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Platform { Desktop, Mobile, Headless };

class App {
 public:
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // Screen (window or offscreen target) size in pixels.
  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }
  void set_screen_size(int w, int h) {
    screen_width_ = w;
    screen_height_ = h;
  }

  Platform platform() const { return platform_; }
  void set_platform(Platform p) { platform_ = p; }

  // Developer mode (the executable's --dev flag; tests): enables developer-only actions such as
  // the keys that wipe or pad the saved settings, so a stray key press cannot cost a player's
  // progress in a normal run.
  bool developer_mode() const { return developer_mode_; }
  void set_developer_mode(bool on) { developer_mode_ = on; }

  // Quality levels by name; the renderer installs a listener to react to a change.
  const std::vector<std::string>& quality_names() const { return quality_names_; }
  void set_quality_names(std::vector<std::string> names) { quality_names_ = std::move(names); }
  int quality_level() const { return quality_level_; }
  // Clamps to the known levels.
  void set_quality_level(int level);
  std::function<void(int)> on_quality_changed;

  // Opens an http or https link in the user's browser (argument list, no shell); anything else is
  // refused and logged. Tests replace `url_opener` to see what would be opened.
  bool open_url(std::string_view url);
  std::function<bool(const std::string&)> url_opener;

 private:
  bool quit_requested_ = false;
  int screen_width_ = 1280, screen_height_ = 720;
  Platform platform_ = Platform::Desktop;
  bool developer_mode_ = false;
  std::vector<std::string> quality_names_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  int quality_level_ = 3;
};

}  // namespace engine
