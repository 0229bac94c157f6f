#include "engine/prefs/SettingsStore.h"

// Contents
//   File schema
//   Impl: statements, mirror, one-time failure logging
//   Opening: directories, file creation, checks, moving an unusable file aside
//   Public API

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {

// ---- File schema ------------------------------------------------------------------------------
// One table, keyed by the exact key text. `type` says which alternative the row holds; `value`
// is declared without a type so SQLite keeps each value in the storage class it was bound with
// (INTEGER for ints, REAL for floats, TEXT for strings) and never converts between them. A float
// is stored as REAL, exact for every float32 value; SQLite turns a bound NaN into NULL, so a
// float row may hold NULL and reads back as NaN. WITHOUT ROWID: the key is the only index, so a
// write touches one b-tree.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;
// Marks the file as ours ("OFRS"), so another program's database is never taken for an empty
// settings store.
constexpr int kApplicationId = 0x4F465253;
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
    " value"
    ") WITHOUT ROWID";

using Mirror = std::map<std::string, SettingsValue, std::less<>>;

std::string quoted(const std::filesystem::path& p) {
  std::string out;
  out.reserve(p.native().size() + 2);
  out.append(1, '"').append(p.native()).append(1, '"');
  return out;
}

// Why a file could not be opened as a store. `unusable` means the file itself is bad (move it
// aside and start afresh); otherwise the failure lies elsewhere (locks, permissions of the
// directory) and the file must be left alone.
struct OpenFailure {
  bool unusable = false;
  std::string reason;
};

}  // namespace

// ---- Impl -------------------------------------------------------------------------------------

struct SettingsStore::Impl {
  std::filesystem::path path;  // empty for a memory-only store
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* remove_all = nullptr;
  sqlite3_stmt* select_all = nullptr;
  sqlite3_stmt* data_version = nullptr;
  std::int64_t loaded_version = -1;  // PRAGMA data_version when the mirror was last loaded
  Mirror mirror;
  std::set<std::string> logged;  // kinds of write failure already logged by this store

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() { close(); }

  void close() {
    for (sqlite3_stmt** s : {&upsert, &remove, &remove_all, &select_all, &data_version}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string error_text() const { return db ? sqlite3_errmsg(db) : "no database"; }

  // Logs a failed write once per store and kind of failure: a slider that writes every frame to
  // a full disk must not flood the log.
  void log_write_failure(const char* what, int rc) {
    std::string kind = std::string(what) + "/" + std::to_string(rc);
    if (!logged.insert(kind).second) return;
    log::warning("SettingsStore: " + std::string(what) + " failed on " + quoted(path) + ": " +
                 error_text() + " (the value is kept for this run only; further failures of this kind are not logged)");
  }

  // Runs a prepared write statement to completion and resets it, so it never holds a lock.
  bool run(sqlite3_stmt* stmt, const char* what) {
    if (!db || !stmt) return false;
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE) return true;
    log_write_failure(what, rc);
    return false;
  }

  bool write(std::string_view key, int type, const SettingsValue& value) {
    auto it = mirror.find(key);
    if (it != mirror.end())
      it->second = value;
    else
      mirror.emplace(std::string(key), value);
    // A memory-only store has no file to reach; a store whose file failed to open does.
    if (!db) return path.empty();
    sqlite3_bind_text(upsert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert, 2, type);
    switch (type) {
      case kTypeInt: sqlite3_bind_int(upsert, 3, std::get<std::int32_t>(value)); break;
      case kTypeFloat: sqlite3_bind_double(upsert, 3, double(std::get<float>(value))); break;
      default: {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 3, s.data(), int(s.size()), SQLITE_TRANSIENT);
      }
    }
    return run(upsert, "write");
  }

  std::optional<std::int64_t> read_data_version() {
    if (!data_version) return std::nullopt;
    std::optional<std::int64_t> v;
    if (sqlite3_step(data_version) == SQLITE_ROW) v = sqlite3_column_int64(data_version, 0);
    sqlite3_reset(data_version);
    return v;
  }

  // Reads every row into a new mirror. Rows whose value does not match their type are skipped
  // with a warning naming the key; they cannot come from this code, only from outside edits.
  bool load() {
    Mirror fresh;
    int rc;
    while ((rc = sqlite3_step(select_all)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select_all, 0));
      std::string key(k ? k : "", size_t(sqlite3_column_bytes(select_all, 0)));
      int type = sqlite3_column_int(select_all, 1);
      int storage = sqlite3_column_type(select_all, 2);
      if (type == kTypeInt && storage == SQLITE_INTEGER) {
        std::int64_t v = sqlite3_column_int64(select_all, 2);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
          fresh.emplace(std::move(key), std::int32_t(v));
          continue;
        }
      } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_NULL)) {
        float v = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                         : float(sqlite3_column_double(select_all, 2));
        fresh.emplace(std::move(key), v);
        continue;
      } else if (type == kTypeString && storage == SQLITE_TEXT) {
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(select_all, 2));
        fresh.emplace(std::move(key), std::string(s ? s : "", size_t(sqlite3_column_bytes(select_all, 2))));
        continue;
      }
      log::warning("SettingsStore: " + quoted(path) + ": key \"" + key + "\": value does not match its type " +
                   std::to_string(type) + "; ignored");
    }
    sqlite3_reset(select_all);
    if (rc != SQLITE_DONE) {
      log::warning("SettingsStore: reading " + quoted(path) + " failed: " + error_text());
      return false;
    }
    mirror = std::move(fresh);
    return true;
  }

  // ---- Opening --------------------------------------------------------------------------------

  // Runs a statement that returns at most one row and hands back its first column as text.
  int query_text(const char* sql, std::string* out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (out) *out = t ? t : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        if (out) out->clear();
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(s);
    return rc;
  }

  // Classifies an SQLite failure during open: a damaged file is unusable, anything else (a lock
  // held too long, out of memory, I/O on the directory) is not the file's fault.
  OpenFailure failure(int rc, const std::string& during) const {
    int primary = rc & 0xff;
    OpenFailure f;
    f.unusable = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    f.reason = during + ": " + (db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc)));
    return f;
  }

  // Checks that the file holds exactly our schema, creating it in an empty file.
  std::optional<OpenFailure> check_schema() {
    std::string app_id, version, objects, tables;
    int rc;
    if ((rc = query_text("PRAGMA application_id", &app_id)) != SQLITE_OK ||
        (rc = query_text("PRAGMA user_version", &version)) != SQLITE_OK ||
        (rc = query_text("SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK)
      return failure(rc, "reading the schema");
    if (objects == "0" && app_id == "0" && version == "0") {
      // Empty file: create the schema. BEGIN IMMEDIATE takes the write lock first, so two
      // processes creating the same new store one after the other both end with one table.
      std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSql + "; PRAGMA application_id = " +
                        std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                        std::to_string(kSchemaVersion) + "; COMMIT;";
      rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) {
        OpenFailure f = failure(rc, "creating the schema");
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return f;
      }
      if ((rc = query_text("PRAGMA application_id", &app_id)) != SQLITE_OK ||
          (rc = query_text("PRAGMA user_version", &version)) != SQLITE_OK ||
          (rc = query_text("SELECT count(*) FROM sqlite_schema", &objects)) != SQLITE_OK)
        return failure(rc, "reading the schema");
    }
    if (app_id != std::to_string(kApplicationId))
      return OpenFailure{true, "not a settings store (application id " + app_id + ")"};
    if (version != std::to_string(kSchemaVersion))
      return OpenFailure{true, "schema version " + version + " is not " + std::to_string(kSchemaVersion)};
    // Exactly one object, our table with our columns: no other tables, views or triggers.
    std::string columns;
    rc = query_text(
        "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('settings') ORDER BY cid)",
        &columns);
    if (rc != SQLITE_OK) return failure(rc, "reading the schema");
    std::string pk;
    rc = query_text("SELECT name FROM pragma_table_info('settings') WHERE pk = 1", &pk);
    if (rc != SQLITE_OK) return failure(rc, "reading the schema");
    if (objects != "1" || columns != "key,type,value" || pk != "key")
      return OpenFailure{true, "unexpected schema (" + objects + " objects; columns \"" + columns + "\")"};
    return std::nullopt;
  }

  // Creates the file's missing parent directories (mode 0700: a user's configuration).
  static std::optional<OpenFailure> make_parents(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return std::nullopt;
    if (auto f = make_parents(dir)) return f;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return OpenFailure{false, "cannot create directory " + quoted(dir) + ": " + std::strerror(errno)};
    return std::nullopt;
  }

  // Opens `file`, checks it and loads the mirror. On failure the connection is closed.
  std::optional<OpenFailure> try_open(const std::filesystem::path& file) {
    path = file;
    if (auto f = make_parents(file)) return f;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return OpenFailure{false, "not a regular file"};
      if (::access(file.c_str(), R_OK | W_OK) != 0)
        return OpenFailure{true, std::string("cannot be read and written: ") + std::strerror(errno)};
    } else {
      // Created here rather than by SQLite, which would use 0644; SQLite gives the -wal and
      // -shm files the mode of the database file.
      int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST)
        return OpenFailure{false, std::string("cannot create the file: ") + std::strerror(errno)};
      if (fd >= 0) ::close(fd);
    }

    // No SQLITE_OPEN_CREATE: the file exists now, and creating it again here would drop the mode.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](OpenFailure f) {
      close();
      return f;
    };
    if (rc != SQLITE_OK) return fail(failure(rc, "opening"));
    sqlite3_extended_result_codes(db, 1);
    // Until the file is accepted, closing must not checkpoint a -wal file into it: a file that
    // gets moved aside is kept exactly as it was found, with its -wal beside it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, busy_timeout_ms);
    // The file may come from anywhere (--settings): no SQL functions run from its schema.
    sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);

    // The first read of the file: "file is not a database" shows up here.
    std::string integrity;
    rc = query_text("PRAGMA integrity_check(1)", &integrity);
    if (rc != SQLITE_OK) return fail(failure(rc, "integrity check"));
    if (integrity != "ok") return fail(OpenFailure{true, "integrity check failed: " + integrity});

    if (auto f = check_schema()) return fail(*f);

    // Durability. A commit returns once its WAL frames are written to the operating system, so a
    // write that returned survives the process being killed at any moment under any synchronous
    // level; the level only decides what a power cut or kernel crash can take. FULL would fsync
    // the WAL at every commit: about ten times the cost of a write on this machine (bench/prefs
    // measures it) and milliseconds on slow phone flash, too much for a slider that writes every
    // frame. NORMAL in WAL mode syncs at checkpoints only, and still never leaves the file
    // corrupt: after a power cut the newest commits may be missing, nothing else.
    std::string mode;
    rc = query_text("PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_OK) return fail(failure(rc, "switching to WAL"));
    if (mode != "wal") {
      // The journal mode cannot change while another connection holds the file in rollback
      // mode; the rollback journal with synchronous=NORMAL is just as safe against a kill.
      log::warning("SettingsStore: " + quoted(file) + " stays in journal mode \"" + mode + "\"");
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(failure(rc, "setting synchronous"));
    // Accepted: the last connection to close folds the WAL back into the file, as usual.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {
        {&upsert,
         "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3)"
         " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&remove, "DELETE FROM settings WHERE key = ?1"},
        {&remove_all, "DELETE FROM settings"},
        {&select_all, "SELECT key, type, value FROM settings"},
        {&data_version, "PRAGMA data_version"},
    };
    for (auto& s : statements) {
      rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
      if (rc != SQLITE_OK) return fail(failure(rc, "preparing statements"));
    }
    // The version first: a commit by another connection between the two reads then only causes
    // one needless reload at the next refresh, never a missed one.
    loaded_version = read_data_version().value_or(-1);
    if (!load()) return fail(OpenFailure{false, "reading the values: " + error_text()});
    return std::nullopt;
  }

  // Renames `file` (and its -wal file, which belongs to it: left behind, it would be replayed into
  // the fresh store) aside and removes its -shm index.
  // Returns the new name, or an empty path when the rename failed (then `error` says why).
  static std::filesystem::path move_aside(const std::filesystem::path& file, std::string& error) {
    std::string base = file.string() + ".corrupt-" + std::to_string(std::time(nullptr));
    std::string target = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec) && n < 1000; ++n) target = base + "." + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0) {
      error = std::strerror(errno);
      return {};
    }
    // An empty -wal holds nothing of the old file (opening it for the checks may have made one).
    std::string wal = file.string() + "-wal";
    struct stat st {};
    if (::stat(wal.c_str(), &st) == 0) {
      if (st.st_size > 0)
        ::rename(wal.c_str(), (target + "-wal").c_str());
      else
        ::unlink(wal.c_str());
    }
    ::unlink((file.string() + "-shm").c_str());
    return target;
  }
};

// ---- Public API -------------------------------------------------------------------------------

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

SettingsStore SettingsStore::open(const std::filesystem::path& path) {
  auto impl = std::make_unique<Impl>();
  std::error_code ec;
  // Absolute, so a name such as "file:..." is never read as an SQLite URI.
  std::filesystem::path file = std::filesystem::absolute(path, ec);
  if (ec || path.empty()) {
    log::error("SettingsStore: cannot use the path " + quoted(path) + "; values are kept in memory only");
    impl->path = path.empty() ? std::filesystem::path("(empty)") : path;
    return SettingsStore(std::move(impl));
  }
  std::optional<OpenFailure> f = impl->try_open(file);
  if (f && f->unusable) {
    std::string error;
    std::filesystem::path aside = Impl::move_aside(file, error);
    if (aside.empty()) {
      log::error("SettingsStore: " + quoted(file) + ": " + f->reason + "; it could not be moved aside (" + error +
                 "); values are kept in memory only");
      return SettingsStore(std::move(impl));
    }
    log::warning("SettingsStore: " + quoted(file) + ": " + f->reason + "; moved it aside to " + quoted(aside) +
                 " and opened an empty store");
    f = impl->try_open(file);
  }
  if (f) {
    log::error("SettingsStore: cannot open " + quoted(file) + ": " + f->reason + "; values are kept in memory only");
    impl->mirror.clear();
  }
  return SettingsStore(std::move(impl));
}

SettingsStore SettingsStore::in_memory() { return SettingsStore(std::make_unique<Impl>()); }

std::filesystem::path SettingsStore::default_path() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "";
  };
  if (std::string p = env("OFFROAD_SETTINGS"); !p.empty()) return p;
  // Relative values of XDG_CONFIG_HOME are to be ignored, as the base-directory rules say.
  if (std::string p = env("XDG_CONFIG_HOME"); !p.empty() && p.front() == '/')
    return std::filesystem::path(p) / "offroad" / "settings.db";
  std::string home = env("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  if (home.empty()) home = ".";
  return std::filesystem::path(home) / ".config" / "offroad" / "settings.db";
}

namespace {
// A moved-from store has no Impl; every call on it is a programming error that must not crash.
bool usable(const void* impl) {
  if (impl) return true;
  log::once("SettingsStore.moved_from", LogLevel::Error, "SettingsStore: used after being moved from; call ignored");
  return false;
}
}  // namespace

std::int32_t SettingsStore::get_int(std::string_view key, std::int32_t def) const {
  if (!usable(impl_.get())) return def;
  auto it = impl_->mirror.find(key);
  if (it == impl_->mirror.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : def;
}

float SettingsStore::get_float(std::string_view key, float def) const {
  if (!usable(impl_.get())) return def;
  auto it = impl_->mirror.find(key);
  if (it == impl_->mirror.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string SettingsStore::get_string(std::string_view key, std::string_view def) const {
  if (!usable(impl_.get())) return std::string(def);
  auto it = impl_->mirror.find(key);
  if (it == impl_->mirror.end()) return std::string(def);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

bool SettingsStore::has_key(std::string_view key) const {
  return usable(impl_.get()) && impl_->mirror.find(key) != impl_->mirror.end();
}

std::vector<SettingsEntry> SettingsStore::entries() const {
  std::vector<SettingsEntry> out;
  if (!usable(impl_.get())) return out;
  out.reserve(impl_->mirror.size());
  for (const auto& [k, v] : impl_->mirror) out.push_back({k, v});
  return out;
}

bool SettingsStore::set_int(std::string_view key, std::int32_t value) {
  return usable(impl_.get()) && impl_->write(key, kTypeInt, value);
}

bool SettingsStore::set_float(std::string_view key, float value) {
  return usable(impl_.get()) && impl_->write(key, kTypeFloat, value);
}

bool SettingsStore::set_string(std::string_view key, std::string_view value) {
  return usable(impl_.get()) && impl_->write(key, kTypeString, std::string(value));
}

bool SettingsStore::delete_key(std::string_view key) {
  if (!usable(impl_.get())) return false;
  if (auto it = impl_->mirror.find(key); it != impl_->mirror.end()) impl_->mirror.erase(it);
  if (!impl_->db) return impl_->path.empty();
  sqlite3_bind_text(impl_->remove, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
  return impl_->run(impl_->remove, "delete");
}

bool SettingsStore::delete_all() {
  if (!usable(impl_.get())) return false;
  impl_->mirror.clear();
  if (!impl_->db) return impl_->path.empty();
  return impl_->run(impl_->remove_all, "delete all");
}

bool SettingsStore::refresh() {
  if (!usable(impl_.get()) || !impl_->db) return false;
  std::optional<std::int64_t> v = impl_->read_data_version();
  if (!v || *v == impl_->loaded_version) return false;
  if (!impl_->load()) return false;
  impl_->loaded_version = *v;
  return true;
}

const std::filesystem::path& SettingsStore::path() const {
  static const std::filesystem::path none;
  return impl_ ? impl_->path : none;
}

bool SettingsStore::is_persistent() const { return impl_ && impl_->db; }

namespace {
std::unique_ptr<SettingsStore>& current_slot() {
  static std::unique_ptr<SettingsStore> slot;
  return slot;
}
}  // namespace

SettingsStore& SettingsStore::current() {
  std::unique_ptr<SettingsStore>& slot = current_slot();
  if (!slot) {
    log::once("SettingsStore.current", LogLevel::Warning,
              "SettingsStore::current: no store was installed; using one in memory");
    slot = std::make_unique<SettingsStore>(in_memory());
  }
  return *slot;
}

std::unique_ptr<SettingsStore> SettingsStore::set_current(std::unique_ptr<SettingsStore> store) {
  return std::exchange(current_slot(), std::move(store));
}

}  // namespace engine
