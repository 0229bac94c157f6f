/*
 * Turns the program's arguments into a CommandLine, and supplies the help text and the names of
 * screenshot files. The parser builds two tables, switches and flags with a value, whose entries
 * write straight into one local result. It looks for a help request first, then matches the
 * arguments from left to right, and checks combinations of flags only after the loop, so their
 * order on the line does not matter. The first problem ends the parse with a message and no
 * result.
 */
#include "engine/app/CommandLine.h"

#include "engine/app/TextWords.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>

namespace engine {
namespace {

// The whole text must be consumed, so "1.5x" fails. from_chars accepts "inf" and "nan", which the
// isfinite test turns away. On failure out may already have been written.
bool number(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

constexpr int kMaxSize = 16384;  // the largest texture the GL drivers we target make

}  // namespace

std::optional<CommandLine> parse_command_line(std::span<const std::string> args, std::string* error) {
  CommandLine cl;
  bool screenshot_frames_given = false;
  // Returns the empty optional so that callers can write return fail(...). On success *error is
  // left untouched.
  auto fail = [&](std::string message) -> std::optional<CommandLine> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };

  // Flags with a value: each parses it into `cl` or returns the problem.
  struct ValueFlag {
    const char* name;
    // An empty result means success, so a problem must have some text.
    std::function<std::string(const std::string& flag, std::string_view v)> parse;
  };
  // The returned lambda keeps a reference to a field of cl, so the table must not outlive cl. An
  // empty value, as in "--scene=", is refused.
  auto string_into = [&](std::string& field) {
    return [&field](const std::string& flag, std::string_view v) -> std::string {
      if (v.empty()) return flag + ": needs a value";
      field = std::string(v);
      return "";
    };
  };
  const ValueFlag value_flags[] = {
      {"--scene", string_into(cl.scene)},
      {"--input", string_into(cl.input_file)},
      {"--settings", string_into(cl.settings_file)},
      {"--content", string_into(cl.content_dir)},
      {"--report", string_into(cl.report_file)},
      {"--screenshot", string_into(cl.screenshot_path)},
      {"--frames",
       [&](const std::string& flag, std::string_view v) -> std::string {
         uint64_t n = 0;
         // The upper bound keeps the cast from turning negative, as -1 means a run without a
         // limit. Zero frames is accepted.
         if (!parse_uint(v, n) || n > uint64_t(INT64_MAX)) return flag + ": " + in_quotes(v) + " is not a whole number";
         cl.frames = int64_t(n);
         return "";
       }},
      {"--dt",
       [&](const std::string& flag, std::string_view v) -> std::string {
         double d = 0;
         // Zero is refused because a dt of 0 in the result stands for real time.
         if (!number(v, d) || d <= 0.0 || d > 10.0)
           return flag + ": " + in_quotes(v) + " is not a frame time in seconds (above 0, at most 10)";
         cl.dt = float(d);
         return "";
       }},
      {"--seed",
       [&](const std::string& flag, std::string_view v) -> std::string {
         uint64_t n = 0;
         if (!parse_uint(v, n) || n > UINT32_MAX) return flag + ": " + in_quotes(v) + " is not a whole number from 0 to 4294967295";
         cl.seed = uint32_t(n);
         return "";
       }},
      {"--size",
       [&](const std::string& flag, std::string_view v) -> std::string {
         // Splits at the first 'x'. The npos test has to come first, since x + 1 would wrap to 0,
         // and the range is checked before the casts to int.
         size_t x = v.find('x');
         uint64_t w = 0, h = 0;
         if (x == std::string_view::npos || !parse_uint(v.substr(0, x), w) || !parse_uint(v.substr(x + 1), h) || w == 0 ||
             h == 0 || w > kMaxSize || h > kMaxSize)
           return flag + ": " + in_quotes(v) + " is not WIDTHxHEIGHT in pixels (1 to " + std::to_string(kMaxSize) + ")";
         cl.width = int(w);
         cl.height = int(h);
         return "";
       }},
      {"--screenshot-frames",
       [&](const std::string& flag, std::string_view v) -> std::string {
         // Collected in a local, so a bad item leaves the result's list alone. For "3,10" the
         // first pass takes "3" and moves pos to 2; the second finds no comma, takes "10" and
         // stops.
         std::vector<uint64_t> frames;
         size_t pos = 0;
         while (true) {
           size_t comma = v.find(',', pos);
           std::string_view item = v.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
           uint64_t n = 0;
           if (!parse_uint(item, n)) return flag + ": " + in_quotes(v) + " is not a list of frame numbers (N[,M...])";
           frames.push_back(n);
           if (comma == std::string_view::npos) break;
           pos = comma + 1;
         }
         cl.screenshot_frames = std::move(frames);
         screenshot_frames_given = true;
         return "";
       }},
  };
  struct SwitchFlag {
    const char* name;
    bool* target;
  };
  const SwitchFlag switches[] = {
      {"--help", &cl.help},       {"-h", &cl.help},          {"--headless", &cl.headless},
      {"--list-scenes", &cl.list_scenes}, {"--no-render", &cl.no_render}, {"--autopilot", &cl.autopilot},
      {"--dev", &cl.developer},
  };

  // Asking for help always gets it, whatever else the line holds.
  for (const std::string& arg : args)
    if (arg == "--help" || arg == "-h") {
      // Only whole arguments count: "--scene --help" gives help, while "--help=1" goes on to the
      // loop and fails because a switch takes no value.
      cl.help = true;
      return cl;
    }

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only arguments with two dashes are split, and at the first '=', so "--input=a=b" gives the
    // value "a=b".
    if (arg.rfind("--", 0) == 0)
      if (size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }

    bool matched = false;
    for (const SwitchFlag& s : switches)
      if (name == s.name) {
        if (inline_value) return fail(name + " takes no value");
        *s.target = true;
        matched = true;
        break;
      }
    if (matched) continue;
    for (const ValueFlag& f : value_flags)
      if (name == f.name) {
        std::string value;
        // A following argument that starts with "--" is taken as the next flag, so such a value
        // needs the '=' form. A single dash passes: "--frames -5" hands "-5" to the flag's own
        // check.
        if (inline_value) {
          value = *inline_value;
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
          // Advancing i keeps the loop from reading the value as an argument of its own.
          value = args[++i];
        } else {
          return fail(name + ": needs a value");
        }
        if (std::string problem = f.parse(name, value); !problem.empty()) return fail(problem);
        matched = true;
        break;
      }
    if (matched) continue;
    if (arg.rfind("-", 0) == 0) return fail("unknown flag " + name + " (offroad --help lists the flags)");
    return fail("unexpected argument " + in_quotes(arg) + " (offroad --help lists the flags)");
  }

  if (screenshot_frames_given && cl.screenshot_path.empty()) return fail("--screenshot-frames needs --screenshot PATH");
  if (!cl.screenshot_path.empty()) {
    if (cl.no_render) return fail("--screenshot cannot be used with --no-render");
    if (!screenshot_frames_given) {
      // Without a list, the last frame of the run.
      if (cl.frames <= 0) return fail("--screenshot needs --screenshot-frames or --frames N (N at least 1)");
      // With --frames 300 this is frame 299. The check above has ruled out 0 and -1, so the
      // subtraction cannot go below zero.
      cl.screenshot_frames = {uint64_t(cl.frames - 1)};
    }
    // A run without a limit accepts any frame number. With --frames 10, frame 9 passes and frame
    // 10 fails.
    if (cl.frames >= 0)
      for (uint64_t f : cl.screenshot_frames)
        if (f >= uint64_t(cl.frames))
          return fail("--screenshot-frames: frame " + std::to_string(f) + " is not among the " +
                      std::to_string(cl.frames) + " frames of the run (they count from 0)");
  }
  return cl;
}

// The text is written by hand and not built from the flag tables, so a new flag or a changed
// default must be entered here too.
std::string command_line_help() {
  return R"(usage: offroad [FLAGS]

Runs the game: the menu scene in a window, or offscreen where no display exists.

  --headless               run offscreen even where a display exists
  --scene NAME             start in scene NAME instead of the menu
  --list-scenes            print the names of the scenes and exit
  --frames N               stop after N frames (default: run until the game quits)
  --dt SECONDS             fixed frame time: every frame advances SECONDS, as fast as it can
                           (default: real time, at the game's frame-rate target)
  --seed N                 seed of the game's random numbers (0 to 4294967295)
  --input FILE             play scripted input from FILE: one "AT ACTION ARGS" line an event,
                           AT is @FRAME or SECONDSs; actions: press KEY, release KEY, tap KEY,
                           tilt X Y Z, touch ID X Y down|move|up, click X Y
  --settings FILE          settings store file (default: $OFFROAD_SETTINGS, else
                           $XDG_CONFIG_HOME/offroad/settings.db or ~/.config/offroad/settings.db)
  --content DIR            content directory (default: $OFFROAD_CONTENT, else the build's own)
  --report FILE            write a JSON report of the final state to FILE
  --size WxH               window or offscreen size in pixels (default 1280x720)
  --screenshot PATH        write PNG screenshots to PATH (several frames: PATH with -N added)
  --screenshot-frames N,M  frames to capture, counted from 0 (default: the last of --frames)
  --no-render              simulate without drawing
  --autopilot              race scenes: from the release on, the player's car is driven by its
                           own computer driver (the start key still starts the race)
  --dev                    developer mode: in the menu and the garage, H wipes every saved
                           setting and E adds 14000 to the developer coin counter
  --help                   print this text

Exit status: 0 on success, 1 when the run fails, 2 for a bad flag or value.
)";
}

// Only the last extension is split off: frame 7 of "out/run.v2.png" becomes "out/run.v2-7.png",
// and a name without an extension just gains "-7". The number is not padded with zeros.
std::string screenshot_file(const std::string& path, uint64_t frame, bool several) {
  if (!several) return path;
  std::filesystem::path p(path);
  std::string stem = p.stem().string() + "-" + std::to_string(frame);
  return (p.parent_path() / (stem + p.extension().string())).string();
}

}  // namespace engine
