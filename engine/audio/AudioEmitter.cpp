#include "engine/audio/AudioEmitter.h"

#include "engine/audio/AlContext.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipData.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// OpenAL Soft widens a source into a cone of "spread" when it has a radius. A listener-relative
// source at unit distance with radius r spreads over 2 asin(r) for r <= 1 and 2 pi - pi / r above,
// so this inverts that to widen a partly flat source: a full 2 pi is heard from everywhere, that
// is, unpanned.
float radius_for_spread(float spread) {
  constexpr float pi = std::numbers::pi_v<float>;
  if (spread <= 0.0f) return 0.0f;
  if (spread <= pi) return std::sin(spread * 0.5f);
  return pi / std::max(2.0f * pi - spread, 1e-3f);
}

}  // namespace

AudioEmitter::AudioEmitter(AudioSystem* system) { attach(system); }

AudioEmitter::~AudioEmitter() { attach(nullptr); }

void AudioEmitter::attach(AudioSystem* system) {
  if (system == system_) return;
  if (system_) {
    // Voices keep sounding in C++ (their clock continues under the new system), but the AL
    // sources belong to the old one.
    release(main_);
    for (Voice& shot : shots_) release(shot);
    system_->remove(this);
  }
  system_ = system;
  if (system_) system_->add(this);
}

void AudioEmitter::set_clip(AudioClip* clip) {
  if (clip == clip_.get()) return;
  clip_ = Ref<AudioClip>(clip);
  main_.active = false;
  main_.start_pending = false;
  resume_in_frame_ = false;
}

void AudioEmitter::play() {
  if (!clip_) return;
  if (resume_in_frame_ && loop_ && main_.clip == clip_->data()) {
    // Stopped and played again within one frame while it was sounding: the frame's net state is
    // "still playing", so the loop carries on instead of restarting with a click.
    main_.active = true;
    resume_in_frame_ = false;
    return;
  }
  main_.clip = clip_->data();
  main_.active = true;
  main_.start_pending = true;
  main_.serial = next_serial_++;
}

void AudioEmitter::stop() {
  resume_in_frame_ = resume_in_frame_ || (main_.active && !main_.start_pending);
  main_.active = false;
  main_.start_pending = false;
  for (Voice& shot : shots_) {
    shot.active = false;
    shot.start_pending = false;
  }
}

void AudioEmitter::play_one_shot(const AudioClip* clip, float volume_scale) {
  if (!clip) return;
  Voice* slot = nullptr;
  for (Voice& shot : shots_)
    if (!shot.active && (slot == nullptr || slot->active)) slot = &shot;
  if (slot == nullptr) {
    slot = &shots_[0];
    for (Voice& shot : shots_)
      if (shot.serial < slot->serial) slot = &shot;
  }
  slot->clip = clip->data();
  slot->volume_scale = volume_scale;
  slot->active = true;
  slot->start_pending = true;
  slot->serial = next_serial_++;
}

bool AudioEmitter::is_playing() const {
  if (main_.active) return true;
  for (const Voice& shot : shots_)
    if (shot.active) return true;
  return false;
}

float AudioEmitter::time() const {
  if (!main_.active || main_.start_pending) return 0.0f;
  if (main_.source != 0 && system_ && system_->device().context()) {
    system_->device().context()->make_current();
    ALfloat offset = 0.0f;
    alGetSourcef(main_.source, AL_SEC_OFFSET, &offset);
    return offset;
  }
  return float(main_.elapsed);
}

float AudioEmitter::spatial_gain() const {
  float blend = std::clamp(finite_or(spatial_blend_, 0.0f), 0.0f, 1.0f);
  if (blend <= 0.0f || system_ == nullptr) return 1.0f;
  float min_d = std::max(finite_or(min_distance_, 1.0f), 1e-3f);
  float max_d = std::max(finite_or(max_distance_, min_d), min_d);
  float d = glm::length(system_->to_listener(position_));
  if (!std::isfinite(d)) d = max_d;
  float attenuation = min_d / std::clamp(d, min_d, max_d);
  return 1.0f + (attenuation - 1.0f) * blend;
}

float AudioEmitter::effective_gain() const { return std::max(0.0f, finite_or(volume_, 0.0f)) * spatial_gain(); }

void AudioEmitter::release(Voice& voice) {
  if (voice.source != 0 && system_) system_->release_source(voice.source);
  voice.source = 0;
  voice.sent_gain = voice.sent_pitch = voice.sent_radius = -1.0f;
  voice.sent_position = glm::vec3(1e30f);
  voice.sent_loop = -1;
}

void AudioEmitter::sync(double dt) {
  if (sync_hook_) sync_hook_(*this);
  resume_in_frame_ = false;
  float gain = effective_gain();
  float pitch = pitch_ >= kMinPitch ? pitch_ : kMinPitch;  // NaN fails the comparison too

  // Direction in AL's right-handed listener frame (forward is -z there), widened toward flat by
  // the spatial blend.
  glm::vec3 al_position(0.0f);
  float radius = 0.0f;
  float blend = std::clamp(finite_or(spatial_blend_, 0.0f), 0.0f, 1.0f);
  if (blend > 0.0f && system_) {
    glm::vec3 rel = system_->to_listener(position_);
    float d = glm::length(rel);
    if (d > 1e-4f && std::isfinite(d)) {
      glm::vec3 dir = rel / d;
      al_position = {dir.x, dir.y, -dir.z};
      radius = radius_for_spread((1.0f - blend) * 2.0f * std::numbers::pi_v<float>);
    }
  }

  sync_voice(main_, loop_, dt, gain, pitch, al_position, radius);
  for (Voice& shot : shots_) sync_voice(shot, false, dt, gain * std::max(0.0f, finite_or(shot.volume_scale, 0.0f)),
                                        pitch, al_position, radius);
}

void AudioEmitter::sync_voice(Voice& voice, bool loop, double dt, float gain, float pitch,
                              const glm::vec3& al_position, float radius) {
  if (!voice.active) {
    if (voice.source != 0) release(voice);
    return;
  }
  const std::shared_ptr<audio_detail::AlContext>* ctx = nullptr;
  if (system_ && system_->device().context()) ctx = &system_->device().context();

  auto send = [&](bool force) {
    ALuint s = voice.source;
    if (force || gain != voice.sent_gain) alSourcef(s, AL_GAIN, gain);
    if (force || pitch != voice.sent_pitch) alSourcef(s, AL_PITCH, pitch);
    if (force || al_position != voice.sent_position) alSource3f(s, AL_POSITION, al_position.x, al_position.y, al_position.z);
    if ((*ctx)->source_radius() && (force || radius != voice.sent_radius)) alSourcef(s, AL_SOURCE_RADIUS, radius);
    if (force || int(loop) != voice.sent_loop) alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    voice.sent_gain = gain;
    voice.sent_pitch = pitch;
    voice.sent_position = al_position;
    voice.sent_radius = radius;
    voice.sent_loop = int(loop);
  };

  if (voice.start_pending) {
    voice.start_pending = false;
    voice.elapsed = 0.0;
    if (ctx == nullptr) return;  // no AL: the clock starts now
    if (voice.source == 0) voice.source = system_->acquire_source();
    unsigned buffer = voice.source != 0 ? voice.clip->buffer_for(*ctx) : 0;
    if (buffer == 0) {
      release(voice);  // AL could not take it: play on silently by the clock
      return;
    }
    (*ctx)->make_current();
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, ALint(buffer));
    send(true);
    alSourcePlay(voice.source);
    return;
  }

  if (voice.source != 0 && ctx != nullptr) {
    (*ctx)->make_current();
    send(false);
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && state != AL_PAUSED) {
      voice.active = false;
      release(voice);
    }
    return;
  }

  // Clock mode (no device, or AL had no source to spare): the same timeline, computed.
  double length = voice.clip ? voice.clip->length() : 0.0;
  voice.elapsed += dt * double(pitch);
  if (loop) {
    if (length > 0.0) voice.elapsed = std::fmod(voice.elapsed, length);
  } else if (voice.elapsed >= length) {
    voice.active = false;
  }
}

}  // namespace engine
