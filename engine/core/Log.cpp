/*
 * Sends each line to stderr, unless that is switched off, and to every live Capture. One mutex
 * guards the capture list, the keys already used and the stderr flag.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace engine::log {
namespace {

std::mutex g_mutex;
std::vector<Capture*> g_captures;
// The transparent std::less<> lets find() take a string_view without building a string.
std::set<std::string, std::less<>> g_once;
bool g_stderr = true;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

void write(LogLevel level, std::string_view line) {
  std::lock_guard lock(g_mutex);
  // A string_view need not end in a null, so its length is passed as the precision.
  if (g_stderr) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(line.size()), line.data());
  for (Capture* c : g_captures) const_cast<std::vector<LogLine>&>(c->lines()).push_back({level, std::string(line)});
}

void info(std::string_view line) { write(LogLevel::Info, line); }
void warning(std::string_view line) { write(LogLevel::Warning, line); }
void error(std::string_view line) { write(LogLevel::Error, line); }

void once(std::string_view key, LogLevel level, std::string_view line) {
  {
    // The lock must end with this block: write() takes the same non-recursive mutex and would
    // deadlock. Recording the key under the lock lets only one of two racing threads write.
    std::lock_guard lock(g_mutex);
    if (g_once.find(key) != g_once.end()) return;
    g_once.emplace(key);
  }
  write(level, line);
}

void reset_once() {
  std::lock_guard lock(g_mutex);
  g_once.clear();
}

void set_stderr(bool on) {
  std::lock_guard lock(g_mutex);
  g_stderr = on;
}

Capture::Capture() {
  std::lock_guard lock(g_mutex);
  g_captures.push_back(this);
}

Capture::~Capture() {
  // Unregistering under the lock keeps write() from appending to a capture whose lines are being
  // destroyed.
  std::lock_guard lock(g_mutex);
  std::erase(g_captures, this);
}

bool Capture::contains(std::string_view fragment) const {
  for (const LogLine& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine::log
