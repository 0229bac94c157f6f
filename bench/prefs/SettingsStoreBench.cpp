// Settings store throughput: a slider writing one float key every frame, and per-frame reads.
// Machines here are noisy, so each result is also given as a ratio against a baseline measured in
// the same run: an assignment into an in-memory map of the same shape as the store's mirror.
//
// Also measured, for reference: the same write through a bare SQLite connection with
// synchronous=FULL (an fsync per commit), the durability level the store deliberately does not
// use; the ratio shows what it would cost a slider.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// A fresh directory for one benchmark's store, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "settings-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path file() const { return path_ / "settings.db"; }
  bool ok() const { return !path_.empty(); }

 private:
  fs::path path_;
};

// About as many keys as the game keeps, so lookups search a realistic mirror.
void seed(SettingsStore& store) {
  for (int i = 0; i < 40; ++i) store.set_int("Car" + std::to_string(i) + "Neon", i);
  store.set_float("Music", 0.7f);
  store.set_float("accelSensibility", 100.0f);
}

void BM_MapWriteBaseline(benchmark::State& state) {
  std::map<std::string, float, std::less<>> map;
  for (int i = 0; i < 40; ++i) map.emplace("Car" + std::to_string(i) + "Neon", float(i));
  map.emplace("Music", 0.7f);
  float v = 0.0f;
  for (auto _ : state) {
    auto it = map.find(std::string_view("Music"));
    it->second = v;
    benchmark::DoNotOptimize(it->second);
    v += 0.001f;
  }
  state.counters["writes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SetFloat(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok()) return state.SkipWithError("no temp dir");
  SettingsStore store = SettingsStore::open(dir.file());
  if (!store.is_persistent()) return state.SkipWithError("store did not open");
  seed(store);
  float v = 0.0f;
  bool ok = true;
  for (auto _ : state) {
    ok = store.set_float("Music", v) && ok;
    v += 0.001f;
  }
  if (!ok) state.SkipWithError("a write failed");
  state.counters["writes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GetFloat(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok()) return state.SkipWithError("no temp dir");
  SettingsStore store = SettingsStore::open(dir.file());
  seed(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.get_float("Music"));
  state.counters["reads_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GetIntMissing(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok()) return state.SkipWithError("no temp dir");
  SettingsStore store = SettingsStore::open(dir.file());
  seed(store);
  for (auto _ : state) benchmark::DoNotOptimize(store.get_int("Reflection"));
  state.counters["reads_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReferenceFullSyncWrite(benchmark::State& state) {
  TempDir dir;
  if (!dir.ok()) return state.SkipWithError("no temp dir");
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  const char* setup =
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;";
  if (sqlite3_open(dir.file().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db,
                         "INSERT INTO settings (key, type, value) VALUES ('Music', 1, ?1)"
                         " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                         -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return state.SkipWithError("sqlite set-up failed");
  }
  double v = 0.0;
  for (auto _ : state) {
    sqlite3_bind_double(stmt, 1, v);
    if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("write failed");
    sqlite3_reset(stmt);
    v += 0.001;
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  state.counters["writes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Wall-clock time throughout: a write's cost includes waiting on the file system.
BENCHMARK(BM_MapWriteBaseline)->UseRealTime();
BENCHMARK(BM_SetFloat)->UseRealTime();
BENCHMARK(BM_GetFloat)->UseRealTime();
BENCHMARK(BM_GetIntMissing)->UseRealTime();
BENCHMARK(BM_ReferenceFullSyncWrite)->UseRealTime();

// Prints the usual table, then each benchmark's time per operation against the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        times_.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime());
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double baseline = 0.0;
    for (const auto& [name, t] : times_)
      if (name.find("BM_MapWriteBaseline") == 0) baseline = t;
    if (baseline <= 0.0) return;
    std::printf("\nRatios against BM_MapWriteBaseline (time per operation, same run):\n");
    for (const auto& [name, t] : times_) std::printf("  %-32s %10.1fx\n", name.c_str(), t / baseline);
    // A frame at 60 Hz lasts 16.7 ms; a slider write should take a small share of it.
    for (const auto& [name, t] : times_)
      if (name.find("BM_SetFloat") == 0)
        std::printf("One slider write per 60 Hz frame takes %.3f%% of the frame.\n",
                    100.0 * t * 1e-9 / (1.0 / 60.0));  // t is in ns (the default time unit)
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  engine::log::set_stderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
