#pragma once
// The engine log: info, warning and error lines to stderr and to any number of sinks (tests
// install one to read what was written). Lines are whole; a line never carries its own newline.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
void write(LogLevel level, std::string_view line);

// Writes the line only the first time this key is seen in the process; for the per-frame
// "required reference missing, step skipped" messages that would otherwise flood the log.
void once(std::string_view key, LogLevel level, std::string_view line);
void reset_once();

// Copies every line into `lines` until the capture is destroyed. Captures nest.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

// Lines also go to stderr unless this is off (benchmarks and noisy tests turn it off).
void set_stderr(bool on);

}  // namespace log
}  // namespace engine
