/*
 * Turns JSON documents into typed, range-checked values, throwing DescError at the first problem
 * found. A Fields pairs a pointer to one JSON object with the file name and the dotted path to it,
 * and the child readers made by object, optional_object and objects extend that path so an error
 * can name its exact spot. Required keys are looked up through at, and the overloads with a
 * fallback defer to the required form once the key is present. Readers do not own the JSON, so the
 * parsed document must outlive them.
 */
#include "content/tools/mesh/Desc.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace content::mesh {

namespace {
// Static because a Fields built for an absent key keeps a pointer to this object after the call
// returns.
const nlohmann::json& empty_object() {
  static const nlohmann::json e = nlohmann::json::object();
  return e;
}
std::string range_text(float lo, float hi) {
  std::ostringstream s;
  // The classic locale keeps a dot as decimal separator and no digit grouping, whatever the global
  // locale is.
  s.imbue(std::locale::classic());
  s << lo << " to " << hi;
  return s.str();
}
}  // namespace

nlohmann::json load_json(const std::string& path) {
  std::ifstream f(path);
  if (!f) throw DescError(path + ": cannot open the file");
  try {
    return nlohmann::json::parse(f);
  } catch (const nlohmann::json::parse_error& e) {
    throw DescError(path + ": not valid JSON (byte " + std::to_string(e.byte) + ")");
  }
}

// Keeps the address of `object`, so passing a temporary would leave json_ dangling. An empty path
// means the document root.
Fields::Fields(const nlohmann::json& object, std::string file, std::string path)
    : json_(&object), file_(std::move(file)), path_(std::move(path)) {
  if (!json_->is_object()) throw DescError(file_ + ": " + (path_.empty() ? std::string("document") : path_) + ": expected an object");
}

std::string Fields::where(const std::string& key) const { return file_ + ": " + (path_.empty() ? "" : path_ + ".") + key; }

void Fields::fail(const std::string& key, const std::string& what) const { throw DescError(where(key) + ": " + what); }

bool Fields::has(const char* key) const { return json_->contains(key); }

const nlohmann::json& Fields::at(const char* key) const {
  auto it = json_->find(key);
  // fail throws, so the end iterator is never dereferenced.
  if (it == json_->end()) fail(key, "missing");
  return *it;
}

float Fields::number(const char* key, float lo, float hi) const {
  const auto& v = at(key);
  if (!v.is_number()) fail(key, "expected a number");
  const double d = v.get<double>();
  // NaN compares false with both limits, hence the separate finiteness test.
  if (!std::isfinite(d) || d < lo || d > hi) fail(key, "expected a number from " + range_text(lo, hi));
  return static_cast<float>(d);
}

float Fields::number(const char* key, float lo, float hi, float fallback) const {
  return has(key) ? number(key, lo, hi) : fallback;
}

int Fields::integer(const char* key, int lo, int hi) const {
  const auto& v = at(key);
  // Decided by how the number is written: 3 passes, 3.0 is parsed as floating point and rejected.
  if (!v.is_number_integer()) fail(key, "expected a whole number");
  // Read wider than int so that 3000000000 reaches the range check intact instead of being
  // narrowed first.
  const auto i = v.get<long long>();
  if (i < lo || i > hi) fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return static_cast<int>(i);
}

int Fields::integer(const char* key, int lo, int hi, int fallback) const { return has(key) ? integer(key, lo, hi) : fallback; }

std::string Fields::text(const char* key) const {
  const auto& v = at(key);
  if (!v.is_string()) fail(key, "expected a string");
  return v.get<std::string>();
}

std::string Fields::text(const char* key, const std::string& fallback) const { return has(key) ? text(key) : fallback; }

std::string Fields::choice(const char* key, const std::vector<std::string>& choices, const std::string& fallback) const {
  // The fallback goes through the same check, so it must itself be listed in `choices` or an
  // absent key fails.
  const std::string v = text(key, fallback);
  for (const auto& c : choices)
    if (c == v) return v;
  std::string list;
  for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
  fail(key, "\"" + v + "\" is not one of " + list);
}

bool Fields::flag(const char* key, bool fallback) const {
  if (!has(key)) return fallback;
  const auto& v = at(key);
  if (!v.is_boolean()) fail(key, "expected true or false");
  return v.get<bool>();
}

glm::vec3 Fields::vec3(const char* key, float lo, float hi) const {
  const auto& v = at(key);
  if (!v.is_array() || v.size() != 3) fail(key, "expected an array of 3 numbers");
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    const auto& e = v[static_cast<std::size_t>(i)];
    if (!e.is_number() || e.get<double>() < lo || e.get<double>() > hi)
      fail(std::string(key) + "[" + std::to_string(i) + "]", "expected a number from " + range_text(lo, hi));
    out[i] = e.get<float>();
  }
  return out;
}

glm::vec3 Fields::vec3(const char* key, float lo, float hi, glm::vec3 fallback) const {
  return has(key) ? vec3(key, lo, hi) : fallback;
}

Fields Fields::object(const char* key) const {
  const auto& v = at(key);
  if (!v.is_object()) fail(key, "expected an object");
  return Fields(v, file_, path_.empty() ? key : path_ + "." + key);
}

Fields Fields::optional_object(const char* key) const {
  // The empty child still carries the extended path, so a required field read from it is reported
  // as missing at its full path. A key present with null is not absent: it goes to object and
  // fails there.
  if (!has(key)) return Fields(empty_object(), file_, path_.empty() ? key : path_ + "." + key);
  return object(key);
}

std::vector<Fields> Fields::objects(const char* key, std::size_t min_count) const {
  const auto& v = at(key);
  if (!v.is_array()) fail(key, "expected an array");
  if (v.size() < min_count) fail(key, "expected at least " + std::to_string(min_count) + " entries, found " + std::to_string(v.size()));
  std::vector<Fields> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string p = (path_.empty() ? std::string(key) : path_ + "." + key) + "[" + std::to_string(i) + "]";
    // Thrown directly because p is already the full path; fail would put path_ in front of it
    // again.
    if (!v[i].is_object()) throw DescError(file_ + ": " + p + ": expected an object");
    out.emplace_back(v[i], file_, p);
  }
  return out;
}

}  // namespace content::mesh
