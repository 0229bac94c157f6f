#pragma once
// The command line of the `offroad` executable. Flags take their value as the next argument or
// after '=' (`--frames 300`, `--frames=300`); a repeated flag keeps its last value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
  bool help = false;
  bool headless = false;             // offscreen even where a display exists
  bool list_scenes = false;
  std::string scene;                 // empty: the default scene
  int64_t frames = -1;               // frames to run; -1 until the game quits
  float dt = 0.0f;                   // fixed frame time in seconds; 0 runs in real time
  std::optional<uint32_t> seed;      // seed of the runtime's random numbers
  std::string input_file;            // scripted input (see InputScript.h)
  std::string settings_file;         // settings store file; empty: the default location
  std::string content_dir;           // empty: $OFFROAD_CONTENT, else the build's content dir
  std::string report_file;           // JSON report written at the end of the run
  int width = 1280, height = 720;    // window or offscreen size in pixels
  std::string screenshot_path;       // PNG path
  std::vector<uint64_t> screenshot_frames;  // frame indices to capture (from 0)
  bool no_render = false;            // simulate without drawing
  bool autopilot = false;            // race scenes: the player's car drives itself from the release on
  bool developer = false;            // developer mode: the keys that wipe or pad the saved settings
};

// Parses the arguments after the program name. On a bad flag or value returns nothing and sets
// *error to a one-line message ("unknown flag --foo", "--frames: \"x\" is not a whole number").
std::optional<CommandLine> parse_command_line(std::span<const std::string> args, std::string* error = nullptr);

// The text --help prints.
std::string command_line_help();

// The screenshot file for one captured frame: `path` itself when a single frame is captured;
// with several, the frame index goes before the extension ("shot.png" -> "shot-119.png").
std::string screenshot_file(const std::string& path, uint64_t frame, bool several);

}  // namespace engine
