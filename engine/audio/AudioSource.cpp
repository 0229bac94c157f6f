/*
 * Holds playback settings as plain fields and copies them into a lazily made emitter that does the
 * sounding. The copy happens when the emitter is made, before each play or one-shot, and whenever
 * the emitter calls its sync hook, so a changed field reaches the emitter at the next of these.
 * Only set_clip forwards its change at once. Stopping and the playback queries never create an
 * emitter.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// The emitter and enabled_once_ keep their defaults, so a copy gets its own emitter and can still
// autostart on its first enable.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      loop_(other.loop_),
      play_on_awake_(other.play_on_awake_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      spatial_blend_(other.spatial_blend_),
      min_distance_(other.min_distance_),
      max_distance_(other.max_distance_) {}

AudioSource::~AudioSource() = default;

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip_);
  t.field("loop", &AudioSource::loop_);
  t.field("play_on_awake", &AudioSource::play_on_awake_);
  t.field("volume", &AudioSource::volume_);
  t.field("pitch", &AudioSource::pitch_);
  t.field("spatial_blend", &AudioSource::spatial_blend_);
  t.field("min_distance", &AudioSource::min_distance_);
  t.field("max_distance", &AudioSource::max_distance_);
  t.operation("play", &AudioSource::play);
  t.operation("stop", &AudioSource::stop);
}

AudioEmitter& AudioSource::emitter() {
  if (!emitter_) {
    emitter_ = std::make_unique<AudioEmitter>(AudioSystem::current());
    // Capturing this is sound because the component owns the emitter, which therefore cannot
    // outlive it.
    emitter_->set_sync_hook([this](AudioEmitter& e) { push(e); });
    push(*emitter_);
  }
  return *emitter_;
}

void AudioSource::push(AudioEmitter& e) {
  e.set_clip(clip_.get());
  e.set_loop(loop_);
  e.set_volume(volume_);
  e.set_pitch(pitch_);
  e.set_spatial_blend(spatial_blend_);
  e.set_min_distance(min_distance_);
  e.set_max_distance(max_distance_);
  e.set_position(transform().position());
}

void AudioSource::set_clip(AudioClip* clip) {
  clip_ = Ref<AudioClip>(clip);
  if (emitter_) emitter_->set_clip(clip);
}

void AudioSource::play() {
  AudioEmitter& e = emitter();
  // Fields changed since the last sync must apply to the sound started now, not from the next sync
  // on.
  push(e);
  e.play();
}

void AudioSource::stop() {
  if (emitter_) emitter_->stop();
}

void AudioSource::play_one_shot(AudioClip* clip, float volume_scale) {
  AudioEmitter& e = emitter();
  push(e);
  e.play_one_shot(clip, volume_scale);
}

bool AudioSource::is_playing() const { return emitter_ && emitter_->is_playing(); }

float AudioSource::time() const { return emitter_ ? emitter_->time() : 0.0f; }

void AudioSource::awake() { emitter(); }

void AudioSource::on_enable() {
  // The flag is set even when there is no clip, so a clip assigned after the first enable needs an
  // explicit play().
  if (enabled_once_) return;
  enabled_once_ = true;
  if (play_on_awake_ && clip_) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { emitter_.reset(); }

}  // namespace engine
