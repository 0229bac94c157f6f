// Runs the offroad executable as a user would and checks what it leaves behind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to the child, which so gets the
// environment of the test, OFFROAD_CONTENT included.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
  // Stays -1 when the program could not be started, a value no finished process can give.
  int exit_code = -1;
  std::string out, err;
};

// Binary mode keeps the bytes of a PNG unchanged. A file that is not there gives an empty string
// and no error, so callers must check the content.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class OffroadRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests apart when they run at the same time. The directory is
    // cleared first, as a run that was killed may have left one under the same name.
    dir = fs::temp_directory_path() / ("offroad-e2e-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* c = std::getenv("OFFROAD_CONTENT");
    // A std::string must not be built from the null that getenv returns for an unset variable.
    content = c ? c : "";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the binary with an argument list (no shell), capturing its output.
  Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), OFFROAD_BINARY);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change from here until the
    // child has started. The null after them ends the list, as the spawn call requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The output goes to files and not to pipes, so a child that prints a lot cannot block while
    // the parent is waiting for it to end.
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome r;
    int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The spawn call returns its error number directly; pid is not usable then and must not be
    // waited for.
    if (spawned != 0) {
      r.err = "cannot start " + std::string(argv[0]);
      return r;
    }
    int status = 0;
    // The files are read only after this, when the child has written all of its output.
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it gets 128 plus the signal number, as in a
    // shell: signal 11 gives 139. That keeps a crash apart from the usage error 2.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // The settings file lies in the test's own directory, so runs within one test share a store and
  // different tests do not.
  std::vector<std::string> base() { return {"--headless", "--content", content, "--settings", (dir / "s.db").string()}; }

  fs::path dir;
  std::string content;
};

TEST_F(OffroadRun, BadFlagsAndValuesExitWithUsageError) {
  std::string bad_script = write("bad.txt", "# boost\n@0 press space\n@50 relase space\n");
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole of stderr
  } cases[] = {
      {{"--bogus"}, "offroad: unknown flag --bogus (offroad --help lists the flags)\n"},
      {{"--frames", "ten"}, "offroad: --frames: \"ten\" is not a whole number\n"},
      {{"--dt", "-0.02"}, "offroad: --dt: \"-0.02\" is not a frame time in seconds (above 0, at most 10)\n"},
      {{"--scene", "Nowhere", "--content", content, "--settings", (dir / "s.db").string()},
       "offroad: --scene: no scene named \"Nowhere\" (offroad --list-scenes lists them)\n"},
      {{"--input", bad_script, "--scene", "Demo"},
       "offroad: " + bad_script + ":3: unknown action \"relase\" (expected press, release, tap, tilt, touch or click)\n"},
      {{"--input", (dir / "none.txt").string()},
       "offroad: " + (dir / "none.txt").string() + ": cannot read the input script\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.error;
    // Compares the whole of stderr, so even one extra log line fails the row.
    EXPECT_EQ(r.err, c.error);
  }
}

TEST_F(OffroadRun, HelpAndSceneList) {
  Outcome help = run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--screenshot-frames"), std::string::npos);

  std::vector<std::string> args = base();
  args.push_back("--list-scenes");
  Outcome list = run(args);
  EXPECT_EQ(list.exit_code, 0) << list.err;
  // The added newline lets a name on the first line match too; with a newline on both sides,
  // "Demo" inside a longer name does not count.
  EXPECT_NE(("\n" + list.out).find("\nDemo\n"), std::string::npos) << list.out;
}

TEST_F(OffroadRun, DemoSceneReportShowsTheLoopInputAndStore) {
  // Space boosts the player to 24 m/s for the first 50 frames (1 s), then 12 m/s for 5 s: 84 m.
  // The release is due in the first frame at 1.02 s, frame 50 (its game time is 51 x 0.02f).
  std::string script = write("boost.txt", "@0 press space\n1.02s release space\n");
  std::string report = (dir / "out.json").string();
  std::vector<std::string> args = base();
  // Simulation only: drawing is the screenshot test's subject.
  for (const char* a : {"--scene", "Demo", "--frames", "300", "--dt", "0.02", "--seed", "7", "--no-render"})
    args.push_back(a);
  args.insert(args.end(), {"--input", script, "--report", report});
  Outcome r = run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  nlohmann::json j = nlohmann::json::parse(slurp(report));
  EXPECT_EQ(j["scene"], "Demo");
  EXPECT_EQ(j["frames"], 300);
  EXPECT_NEAR(j["time"].get<double>(), 6.0, 1e-5);
  EXPECT_EQ(j["timeScale"], 1.0);
  ASSERT_EQ(j["objects"].size(), 3u) << j.dump();

  struct Expect {
    const char* name;
    const char* tag;
    // Speed is the value at the end of the run, and distance is the path along the circle in 6 s:
    // 10 x 6 = 60 and 16 x 6 = 96 for the racers, 24 x 1 + 12 x 5 = 84 for the boosted player.
    float radius, speed, distance, start_deg;
  } expected[] = {
      {"Player", "Player", 8, 12, 84, 0},
      {"Racer 1", "Racer", 10, 10, 60, 120},
      {"Racer 2", "Racer", 12, 16, 96, 240},
  };
  for (size_t i = 0; i < 3; ++i) {
    const auto& o = j["objects"][i];
    const Expect& e = expected[i];
    EXPECT_EQ(o["name"], e.name);
    EXPECT_EQ(o["tag"], e.tag);
    EXPECT_EQ(o["speed"], e.speed);
    // Arc length over radius is the angle in radians, added to the start angle: the player covers
    // 84 / 8 = 10.5. Angle 0 lies on the z axis, hence sine for x and cosine for z.
    double angle = e.start_deg * M_PI / 180.0 + e.distance / e.radius;
    EXPECT_NEAR(o["position"][0].get<double>(), e.radius * std::sin(angle), 2e-3) << e.name;
    EXPECT_NEAR(o["position"][1].get<double>(), 0.0, 1e-6) << e.name;
    EXPECT_NEAR(o["position"][2].get<double>(), e.radius * std::cos(angle), 2e-3) << e.name;
  }
  // Laps are whole turns driven, without the start angle: 10.5 / 6.283 gives 1, Racer 1 with 60 /
  // 10 = 6 just misses its first, and Racer 2 with 96 / 12 = 8 has 1.
  EXPECT_EQ(j["store"], nlohmann::json::parse(R"({"DemoPlayerLaps": 1, "DemoRacer1Laps": 0, "DemoRacer2Laps": 1})"));

  // The store outlives the process: a run of no frames reports what the first one wrote.
  std::string second = (dir / "again.json").string();
  args = base();
  // base() names the same settings file again, and with no frames run no lap can be added, so the
  // values must come from the file.
  args.insert(args.end(), {"--scene", "Demo", "--frames", "0", "--no-render", "--report", second});
  Outcome again = run(args);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  nlohmann::json k = nlohmann::json::parse(slurp(second));
  EXPECT_EQ(k["frames"], 0);
  EXPECT_EQ(k["store"], j["store"]);
}

TEST_F(OffroadRun, ScreenshotsAreThePngsOfTheFramesAskedFor) {
  std::vector<std::string> args = {"--content", content, "--settings", (dir / "s.db").string(), "--scene", "Demo",
                                   "--frames", "3", "--dt", "0.02", "--size", "160x90", "--headless",
                                   "--screenshot", (dir / "shot.png").string(), "--screenshot-frames", "0,2"};
  Outcome r = run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"shot-0.png", "shot-2.png"}) {
    std::string png = slurp((dir / name).string());
    // Catches a missing file, which reads as empty, and makes sure that bytes 16 to 23 exist
    // before they are indexed.
    ASSERT_GT(png.size(), 24u) << name;
    // The first byte of a PNG is not a letter, so the name starts at byte 1.
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    // The IHDR chunk holds the width and height, big-endian, at bytes 16 and 20.
    auto be32 = [&](size_t at) {
      // The cast to uint8_t comes first because char may be signed: the width 160 is stored as the
      // byte 0xA0, which would otherwise widen to 0xFFFFFFA0.
      return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
             (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 160u) << name;
    EXPECT_EQ(be32(20), 90u) << name;
  }
  // Frame 1 was run but not asked for, so it leaves no file.
  EXPECT_FALSE(std::filesystem::exists(dir / "shot-1.png"));

  // Drawing nothing and asking for a screenshot is a contradiction the command line refuses.
  args.push_back("--no-render");
  Outcome refused = run(args);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "offroad: --screenshot cannot be used with --no-render\n");
}

}  // namespace
