/*
 * Gathers the state of a run into one JSON document and writes it to disk as a separate step.
 * build_report fills the built-in fields from the runtime, the tagged objects and the current
 * settings store, then passes the document through the registered contributors. Object speeds come
 * from a second registry, whose sources are asked in registration order. Both registries belong to
 * the process, not to a Runtime, so an entry stays until it is removed by name.
 */
#include "engine/app/Report.h"

#include "engine/core/Transform.h"

#include "engine/prefs/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine {
namespace {

template <class F> struct Named {
  std::string name;
  F fn;
};

// A function-local static is built on first use, so a module can register even from a static
// initializer that runs before this file's own.
std::vector<Named<ReportContributor>>& contributors() {
  static std::vector<Named<ReportContributor>> list;
  return list;
}
std::vector<Named<SpeedSource>>& speed_sources() {
  static std::vector<Named<SpeedSource>> list;
  return list;
}

// Replacing in place matters for speed sources, where order decides who answers: with A then B
// registered, adding A again still leaves it asked before B.
template <class F> void put(std::vector<Named<F>>& list, const std::string& name, F fn) {
  for (auto& e : list)
    if (e.name == name) {
      e.fn = std::move(fn);
      return;
    }
  list.push_back({name, std::move(fn)});
}
template <class F> void drop(std::vector<Named<F>>& list, const std::string& name) {
  std::erase_if(list, [&](const Named<F>& e) { return e.name == name; });
}

nlohmann::json object_entry(const Object& o) {
  Vec3 p = o.transform().position();
  return {{"name", o.name()},
          {"tag", o.tag()},
          {"position", nlohmann::json::array({json_float(p.x), json_float(p.y), json_float(p.z)})},
          {"speed", json_float(report_speed(o))}};
}

nlohmann::json store_entries() {
  // Starts as an explicit object so that an empty store gives {} and not null.
  nlohmann::json store = nlohmann::json::object();
  for (const SettingsEntry& e : SettingsStore::current().entries()) {
    if (auto* i = std::get_if<std::int32_t>(&e.value)) store[e.key] = *i;
    else if (auto* f = std::get_if<float>(&e.value)) store[e.key] = json_float(*f);
    else if (auto* s = std::get_if<std::string>(&e.value)) store[e.key] = *s;
  }
  return store;
}

}  // namespace

void add_report_contributor(const std::string& name, ReportContributor contributor) {
  put(contributors(), name, std::move(contributor));
}
void remove_report_contributor(const std::string& name) { drop(contributors(), name); }
void add_speed_source(const std::string& name, SpeedSource source) { put(speed_sources(), name, std::move(source)); }
void remove_speed_source(const std::string& name) { drop(speed_sources(), name); }

float report_speed(const Object& object) {
  // An empty function is skipped because calling it would throw. A source that returns 0 still
  // ends the search, as the optional holds a value.
  for (const auto& s : speed_sources())
    if (s.fn)
      if (std::optional<float> v = s.fn(object)) return *v;
  return 0.0f;
}

nlohmann::json json_float(float value) {
  // JSON has no infinity or NaN; a broken value shows as null rather than as an invalid file.
  if (!std::isfinite(value)) return nullptr;
  char buf[32];
  // to_chars gives the shortest text that reads back as the same float, and parsing that text as a
  // double drops the digits that plain widening would expose.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  double d = double(value);
  std::from_chars(buf, r.ptr, d);
  return d;
}

nlohmann::json build_report(Runtime& runtime, uint64_t frames) {
  nlohmann::json report;
  report["scene"] = runtime.active_scene_name();
  report["frames"] = frames;
  report["time"] = runtime.time().time_as_double();
  report["timeScale"] = json_float(runtime.time().time_scale());
  nlohmann::json objects = nlohmann::json::array();
  for (Object* o : runtime.world().all_objects())
    if (o && !o->destroyed() && (o->compare_tag("Player") || o->compare_tag("Racer"))) objects.push_back(object_entry(*o));
  report["objects"] = std::move(objects);
  report["store"] = store_entries();

  ReportContext ctx{runtime, frames};
  // Copied: a contributor may register another.
  auto list = contributors();
  // Contributors share one document, so a later one sees and can overwrite what earlier ones
  // wrote. Registry changes made during the loop count from the next report.
  for (const auto& c : list)
    if (c.fn) c.fn(ctx, report);
  return report;
}

bool write_report(const nlohmann::json& report, const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = file.string() + ": " + why;
    return false;
  };
  std::filesystem::path tmp = file;
  // The suffix keeps the temporary file in the target's directory, so the rename stays within one
  // file system, and the process id keeps two processes apart: out.json becomes out.json.tmp-42
  // for process 42.
  tmp += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write the report");
    // Names come from content: bytes that are not UTF-8 are replaced rather than failing the write.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Forces buffered bytes out so that a full disk shows up in the stream state before the
    // rename.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(tmp, ignored);
      return fail("cannot write the report");
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // A separate code, so the cleanup cannot overwrite the rename error that the message needs.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return fail("cannot write the report (" + ec.message() + ")");
  }
  return true;
}

}  // namespace engine
