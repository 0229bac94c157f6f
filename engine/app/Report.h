#pragma once
// The end-of-run report: a JSON document about the state a run ended in, written by
// `offroad --report FILE` and readable in tests through TestRunner::report().
//
//   {
//     "scene": "Demo",            active scene name
//     "frames": 300,              frames run
//     "time": 6.0,                game time, scaled seconds
//     "timeScale": 1.0,
//     "objects": [                every live object tagged "Player" or "Racer", creation order
//       {"name": "Player", "tag": "Player", "position": [x, y, z], "speed": 12.0}   (m, m/s)
//     ],
//     "store": {"Coins": 100, ...}   every settings key with its value (when the store is built in)
//   }
//
// Modules add their own fields through report contributors, and tell the report an object's
// speed through speed sources (the physics module reads its rigid body), so this file never
// needs to know them.

#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct ReportContext {
  Runtime& runtime;
  uint64_t frames = 0;  // frames run
};

// Adds or rewrites fields of `report`; runs after the built-in fields, in registration order.
using ReportContributor = std::function<void(const ReportContext&, nlohmann::json& report)>;
// An object's speed in m/s, or nothing when this source does not know the object.
using SpeedSource = std::function<std::optional<float>(const Object&)>;

// Process-wide registries: modules register at start-up. Adding under a name already in use
// replaces that entry (keeping its place).
void add_report_contributor(const std::string& name, ReportContributor contributor);
void remove_report_contributor(const std::string& name);
void add_speed_source(const std::string& name, SpeedSource source);
void remove_speed_source(const std::string& name);

// An object's speed: the first speed source that knows it, else 0.
float report_speed(const Object& object);

// Builds the report of `runtime` after `frames` frames.
nlohmann::json build_report(Runtime& runtime, uint64_t frames);

// Writes `report` (indented) to `file`, through a temporary file renamed into place so a reader
// never sees half a report. False, with the reason in *error, when it cannot be written.
bool write_report(const nlohmann::json& report, const std::filesystem::path& file, std::string* error = nullptr);

// A float as the JSON number that prints as its shortest exact decimal (0.1f as 0.1, not as
// 0.10000000149011612).
nlohmann::json json_float(float value);

}  // namespace engine
