/*
 * Keeps the listener's pose as three perpendicular unit axes, tracks the attached emitters and
 * lends OpenAL sources from a pool that grows on demand. Each sync() turns the clock into a time
 * step, sends the master gain if it changed, then passes the step to every emitter. AL is called
 * only after a context is found and made current; without one the emitters are still synced.
 * Released sources return to the pool and are deleted only in the destructor.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AlContext.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/core/Log.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

AudioSystem* g_current = nullptr;

}  // namespace

AudioSystem* AudioSystem::current() { return g_current; }
void AudioSystem::set_current(AudioSystem* system) { g_current = system; }

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
  // The other methods dereference device_ without a check, so null is replaced here.
  if (!device_) device_ = AudioDevice::none();
}

AudioSystem::~AudioSystem() {
  if (g_current == this) g_current = nullptr;
  // Voices are released before the sources are deleted below, and system_ is cleared so that an
  // emitter outliving this object holds no dangling pointer.
  for (AudioEmitter* e : emitters_) {
    e->release(e->main_);
    for (auto& shot : e->shots_) e->release(shot);
    e->system_ = nullptr;
  }
  emitters_.clear();
  if (const auto& ctx = device_->context(); ctx && !sources_.empty()) {
    ctx->make_current();
    alDeleteSources(ALsizei(sources_.size()), sources_.data());
  }
}

void AudioSystem::set_listener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
  // Position is stored before the axes are checked, so a degenerate forward or up leaves only the
  // orientation at its previous value.
  if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) listener_position_ = position;
  float f_len = glm::length(forward);
  // The negated comparison also catches NaN, which would pass a plain f_len <= 1e-6f test.
  if (!(f_len > 1e-6f) || !std::isfinite(f_len)) {
    log::once("audio.listener.forward", LogLevel::Warning, "audio: listener forward vector is degenerate; pose kept");
    return;
  }
  glm::vec3 f = forward / f_len;
  glm::vec3 right = glm::cross(up, f);  // left-handed axes: up x forward points right
  float r_len = glm::length(right);
  if (!(r_len > 1e-6f) || !std::isfinite(r_len)) {
    log::once("audio.listener.up", LogLevel::Warning, "audio: listener up vector is parallel to forward; pose kept");
    return;
  }
  right /= r_len;
  listener_forward_ = f;
  listener_right_ = right;
  // Rebuilding up makes it perpendicular to forward: forward (0, 0, 1) with up (0, 1, 1) gives
  // right (1, 0, 0) and up (0, 1, 0).
  listener_up_ = glm::cross(f, right);
}

glm::vec3 AudioSystem::to_listener(const glm::vec3& world) const {
  glm::vec3 rel = world - listener_position_;
  // With perpendicular unit axes, dot products undo the listener's rotation. In the default
  // orientation at (0, 0, 5), the world point (1, 0, 7) becomes (1, 0, 2).
  return {glm::dot(rel, listener_right_), glm::dot(rel, listener_up_), glm::dot(rel, listener_forward_)};
}

void AudioSystem::sync(double now) {
  double dt = 0.0;
  // The step is 0 on the first call and when the clock goes back: times 10, 10.5 and 10.2 give 0,
  // 0.5 and 0.
  if (have_time_ && std::isfinite(now)) dt = std::max(0.0, now - last_time_);
  if (std::isfinite(now)) {
    last_time_ = now;
    have_time_ = true;
  }
  if (const auto& ctx = device_->context()) {
    ctx->make_current();
    float gain = std::isfinite(volume_) ? std::max(0.0f, volume_) : 0.0f;
    // sent_volume_ starts at -1, which no clamped gain can equal, so the first sync with a context
    // sends the gain.
    if (gain != sent_volume_) {
      alListenerf(AL_GAIN, gain);
      sent_volume_ = gain;
    }
  }
  for (AudioEmitter* e : emitters_) e->sync(dt);
}

void AudioSystem::add(AudioEmitter* emitter) { emitters_.push_back(emitter); }

void AudioSystem::remove(AudioEmitter* emitter) { std::erase(emitters_, emitter); }

unsigned AudioSystem::acquire_source() {
  const auto& ctx = device_->context();
  if (!ctx) return 0;
  ctx->make_current();
  ALuint source = 0;
  if (!free_sources_.empty()) {
    source = free_sources_.back();
    free_sources_.pop_back();
  } else {
    // Clears any earlier error, so the check below reports on alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      log::once("audio.sources", LogLevel::Warning,
                "audio: OpenAL has no more sources (" + std::to_string(sources_.size()) +
                    " in use); further sounds play silently");
      return 0;
    }
    sources_.push_back(source);
  }
  // Emitters compute panning and attenuation themselves and hand AL a listener-relative
  // direction, so the AL listener itself never moves.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  return source;
}

void AudioSystem::release_source(unsigned source) {
  if (source == 0) return;
  if (const auto& ctx = device_->context()) {
    ctx->make_current();
    alSourceStop(source);
    // AL will not delete a buffer still attached to a source, so a pooled source must not keep
    // one. The stop comes first because AL rejects a buffer change on a playing source.
    alSourcei(source, AL_BUFFER, 0);
    free_sources_.push_back(source);
  }
}

}  // namespace engine
