/*
 * Table-driven checks of the command line parser, the help text and the naming of screenshot
 * files. Argument lists go through a small wrapper that returns an optional result and can fill an
 * error string; accepted lists are then judged by a callback in their row, refused ones by the
 * exact text of the message. The lists hold flags only, without a program name in front, and no
 * game is started.
 */
#include "engine/app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes the list by value so that a braced list or a row's vector can be passed. A null error goes
// on to the parser as it is.
std::optional<CommandLine> parse(std::vector<std::string> args, std::string* error = nullptr) {
  return parse_command_line(args, error);
}

// The rows mix the two spellings, "--flag value" and "--flag=value". A repeated flag keeps its
// last value (5 then 7 gives 7), and after --help a bad value such as "--frames x" no longer makes
// the parse fail.
TEST(CommandLineParse, GoodFlags) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const CommandLine&)> check;
  } cases[] = {
      {{}, [](const CommandLine& c) {
         EXPECT_FALSE(c.headless);
         // -1 stands for no --frames at all. It has to differ from 0, which is a valid request, as
         // the --frames=0 row shows.
         EXPECT_EQ(c.frames, -1);
         // 0 can stand for "not given" because the parser refuses --dt 0 from a user.
         EXPECT_EQ(c.dt, 0.0f);
         EXPECT_FALSE(c.seed);
         EXPECT_EQ(c.width, 1280);
         EXPECT_EQ(c.height, 720);
         EXPECT_FALSE(c.developer);  // a plain run never wipes a player's progress on a key press
       }},
      {{"--headless", "--scene", "Demo", "--frames", "300", "--dt", "0.02"}, [](const CommandLine& c) {
         EXPECT_TRUE(c.headless);
         EXPECT_EQ(c.scene, "Demo");
         EXPECT_EQ(c.frames, 300);
         EXPECT_EQ(c.dt, 0.02f);
       }},
      {{"--frames=0", "--seed=4294967295", "--size=320x180"}, [](const CommandLine& c) {
         EXPECT_EQ(c.frames, 0);
         // 2^32 - 1, the largest seed taken; 4294967296 is refused in the table of bad flags.
         EXPECT_EQ(c.seed, 4294967295u);
         EXPECT_EQ(c.width, 320);
         EXPECT_EQ(c.height, 180);
       }},
      {{"--input", "in.txt", "--settings", "s.db", "--content", "c", "--report", "r.json", "--list-scenes",
        "--no-render", "--autopilot", "--dev"},
       [](const CommandLine& c) {
         EXPECT_EQ(c.input_file, "in.txt");
         EXPECT_EQ(c.settings_file, "s.db");
         EXPECT_EQ(c.content_dir, "c");
         EXPECT_EQ(c.report_file, "r.json");
         EXPECT_TRUE(c.list_scenes);
         EXPECT_TRUE(c.no_render);
         EXPECT_TRUE(c.autopilot);
         EXPECT_TRUE(c.developer);
       }},
      {{"--frames", "120", "--screenshot", "out.png"}, [](const CommandLine& c) {
         // With no frame list the parser picks frames - 1, here 120 - 1 = 119, since frames count
         // from 0.
         EXPECT_EQ(c.screenshot_frames, (std::vector<uint64_t>{119}));  // the last frame
       }},
      {{"--screenshot", "out.png", "--screenshot-frames", "0,10,119", "--frames", "120"}, [](const CommandLine& c) {
         // An explicit list replaces the last-frame default, and 119 is the highest index a run of
         // 120 frames allows. The list comes before --frames here and is still accepted.
         EXPECT_EQ(c.screenshot_frames, (std::vector<uint64_t>{0, 10, 119}));
       }},
      {{"--screenshot=a.png", "--screenshot-frames=5"}, [](const CommandLine& c) {  // no --frames: any frame
         EXPECT_EQ(c.screenshot_frames, (std::vector<uint64_t>{5}));
       }},
      {{"--frames", "5", "--frames", "7"}, [](const CommandLine& c) { EXPECT_EQ(c.frames, 7); }},
      {{"--help", "--frames", "x"}, [](const CommandLine& c) { EXPECT_TRUE(c.help); }},
  };
  for (const Case& c : cases) {
    std::string error;
    auto cl = parse(c.args, &error);
    // Stops the test here, because the next line would dereference an empty optional.
    ASSERT_TRUE(cl) << error;
    c.check(*cl);
  }
}

// A value that starts with two dashes is taken for the next flag, so "--scene --headless" lacks a
// value, while "-3" is read as a value and then fails as a number. "0x10" reads as width 0 and
// height 10, and 0 is below the smallest size of 1.
TEST(CommandLineParse, BadFlagsGiveOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown flag --bogus (offroad --help lists the flags)"},
      {{"--bogus=1"}, "unknown flag --bogus (offroad --help lists the flags)"},
      {{"-x"}, "unknown flag -x (offroad --help lists the flags)"},
      {{"Demo"}, "unexpected argument \"Demo\" (offroad --help lists the flags)"},
      {{"--frames"}, "--frames: needs a value"},
      {{"--scene", "--headless"}, "--scene: needs a value"},
      {{"--scene="}, "--scene: needs a value"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--frames", "-3"}, "--frames: \"-3\" is not a whole number"},
      {{"--frames", "1.5"}, "--frames: \"1.5\" is not a whole number"},
      {{"--dt", "0"}, "--dt: \"0\" is not a frame time in seconds (above 0, at most 10)"},
      {{"--dt", "nan"}, "--dt: \"nan\" is not a frame time in seconds (above 0, at most 10)"},
      {{"--dt", "0.02s"}, "--dt: \"0.02s\" is not a frame time in seconds (above 0, at most 10)"},
      {{"--seed", "4294967296"}, "--seed: \"4294967296\" is not a whole number from 0 to 4294967295"},
      {{"--size", "640"}, "--size: \"640\" is not WIDTHxHEIGHT in pixels (1 to 16384)"},
      {{"--size", "0x10"}, "--size: \"0x10\" is not WIDTHxHEIGHT in pixels (1 to 16384)"},
      {{"--size", "20000x10"}, "--size: \"20000x10\" is not WIDTHxHEIGHT in pixels (1 to 16384)"},
      {{"--screenshot", "a.png", "--screenshot-frames", "1,,2"},
       "--screenshot-frames: \"1,,2\" is not a list of frame numbers (N[,M...])"},
      {{"--screenshot-frames", "3"}, "--screenshot-frames needs --screenshot PATH"},
      {{"--screenshot", "a.png"}, "--screenshot needs --screenshot-frames or --frames N (N at least 1)"},
      {{"--screenshot", "a.png", "--frames", "10", "--no-render"}, "--screenshot cannot be used with --no-render"},
      {{"--screenshot", "a.png", "--frames", "10", "--screenshot-frames", "10"},
       "--screenshot-frames: frame 10 is not among the 10 frames of the run (they count from 0)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.error;
    EXPECT_EQ(error, c.error);
    // The program adds its own prefix and line end when it prints the message, so the text must
    // bring none.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(CommandLineParse, HelpNamesEveryFlag) {
  std::string help = command_line_help();
  // "--screenshot " ends in a space so that "--screenshot-frames" alone cannot satisfy the search.
  for (const char* flag : {"--headless", "--scene", "--list-scenes", "--frames", "--dt", "--seed", "--input",
                           "--settings", "--content", "--report", "--size", "--screenshot ", "--screenshot-frames",
                           "--no-render", "--help"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

// The last argument decides whether the frame number goes into the name; when it is false the 119
// is ignored. The number goes before the last dot, so "a.b.png" becomes "a.b-7.png" and the
// directory is left alone.
TEST(CommandLineParse, ScreenshotFileNames) {
  EXPECT_EQ(screenshot_file("out.png", 119, false), "out.png");
  EXPECT_EQ(screenshot_file("out.png", 119, true), "out-119.png");
  EXPECT_EQ(screenshot_file("/tmp/shots/a.b.png", 7, true), "/tmp/shots/a.b-7.png");
}

}  // namespace
