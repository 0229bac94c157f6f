#pragma once
// Reading the small JSON descriptions under content/ (cars, tracks). Every failure throws a
// DescError whose message names the file and the field path ("cars/Buggy.json: body.sections[2]:
// width: expected a number from 0.3 to 3"), so a bad description stops the build with a line
// that says what to fix.

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace content::mesh {

class DescError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the file; a missing file or a syntax error (with its byte position) is a DescError.
nlohmann::json load_json(const std::string& path);

// One JSON object of a description, with the file and its path inside the document.
class Fields {
 public:
  Fields(const nlohmann::json& object, std::string file, std::string path = "");

  bool has(const char* key) const;
  // Required numbers in [lo, hi]; the optional forms return `fallback` when the key is absent
  // (but a present key of the wrong type or range is still an error).
  float number(const char* key, float lo, float hi) const;
  float number(const char* key, float lo, float hi, float fallback) const;
  int integer(const char* key, int lo, int hi) const;
  int integer(const char* key, int lo, int hi, int fallback) const;
  std::string text(const char* key) const;
  std::string text(const char* key, const std::string& fallback) const;
  // One of `choices`; the error lists them.
  std::string choice(const char* key, const std::vector<std::string>& choices, const std::string& fallback) const;
  bool flag(const char* key, bool fallback) const;
  // An array of three numbers, each in [lo, hi].
  glm::vec3 vec3(const char* key, float lo, float hi) const;
  glm::vec3 vec3(const char* key, float lo, float hi, glm::vec3 fallback) const;
  Fields object(const char* key) const;
  // Absent: an empty object (all fields take their fallbacks).
  Fields optional_object(const char* key) const;
  // The objects of an array, at least min_count of them.
  std::vector<Fields> objects(const char* key, std::size_t min_count) const;

  [[noreturn]] void fail(const std::string& key, const std::string& what) const;
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }

 private:
  const nlohmann::json& at(const char* key) const;
  std::string where(const std::string& key) const;

  const nlohmann::json* json_;
  std::string file_, path_;
};

}  // namespace content::mesh
