#pragma once
// The audio system: one per application, for its whole life (so the global listener volume
// persists across scene loads). It owns the output device, knows every emitter, holds the
// listener's pose and volume, and once per frame pushes all of that to OpenAL in sync().
//
// OpenAL sources are pooled here and held by voices only while they sound, so a race full of
// cars with several emitters each never runs into the library's source limit.

#include "engine/audio/AudioDevice.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace engine {

class AudioEmitter;

class AudioSystem {
 public:
  // `device` may be null (treated as a None device).
  explicit AudioSystem(std::unique_ptr<AudioDevice> device);
  ~AudioSystem();  // detaches every emitter still alive; they keep working in C++
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The system components attach their emitters to; set by the application (and by tests).
  static AudioSystem* current();
  static void set_current(AudioSystem* system);

  AudioDevice& device() { return *device_; }
  const AudioDevice& device() const { return *device_; }

  // Listener pose in world space (engine axes: x right, y up, z forward). `forward` and `up`
  // need not be unit length or exactly orthogonal; degenerate input keeps the previous frame.
  void set_listener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up);
  const glm::vec3& listener_position() const { return listener_position_; }
  const glm::vec3& listener_forward() const { return listener_forward_; }
  const glm::vec3& listener_up() const { return listener_up_; }

  // Global listener volume: a linear gain on everything heard (0 silences, as the pause menu
  // does). Reads back exactly what was written.
  void set_volume(float volume) { volume_ = volume; }
  float volume() const { return volume_; }

  // Advances play time to `now` (real seconds on any monotonic clock; the first call only sets
  // the origin) and sends the frame's state to OpenAL. Call once per frame.
  void sync(double now);

  // World point to the listener's frame: x right, y up, z forward (metres).
  glm::vec3 to_listener(const glm::vec3& world) const;

  // Number of OpenAL sources currently held by voices (for tests and the profiler).
  int sources_in_use() const { return int(sources_.size() - free_sources_.size()); }

 private:
  friend class AudioEmitter;
  void add(AudioEmitter* emitter);
  void remove(AudioEmitter* emitter);
  unsigned acquire_source();  // 0 when AL has none to give (or there is no AL)
  void release_source(unsigned source);

  std::unique_ptr<AudioDevice> device_;
  std::vector<AudioEmitter*> emitters_;  // in attach order, so mixing order is deterministic
  std::vector<unsigned> sources_;        // every AL source made
  std::vector<unsigned> free_sources_;   // those not held by a voice
  glm::vec3 listener_position_{0.0f};
  glm::vec3 listener_forward_{0.0f, 0.0f, 1.0f};
  glm::vec3 listener_up_{0.0f, 1.0f, 0.0f};
  glm::vec3 listener_right_{1.0f, 0.0f, 0.0f};
  float volume_ = 1.0f;
  float sent_volume_ = -1.0f;
  double last_time_ = 0.0;
  bool have_time_ = false;
};

}  // namespace engine
