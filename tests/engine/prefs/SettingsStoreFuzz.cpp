// libFuzzer target: a sequence of store operations decoded from the input runs against both the
// store and a std::map model; any difference, or a value lost across a reopen, aborts.
//
// Input: a stream of operations, each one byte of opcode followed by its arguments. Keys are
// either one of a few fixed keys (so operations meet on the same key) or raw bytes from the input
// (so odd keys, quotes and NULs included, reach the store).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/SettingsStore.h"

namespace fs = std::filesystem;
using engine::SettingsStore;
using engine::SettingsValue;

namespace {

// Set once at start-up and shared by every input of the process, so the file on disk outlives a
// single run.
fs::path g_file;

// Reading past the end yields zeros, so an operation cut short still decodes. The single input
// byte 0 becomes key "Music", opcode 0 and value 0, a complete `set_int`.
class Reader {
 public:
  Reader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
  }
  std::string text() {
    size_t n = byte() % 24;
    std::string s;
    while (n-- > 0 && !done()) s.push_back(char(byte()));
    return s;
  }
  std::string key() {
    static const char* fixed[] = {"Music", "Wheel Smoke", "FirstRun", "Car0", "", "a'b"};
    std::uint8_t k = byte();
    // About four in five key bytes pick a fixed key, so that writes, type changes and deletes
    // often hit the same entry; 200 and above take up to 23 raw bytes.
    if (k < 200) return fixed[k % 6];
    return text();
  }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

bool same(const SettingsValue& a, const SettingsValue& b) {
  // The type check comes first, so `std::get<float>` on `b` cannot throw. Plain `==` would call
  // two NaNs different and the two zeros equal.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    if (std::isnan(*fa)) return std::isnan(fb);
    return std::memcmp(fa, &fb, sizeof fb) == 0;  // keeps -0.0 apart from 0.0
  }
  return a == b;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "settings store fuzz: %s\n", what);
  std::abort();
}

void check_key(const SettingsStore& store, const std::map<std::string, SettingsValue>& model,
               const std::string& key) {
  auto it = model.find(key);
  check(store.has_key(key) == (it != model.end()), "has_key differs");
  // Each getter is called whatever type is stored, and one of the wrong type must return its
  // default. A key holding int 7 reads as 7, 9.5 and "d".
  const SettingsValue* v = it == model.end() ? nullptr : &it->second;
  const std::int32_t* i = v ? std::get_if<std::int32_t>(v) : nullptr;
  const float* f = v ? std::get_if<float>(v) : nullptr;
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  check(store.get_int(key, -5) == (i ? *i : -5), "get_int differs");
  check(same(SettingsValue(store.get_float(key, 9.5f)), SettingsValue(f ? *f : 9.5f)), "get_float differs");
  check(store.get_string(key, "d") == (s ? *s : "d"), "get_string differs");
}

void check_all(const SettingsStore& store, const std::map<std::string, SettingsValue>& model) {
  auto entries = store.entries();
  // Equal sizes are required first, so that `it` cannot run past the model's end. The pairing also
  // demands that the store lists its keys in the order of `std::map`.
  check(entries.size() == model.size(), "entry count differs");
  auto it = model.begin();
  for (const auto& e : entries) {
    check(e.key == it->first && same(e.value, it->second), "entries differ");
    ++it;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::set_stderr(false);
  // `mkdtemp` overwrites the X's in place, so it needs a writable string. The exit handler
  // captures nothing and finds the directory through `g_file`.
  std::string tmpl = (fs::temp_directory_path() / "settings-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  g_file = fs::path(tmpl) / "settings.db";
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_file.parent_path(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  SettingsStore store = SettingsStore::open(g_file);
  check(store.is_persistent(), "store did not open");
  // Entries left by the previous input must go, since the model starts empty.
  store.delete_all();
  std::map<std::string, SettingsValue> model;
  Reader in(data, size);
  while (!in.done()) {
    std::string key = in.key();
    switch (in.byte() % 7) {
      case 0: {
        auto v = std::int32_t(in.u32());
        store.set_int(key, v);
        model.insert_or_assign(key, v);
        break;
      }
      case 1: {
        // Building the float from raw bits reaches NaNs, infinities and denormals.
        std::uint32_t bits = in.u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        store.set_float(key, v);
        model.insert_or_assign(key, v);
        break;
      }
      case 2: {
        std::string v = in.text();
        store.set_string(key, v);
        model.insert_or_assign(key, v);
        break;
      }
      case 3:
        store.delete_key(key);
        model.erase(key);
        break;
      case 4:
        // Wiping on only one in eight of these operations lets entries build up between wipes.
        if (in.byte() % 8 == 0) {
          store.delete_all();
          model.clear();
        }
        break;
      case 5:
        // The new store is opened and loaded while the old one still holds the file; the
        // assignment replaces the old one only afterwards.
        store = SettingsStore::open(g_file);
        check(store.is_persistent(), "reopen failed");
        check_all(store, model);
        break;
      default:
        check(!store.refresh(), "refresh saw a change no other connection made");
        break;
    }
    // Only the key just used is checked after each step; the full comparison waits for a reopen or
    // the end of the input.
    check_key(store, model, key);
  }
  check_all(store, model);
  return 0;
}
