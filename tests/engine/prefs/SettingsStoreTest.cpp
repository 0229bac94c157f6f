/*
 * Checks a typed key-value store kept in an SQLite file, from single reads and writes up to
 * crashes and competing processes. Each fixture test works in a temporary directory of its own,
 * and most close a store and open the file again, so that what was saved is told apart from what
 * the object merely holds in memory. A second, raw SQLite connection prepares unusual files and
 * inspects results without going through the store. Log capture shows when opening a file or
 * wiping a store does or does not produce a message. The process tests fork children and judge
 * them by exit status and by what the file holds afterwards.
 */
#include "engine/prefs/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::SettingsValue;

namespace {

// `file_` is only a path after `SetUp`; the first store or raw query to open it creates the file.
// Cleanup uses the `error_code` overload so that a failed removal does not throw out of
// `TearDown`.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "settings.db";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Files in the test directory whose name contains `fragment`.
  std::vector<fs::path> files_with(const std::string& fragment) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(fragment) != std::string::npos) out.push_back(e.path());
    return out;
  }

  static std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Runs SQL on the file through a connection of its own, independent of the store.
  static std::string raw_query(const fs::path& p, const char* sql) {
    // Only the first statement in `sql` runs, and only the first column of its first row is
    // returned. "<error>" stays in place unless the step succeeds, and a statement without rows
    // counts as success. The handle is closed even when opening failed, because SQLite may hand
    // one out in that case too.
    sqlite3* db = nullptr;
    std::string out = "<error>";
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          const unsigned char* t = sqlite3_column_text(s, 0);
          out = t ? reinterpret_cast<const char*>(t) : "";
        } else if (rc == SQLITE_DONE) {
          out = "";
        }
      }
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

bool same_float(float a, float b) {
  // NaN never equals itself and -0.0 equals 0.0 under `==`, so both need their own test for a
  // stored float to count as unchanged.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// What a key should read as through each getter, with the defaults 0 / 0.0 / "" and with
// non-zero defaults (so "gave the default" cannot be confused with "stored zero").
struct Expect {
  // At most one member is set, the one matching the stored type; with none set, the key must not
  // exist.
  std::optional<std::int32_t> i;
  std::optional<float> f;
  std::optional<std::string> s;
};

void expect_reads(const SettingsStore& store, const std::string& key, const Expect& e, const char* when) {
  SCOPED_TRACE(std::string(when) + ", key \"" + key + "\"");
  // A getter of another type must give its default and not convert. For the key "int then float",
  // `get_int` reads 0 and then -77, while both float reads give 3.0.
  EXPECT_EQ(store.has_key(key), e.i || e.f || e.s);
  EXPECT_EQ(store.get_int(key), e.i.value_or(0));
  EXPECT_EQ(store.get_int(key, -77), e.i.value_or(-77));
  EXPECT_TRUE(same_float(store.get_float(key), e.f.value_or(0.0f))) << store.get_float(key);
  EXPECT_TRUE(same_float(store.get_float(key, 2.5f), e.f.value_or(2.5f)));
  EXPECT_EQ(store.get_string(key), e.s.value_or(""));
  EXPECT_EQ(store.get_string(key, "dflt"), e.s.value_or("dflt"));
}

TEST_F(SettingsStoreTest, TypedValuesDefaultsAndReopen) {
  using Write = std::function<void(SettingsStore&)>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string key;
    Write write;  // null: the key is never written
    Expect expect;
  };
  // The explicit length keeps the bytes after the NUL; built from the bare literal, this key would
  // be just "a", which the last case expects to be absent.
  const std::string nul_key("a\0b", 3);
  const std::string nul_value("x\0y", 3);
  // Besides plain values, the cases cover the limits of each type and a key whose type changes.
  // The later write replaces both value and type, so the earlier type must no longer answer.
  std::vector<Case> cases = {
      {"never written", nullptr, {}},
      {"TotalScores", [](SettingsStore& s) { s.set_int("TotalScores", 1400); }, {1400, {}, {}}},
      {"Music", [](SettingsStore& s) { s.set_float("Music", 0.7f); }, {{}, 0.7f, {}}},
      {"name", [](SettingsStore& s) { s.set_string("name", "Player 1"); }, {{}, {}, "Player 1"}},
      {"zero int", [](SettingsStore& s) { s.set_int("zero int", 0); }, {0, {}, {}}},
      {"empty string", [](SettingsStore& s) { s.set_string("empty string", ""); }, {{}, {}, ""}},
      {"int min", [](SettingsStore& s) { s.set_int("int min", INT32_MIN); }, {INT32_MIN, {}, {}}},
      {"int max", [](SettingsStore& s) { s.set_int("int max", INT32_MAX); }, {INT32_MAX, {}, {}}},
      {"minus zero", [](SettingsStore& s) { s.set_float("minus zero", -0.0f); }, {{}, -0.0f, {}}},
      {"integral float", [](SettingsStore& s) { s.set_float("integral float", 250.0f); }, {{}, 250.0f, {}}},
      {"float max", [](SettingsStore& s) { s.set_float("float max", FLT_MAX); }, {{}, FLT_MAX, {}}},
      {"denormal", [](SettingsStore& s) { s.set_float("denormal", 1e-45f); }, {{}, 1e-45f, {}}},
      {"not exact in decimal", [](SettingsStore& s) { s.set_float("not exact in decimal", 0.1f * 3.0f); },
       {{}, 0.1f * 3.0f, {}}},
      {"inf", [inf](SettingsStore& s) { s.set_float("inf", -inf); }, {{}, -inf, {}}},
      {"nan", [nan](SettingsStore& s) { s.set_float("nan", nan); }, {{}, nan, {}}},
      {"int then float", [](SettingsStore& s) { s.set_int("int then float", 3); s.set_float("int then float", 3.0f); },
       {{}, 3.0f, {}}},
      {"float then string",
       [](SettingsStore& s) { s.set_float("float then string", 1.0f); s.set_string("float then string", "1"); },
       {{}, {}, "1"}},
      {"string then int", [](SettingsStore& s) { s.set_string("string then int", "3"); s.set_int("string then int", 3); },
       {3, {}, {}}},
      {"overwritten", [](SettingsStore& s) { s.set_int("overwritten", 1); s.set_int("overwritten", 2); }, {2, {}, {}}},
      // Keys are exact: case and spaces matter, and key text never reaches the SQL.
      {"Wheel Smoke", [](SettingsStore& s) { s.set_int("Wheel Smoke", 1); }, {1, {}, {}}},
      {"wheel smoke", nullptr, {}},
      {"WheelSmoke", nullptr, {}},
      {"Wheel Smoke ", nullptr, {}},
      {"x'); DROP TABLE settings; --",
       [](SettingsStore& s) { s.set_string("x'); DROP TABLE settings; --", "'; DELETE FROM settings; --"); },
       {{}, {}, "'; DELETE FROM settings; --"}},
      {"", [](SettingsStore& s) { s.set_int("", 5); }, {5, {}, {}}},
      {"Schlüssel \xe2\x9c\x93", [](SettingsStore& s) { s.set_string("Schlüssel \xe2\x9c\x93", "\xe2\x9c\x93"); },
       {{}, {}, "\xe2\x9c\x93"}},
      {nul_key, [&](SettingsStore& s) { s.set_string(nul_key, nul_value); }, {{}, {}, nul_value}},
      {"a", nullptr, {}},  // must not match the key "a\0b"
  };

  {
    // All writes happen before the first read, so keys that wrongly share an entry, such as two
    // differing only in case, disturb each other visibly. The inner scope closes this store before
    // the file is opened again.
    SettingsStore store = SettingsStore::open(file_);
    ASSERT_TRUE(store.is_persistent());
    for (const Case& c : cases)
      if (c.write) c.write(store);
    for (const Case& c : cases) expect_reads(store, c.key, c.expect, "same store");
  }
  SettingsStore reopened = SettingsStore::open(file_);
  for (const Case& c : cases) expect_reads(reopened, c.key, c.expect, "after reopen");

  // The run report lists every key once with its typed value, sorted.
  std::vector<engine::SettingsEntry> entries = reopened.entries();
  std::set<std::string> written;
  for (const Case& c : cases)
    if (c.write) written.insert(c.key);
  ASSERT_EQ(entries.size(), written.size());
  // Strictly rising keys prove the order and the absence of duplicates at once; with the equal
  // count above, no entry is missing or extra.
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
  auto value_of = [&](const std::string& key) -> std::optional<SettingsValue> {
    for (const auto& e : entries)
      if (e.key == key) return e.value;
    return std::nullopt;
  };
  // Comparing variants also compares the stored type, so a 1400 that came back as a float would
  // fail.
  EXPECT_EQ(value_of("TotalScores"), SettingsValue(std::int32_t(1400)));
  EXPECT_EQ(value_of("Music"), SettingsValue(0.7f));
  EXPECT_EQ(value_of("name"), SettingsValue(std::string("Player 1")));
}

TEST_F(SettingsStoreTest, DeleteOneAndDeleteAll) {
  {
    SettingsStore store = SettingsStore::open(file_);
    store.set_int("Car0", 3);
    store.set_float("Music", 0.7f);
    store.set_string("s", "v");
    store.set_int("FirstRun", 3);
    EXPECT_TRUE(store.delete_key("Music"));
    // Deleting a key that does not exist still counts as success; the result reports whether the
    // operation worked, not whether something was removed.
    EXPECT_TRUE(store.delete_key("not there"));
    EXPECT_FALSE(store.has_key("Music"));
    EXPECT_EQ(store.get_float("Music"), 0.0f);
    EXPECT_EQ(store.get_int("Car0"), 3);
  }
  {
    SettingsStore store = SettingsStore::open(file_);
    EXPECT_FALSE(store.has_key("Music"));
    EXPECT_EQ(store.get_int("Car0"), 3);
    EXPECT_EQ(store.get_string("s"), "v");

    // Capturing starts after the store is open, so the lines checked can come only from the wipe.
    engine::log::Capture capture;
    EXPECT_TRUE(store.delete_all());
    EXPECT_TRUE(capture.lines().empty()) << "delete_all leaves the log line to its caller";
    EXPECT_TRUE(store.entries().empty());
    EXPECT_EQ(store.get_int("FirstRun"), 0);
    // The store goes on working after being wiped.
    store.set_int("after", 1);
  }
  SettingsStore store = SettingsStore::open(file_);
  // The single remaining entry shows that both the wipe and the write after it reached the file.
  ASSERT_EQ(store.entries().size(), 1u);
  EXPECT_EQ(store.get_int("after"), 1);
  EXPECT_FALSE(store.has_key("Car0"));
}

TEST_F(SettingsStoreTest, CreatesDirectoriesAndPrivateFile) {
  fs::path nested = dir_ / "a" / "b" / "settings.db";
  SettingsStore store = SettingsStore::open(nested);
  ASSERT_TRUE(store.is_persistent());
  EXPECT_EQ(store.path(), nested);
  store.set_int("k", 1);
  struct stat st {};
  ASSERT_EQ(::stat(nested.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The -wal file holds recently written values too, so it needs the same owner-only mode. It has
  // to be examined while the store is open, because closing removes it.
  ASSERT_EQ(::stat((nested.string() + "-wal").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "a").c_str(), &st), 0);
  // Only the group and other bits matter for the directory; the owner's bits are left free.
  EXPECT_EQ(st.st_mode & 0077, 0u);
  EXPECT_EQ(raw_query(nested, "PRAGMA journal_mode"), "wal");
}

// Each case makes a file the store cannot use; opening moves it aside, logs the new path and
// gives a working empty store.
TEST_F(SettingsStoreTest, UnusableFileIsMovedAsideAndAFreshStoreOpens) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool has_wal = false;  // a -wal file lies beside the bad file and must go with it
  };
  // Each `make` must leave a file at the path it is given. The cases range from bytes that are no
  // database at all to valid databases whose contents the store must still refuse.
  std::vector<Case> cases = {
      {"garbage with the wal of an earlier store",
       [](const fs::path& p) {
         const std::string wal = p.string() + "-wal";
         {
           SettingsStore s = SettingsStore::open(p);
           s.set_int("old", 1);
           fs::copy_file(wal, wal + ".keep");  // the store deletes its WAL when it closes
         }
         // The garbage is written after the store has closed, and the saved WAL returns last,
         // which leaves a log beside a main file it no longer belongs to. Were it left in place,
         // it would sit next to the fresh database created under the same name.
         write_file(p, std::string(8192, '\x01'));
         fs::rename(wal + ".keep", wal);
       },
       true},
      {"garbage", [](const fs::path& p) { write_file(p, std::string(5000, '\x5a') + "not a database"); }},
      {"short garbage", [](const fs::path& p) { write_file(p, "hello"); }},
      {"foreign database",
       [](const fs::path& p) { raw_query(p, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
      {"our table plus a trigger",
       [](const fs::path& p) {
         { SettingsStore s = SettingsStore::open(p); s.set_int("k", 1); }
         // The table itself is as the store made it, but this trigger would empty it on every
         // insert, so checking the table alone is not enough to accept a file.
         raw_query(p, "CREATE TRIGGER t AFTER INSERT ON settings BEGIN DELETE FROM settings; END");
       }},
      {"future schema version",
       [](const fs::path& p) {
         { SettingsStore s = SettingsStore::open(p); s.set_int("k", 1); }
         // Table and rows are untouched and only the version number differs, so the version by
         // itself must cause the refusal.
         raw_query(p, "PRAGMA user_version = 2");
       }},
      {"damaged page",
       [](const fs::path& p) {
         {
           SettingsStore s = SettingsStore::open(p);
           // About 40 bytes of value in each of 2000 rows makes the file much longer than the four
           // pages the size check below asks for.
           for (int i = 0; i < 2000; ++i) s.set_string("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = read_file(p);
         ASSERT_GT(bytes.size(), 4 * 4096u);
         // Overwrites bytes 8200 to 12287, the third 4096-byte block except its first 8 bytes. The
         // file header stays intact, so the file still looks like a database and the damage shows
         // only when its pages are examined.
         for (size_t i = 2 * 4096 + 8; i < 3 * 4096; ++i) bytes[i] = char(i * 7);
         write_file(p, bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir_ / c.name / "settings.db";
    fs::create_directories(file.parent_path());
    c.make(file);
    ASSERT_TRUE(fs::exists(file));
    // Read before the store touches the file, so that the copy moved aside can be compared byte
    // for byte.
    std::string original = read_file(file);

    engine::log::Capture capture;
    {
      SettingsStore store = SettingsStore::open(file);
      ASSERT_TRUE(store.is_persistent());
      EXPECT_TRUE(store.entries().empty());
      EXPECT_TRUE(store.set_int("fresh", 7));
    }
    // Collects names that begin with the moved-aside prefix, leaving out a moved WAL, which is
    // checked separately. Exactly one match means that opening moved the file once and did not
    // retry under further names.
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind("settings.db.corrupt-", 0) == 0 &&
          e.path().filename().string().find("-wal") == std::string::npos)
        aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_file(aside[0]) == original) << "the bad file is kept as it was";
    // The WAL must keep the new name of its database plus "-wal", because that is where SQLite
    // looks for it when somebody opens the moved file.
    EXPECT_EQ(fs::exists(aside[0].string() + "-wal"), c.has_wal);
    EXPECT_TRUE(capture.contains(aside[0].string())) << "the log names where the file went";
    ASSERT_FALSE(capture.lines().empty());
    EXPECT_EQ(capture.lines().front().level, engine::LogLevel::Warning);

    capture.clear();
    // The second open proves that the replacement was written to disk under the old name, and that
    // it passes the same checks that rejected the bad file.
    SettingsStore again = SettingsStore::open(file);
    EXPECT_EQ(again.get_int("fresh"), 7);
    EXPECT_TRUE(capture.lines().empty()) << "the fresh store is accepted without complaint";
  }
}

TEST_F(SettingsStoreTest, WithoutAUsableLocationValuesLiveInMemory) {
  // A regular file stands where a directory is needed, so the parent path can neither be created
  // nor used, whatever rights the user has.
  write_file(dir_ / "plain", "x");
  engine::log::Capture capture;
  SettingsStore store = SettingsStore::open(dir_ / "plain" / "settings.db");
  EXPECT_FALSE(store.is_persistent());
  EXPECT_TRUE(capture.contains("in memory"));
  EXPECT_FALSE(store.set_int("k", 4)) << "the write did not reach a file";
  EXPECT_EQ(store.get_int("k"), 4) << "but the running game still sees it";
  // The obstacle must survive: the fallback to memory may not delete or replace what is in its
  // way.
  EXPECT_EQ(read_file(dir_ / "plain"), "x");

  SettingsStore memory = SettingsStore::in_memory();
  // A store asked to live in memory reports success for its writes, whereas the fallback above
  // reports false because the caller had asked for a file.
  EXPECT_TRUE(memory.set_float("f", 1.5f));
  EXPECT_EQ(memory.get_float("f"), 1.5f);
  EXPECT_TRUE(memory.delete_all());
  EXPECT_FALSE(memory.has_key("f"));
}

TEST_F(SettingsStoreTest, DefaultPathFollowsTheEnvironment) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  // The environment belongs to the whole process, so the values are restored at the end. They are
  // copied into strings because a later `setenv` may invalidate the pointers from `getenv`; a
  // variable that was unset is kept as `nullopt` and unset again.
  std::vector<Saved> saved;
  for (const char* n : {"OFFROAD_SETTINGS", "XDG_CONFIG_HOME", "HOME"}) {
    const char* v = std::getenv(n);
    saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
  }
  auto set = [](const char* n, const char* v) {
    if (v)
      ::setenv(n, v, 1);
    else
      ::unsetenv(n);
  };
  struct Case {
    const char* offroad;
    const char* xdg;
    const char* home;
    const char* expect;
  };
  // The rows go down the order of precedence. OFFROAD_SETTINGS names the file itself, while the
  // other two name a directory to which the rest of the path is added. A relative XDG_CONFIG_HOME
  // is passed over, so "relative/cfg" with HOME "/home/u" ends at
  // "/home/u/.config/offroad/settings.db".
  const Case cases[] = {
      {"/x/my.db", "/cfg", "/home/u", "/x/my.db"},
      {"", "/cfg", "/home/u", "/cfg/offroad/settings.db"},
      {nullptr, "/cfg", "/home/u", "/cfg/offroad/settings.db"},
      {nullptr, "relative/cfg", "/home/u", "/home/u/.config/offroad/settings.db"},
      {nullptr, "", "/home/u", "/home/u/.config/offroad/settings.db"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/offroad/settings.db"},
  };
  for (const Case& c : cases) {
    set("OFFROAD_SETTINGS", c.offroad);
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(SettingsStore::default_path(), fs::path(c.expect));
  }
  for (const Saved& s : saved) set(s.name, s.value ? s.value->c_str() : nullptr);
}

// Writes "k<i>" = i (and "last" = i) from `first` on, reporting each acknowledged i on `fd`, until
// killed. Runs in a forked child; never returns.
[[noreturn]] void write_forever(const fs::path& file, std::int32_t first, int fd) {
  engine::log::set_stderr(false);
  SettingsStore store = SettingsStore::open(file);
  // Separate exit codes let the parent's failure message tell which step stopped the child.
  // `_exit` skips the exit handlers and buffered output inherited from the test process.
  if (!store.is_persistent()) ::_exit(2);
  for (std::int32_t i = first;; ++i) {
    // Both writes must have succeeded before `i` is reported, so each number the parent reads
    // stands for two writes that have to survive the kill.
    if (!store.set_int("k" + std::to_string(i), i) || !store.set_int("last", i)) ::_exit(3);
    // A pipe write this small is atomic, so the kill cannot leave half a number for the parent to
    // read.
    if (::write(fd, &i, sizeof i) != sizeof i) ::_exit(4);
  }
}

TEST_F(SettingsStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
  // The fixed seed repeats the same targets and delays on each run; the exact point of the kill
  // still depends on scheduling.
  std::mt19937 rng(12345);
  std::vector<std::int32_t> acknowledged;
  std::int32_t next = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The child sends on `fds[1]` and the parent reads from `fds[0]`. The parent has to close its
    // own copy of the write end, or the read loop after the kill would never see the end of the
    // pipe and would hang.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      write_forever(file_, next, fds[1]);
    }
    ::close(fds[1]);
    // Enough writes per round to pass several WAL checkpoints, then a kill at an arbitrary
    // point of the next write.
    const int target = std::uniform_int_distribution<int>(500, 3000)(rng);
    std::int32_t v = 0;
    int got = 0;
    // If the child exits early, the read returns 0 and the loop ends, leaving the status check
    // below to report why.
    while (got < target && ::read(fds[0], &v, sizeof v) == sizeof v) {
      acknowledged.push_back(v);
      ++got;
    }
    ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that ended through one of its own exit codes was not killed by a signal, so a failed
    // open or write cannot pass for a successful round.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    // Acknowledgements still in the pipe were acknowledged before the kill, too.
    while (::read(fds[0], &v, sizeof v) == sizeof v) acknowledged.push_back(v);
    ::close(fds[0]);
    ASSERT_FALSE(acknowledged.empty());
    // With 1200 as the last number read, the child may already have stored 1201 without reporting
    // it. Starting the next round at 1202 leaves that key alone, and the final check looks only at
    // reported numbers.
    next = acknowledged.back() + 2;  // the next write after the last ack may or may not be there
  }

  EXPECT_EQ(raw_query(file_, "PRAGMA integrity_check"), "ok");
  engine::log::Capture capture;
  SettingsStore store = SettingsStore::open(file_);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_TRUE(files_with("corrupt").empty());
  // Losses are counted and reported once, since thousands of keys could otherwise each print a
  // failure.
  size_t missing = 0;
  for (std::int32_t i : acknowledged)
    if (store.get_int("k" + std::to_string(i), -1) != i) ++missing;
  EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged writes";
  // The bound is not an equality because the kill may have come after a newer "last" was stored
  // but before it was reported.
  EXPECT_GE(store.get_int("last"), acknowledged.back());
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFile) {
  {
    // Both stores load the empty file before either writes, so a value from `a` can reach `b` only
    // through `refresh`.
    SettingsStore a = SettingsStore::open(file_);
    SettingsStore b = SettingsStore::open(file_);
    a.set_int("from a", 1);
    b.set_int("from b", 2);
    EXPECT_FALSE(b.has_key("from a")) << "reads come from the store's own mirror";
    EXPECT_TRUE(b.refresh());
    EXPECT_EQ(b.get_int("from a"), 1);
    EXPECT_EQ(b.get_int("from b"), 2);
    EXPECT_FALSE(b.refresh()) << "nothing new since the last load";

    // Last write wins, and a delete_all by one is seen by the other after refresh.
    b.set_float("shared", 2.0f);
    // `a` writes second, so the file holds 1.0, and `refresh` must replace the 2.0 that `b` still
    // has in memory even though `b` wrote that itself.
    a.set_float("shared", 1.0f);
    EXPECT_TRUE(b.refresh());
    EXPECT_EQ(b.get_float("shared"), 1.0f);
    b.delete_all();
    EXPECT_TRUE(a.refresh());
    EXPECT_TRUE(a.entries().empty());
  }

  // Two processes writing at once: every write succeeds (waiting out the other's lock), and all
  // of them are in the file. (Forked while this process holds no connection: SQLite's per-process
  // lock bookkeeping must not be inherited by a child.)
  constexpr int kWrites = 400;
  std::vector<pid_t> children;
  // The parent starts both children without waiting in between, so that their writes overlap. Each
  // has its own key prefix for the later count, and both also fight over "shared".
  for (int id = 0; id < 2; ++id) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::log::set_stderr(false);
      SettingsStore s = SettingsStore::open(file_);
      bool ok = s.is_persistent();
      for (int i = 0; i < kWrites; ++i) {
        // `&& ok` comes after the call so that the write still runs when an earlier one has
        // failed; the other way round, the first failure would skip all later writes.
        ok = s.set_int("p" + std::to_string(id) + "_" + std::to_string(i), i) && ok;
        ok = s.set_int("shared", id) && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed, status " << status;
  }
  SettingsStore store = SettingsStore::open(file_);
  for (int id = 0; id < 2; ++id)
    for (int i = 0; i < kWrites; ++i)
      ASSERT_EQ(store.get_int("p" + std::to_string(id) + "_" + std::to_string(i), -1), i);
  // The order in which the two children finish is not fixed, so either id is a correct last value;
  // -1 would mean that the key was lost.
  EXPECT_TRUE(store.get_int("shared", -1) == 0 || store.get_int("shared", -1) == 1);
  EXPECT_EQ(raw_query(file_, "PRAGMA integrity_check"), "ok");
}

TEST_F(SettingsStoreTest, CurrentStoreIsInstalledAndReplaced) {
  // Takes out whatever store is installed and keeps it, so that the test starts with none and can
  // put it back at the end.
  std::unique_ptr<SettingsStore> before = SettingsStore::set_current(nullptr);
  {
    engine::log::Capture capture;
    // The fallback has to persist between calls to `current`; if each call made a new store, the
    // value set here would be gone on the next line.
    SettingsStore::current().set_int("k", 1);  // falls back to memory, with a warning
    EXPECT_EQ(SettingsStore::current().get_int("k"), 1);
    EXPECT_FALSE(SettingsStore::current().is_persistent());
  }
  auto mine = std::make_unique<SettingsStore>(SettingsStore::open(file_));
  // Ownership moves into `set_current` on the next line, so the address is kept here to recognise
  // the store later.
  SettingsStore* raw = mine.get();
  std::unique_ptr<SettingsStore> fallback = SettingsStore::set_current(std::move(mine));
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(&SettingsStore::current(), raw);
  // The value set in the fallback is not carried over: installing a store replaces the old one and
  // merges nothing.
  EXPECT_EQ(SettingsStore::current().get_int("k"), 0);
  // Restores the earlier store and gets this test's store back as a temporary, which is destroyed
  // at the end of the statement. The file is therefore closed before `TearDown` removes the
  // directory.
  EXPECT_EQ(SettingsStore::set_current(std::move(before)).get(), raw);
}

TEST_F(SettingsStoreTest, MovedFromStoreIgnoresCalls) {
  SettingsStore a = SettingsStore::open(file_);
  a.set_int("k", 1);
  // `b` takes over the values and the file. `a` must stay callable, with getters returning the
  // given default and setters reporting failure.
  SettingsStore b = std::move(a);
  EXPECT_EQ(b.get_int("k"), 1);
  engine::log::Capture capture;
  EXPECT_EQ(a.get_int("k", 9), 9);  // NOLINT(bugprone-use-after-move): the guard is under test
  EXPECT_FALSE(a.set_int("k", 2));
  EXPECT_TRUE(a.entries().empty());
  // Confirms that the refused write of 2 through `a` did not reach the store that now owns the
  // data.
  EXPECT_EQ(b.get_int("k"), 1);
}

}  // namespace
