#pragma once
// The persistent settings store: 32-bit integers, 32-bit floats and strings under exact string
// keys, kept in one SQLite file and mirrored in memory.
//
// Contents
//   Values        SettingsValue, SettingsEntry
//   Opening       open, in_memory, default_path
//   Reads         get_int, get_float, get_string, has_key, entries
//   Writes        set_int, set_float, set_string, delete_key, delete_all
//   Other stores  refresh
//   Current store current, set_current
//
// Durability. Every write is its own SQLite transaction, committed before the call returns, in
// WAL mode with synchronous=NORMAL: a write that returned survives the process being killed at
// any moment, and the file is never left corrupt. (A power cut or kernel crash may roll back the
// writes since the last checkpoint, but still leaves a consistent file.)
//
// Reads never touch the file: they are served from the mirror, which is loaded at open and kept
// up to date by this store's own writes. The game reads some keys every frame and a slider writes
// every frame, so both stay cheap (see bench/prefs).
//
// Several stores on one file (other processes, or other instances in this one) stay consistent:
// every write is atomic, the last write to a key wins, and a store that meets another's lock
// waits up to busy_timeout_ms before giving up on that write. A store sees what the others
// committed when it is opened and after refresh(); between those its reads show the file as it
// was plus its own writes.
//
// A file that cannot be used (unreadable, not a database, another schema, failing the integrity
// check) is renamed to "<name>.corrupt-<unix time>" beside it (with its "-wal" file, if any), the
// new path is logged as a warning, and an empty store opens in its place. When no file can be
// used at all (the directory cannot be written, say), the store logs an error and runs in memory
// only, so the game goes on with its defaults.
//
// Failures of single writes are logged (once per store and kind of failure) and the mirror keeps
// the new value, so the running game behaves as if the write had succeeded.
//
// Not thread-safe: one thread at a time (the engine calls it from the main loop).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One stored value; the alternative is the key's type.
using SettingsValue = std::variant<std::int32_t, float, std::string>;

struct SettingsEntry {
  std::string key;
  SettingsValue value;
};

class SettingsStore {
 public:
  // How long a write waits for another connection's lock before it is given up, in ms.
  static constexpr int busy_timeout_ms = 2000;

  // Opens (creating as needed, with its directories) the store at `path`. The file is created
  // with mode 0600. Never fails: see the notes above for unusable files.
  static SettingsStore open(const std::filesystem::path& path);

  // A store that keeps its values in memory only (for tests and as the last fallback).
  static SettingsStore in_memory();

  // $OFFROAD_SETTINGS if set and not empty; else $XDG_CONFIG_HOME/offroad/settings.db when that
  // variable holds an absolute path; else ~/.config/offroad/settings.db.
  static std::filesystem::path default_path();

  SettingsStore(SettingsStore&&) noexcept;
  SettingsStore& operator=(SettingsStore&&) noexcept;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  ~SettingsStore();

  // The value under `key`, or `def` when the key is missing or holds another type.
  std::int32_t get_int(std::string_view key, std::int32_t def = 0) const;
  float get_float(std::string_view key, float def = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view def = "") const;
  bool has_key(std::string_view key) const;

  // Every key with its typed value, sorted by key (bytewise).
  std::vector<SettingsEntry> entries() const;

  // Stores `value` under `key`, replacing whatever type the key had. Returns false when the
  // write could not be made durable (it is logged; the mirror keeps the value anyway). A NaN
  // float reads back as a quiet NaN after reopening; its payload and sign are not kept.
  bool set_int(std::string_view key, std::int32_t value);
  bool set_float(std::string_view key, float value);
  bool set_string(std::string_view key, std::string_view value);

  // Removes one key; a missing key is not an error.
  bool delete_key(std::string_view key);
  // Removes every key. Logs nothing: the caller names its own reason in the log.
  bool delete_all();

  // Reloads the mirror from the file when another connection has committed since the last load
  // or refresh. Returns true when it reloaded.
  bool refresh();

  // The file behind the store (for a store that fell back to memory, the file it could not use);
  // empty for in_memory().
  const std::filesystem::path& path() const;
  // False when values live in memory only (in_memory(), or no usable file).
  bool is_persistent() const;

  // The process-wide store used by the game's components. Before set_current, this is a
  // memory-only store (and a warning says so, once).
  static SettingsStore& current();
  // Installs `store` as the current one and returns the previous one (null if none was set).
  static std::unique_ptr<SettingsStore> set_current(std::unique_ptr<SettingsStore> store);

 private:
  struct Impl;
  explicit SettingsStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
