#pragma once
// A sound emitter: the C++ state of one audio source and its voices. The AudioSource component
// owns one and drives it; tools and tests may use it directly.
//
// All state lives here and reads back exactly what was written (volume and pitch included), so
// game code that smooths a value read-modify-write sees its own numbers. Changes are visible at
// once in C++; OpenAL hears about them only in AudioSystem::sync(), once per frame, with the
// last state winning: a loop played and stopped within one frame never reaches the speakers.
//
// Voices: the main voice plays clip() (play() restarts it from the beginning); up to
// kOneShotVoices one-shots overlap on top of it at the emitter's volume, pitch and position
// (a further one-shot replaces the oldest). stop() silences all of them.
//
// Spatial model (computed here, the same with or without a device): the listener-frame
// direction pans the sound and the distance d attenuates it by
// min_distance / clamp(d, min_distance, max_distance); spatial_blend 0 plays flat (no pan, no
// attenuation), 1 fully 3-D, values between blend both.

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class AudioSystem;
namespace audio_detail {
struct ClipData;
}

class AudioEmitter {
 public:
  static constexpr int kOneShotVoices = 4;
  // OpenAL needs a positive pitch; smaller (or NaN) values are raised to this when sent.
  static constexpr float kMinPitch = 0.01f;

  // Attaches to `system` (which may be null: then nothing is heard and play time does not advance
  // until attach() is called).
  explicit AudioEmitter(AudioSystem* system = nullptr);
  ~AudioEmitter();
  AudioEmitter(const AudioEmitter&) = delete;
  AudioEmitter& operator=(const AudioEmitter&) = delete;

  void attach(AudioSystem* system);
  AudioSystem* system() const { return system_; }

  // Assigning a different clip stops the main voice (one-shots keep sounding). The emitter holds
  // the clip by reference: the caller (or the asset registry) keeps it alive. A clip destroyed
  // while it plays reads as none here, and its voice finishes normally.
  void set_clip(AudioClip* clip);
  AudioClip* clip() const { return clip_.get(); }

  void set_loop(bool loop) { loop_ = loop; }  // applies to a playing main voice too
  bool loop() const { return loop_; }
  void set_volume(float volume) { volume_ = volume; }  // linear gain, 1 = as recorded
  float volume() const { return volume_; }
  void set_pitch(float pitch) { pitch_ = pitch; }  // playback rate factor, 1 = as recorded
  float pitch() const { return pitch_; }
  void set_spatial_blend(float blend) { spatial_blend_ = blend; }  // 0 flat .. 1 fully 3-D
  float spatial_blend() const { return spatial_blend_; }
  void set_min_distance(float metres) { min_distance_ = metres; }  // full volume inside this, m
  float min_distance() const { return min_distance_; }
  void set_max_distance(float metres) { max_distance_ = metres; }  // attenuation stops here, m
  float max_distance() const { return max_distance_; }
  void set_position(const glm::vec3& world) { position_ = world; }  // world position, m
  const glm::vec3& position() const { return position_; }

  // Starts clip() from the beginning (restarting it if it plays). No clip: nothing happens.
  void play();
  // Stops the main voice and every one-shot.
  void stop();
  // Plays `clip` once on a pooled voice at volume() x volume_scale, without touching the main
  // voice. A null clip does nothing.
  void play_one_shot(const AudioClip* clip, float volume_scale = 1.0f);
  // True from play() or play_one_shot() until the clip (and every one-shot) has ended, or stop().
  bool is_playing() const;
  // Seconds into the main voice's clip (0 when it is not playing).
  float time() const;

  // The gain sent to OpenAL for the main voice under the current listener (before the global
  // listener volume): volume x distance attenuation, blended by spatial_blend. Exposed because it
  // is the one number that decides what a player hears and tests check it without a device.
  float effective_gain() const;

  // Called at the start of this emitter's part of every AudioSystem::sync(), before anything
  // reaches OpenAL: the owning component copies its fields and its object's position in here,
  // so the sound follows the state at the end of the frame, whoever wrote it last.
  void set_sync_hook(std::function<void(AudioEmitter&)> hook) { sync_hook_ = std::move(hook); }

 private:
  friend class AudioSystem;

  struct Voice {
    std::shared_ptr<const audio_detail::ClipData> clip;
    float volume_scale = 1.0f;
    bool active = false;         // sounding, or about to at the next sync
    bool start_pending = false;  // (re)start at the next sync
    double elapsed = 0.0;        // clip seconds played, when no AL source drives this voice
    std::uint64_t serial = 0;    // start order, to replace the oldest one-shot
    unsigned source = 0;         // AL source name while one is held
    // Last values sent to the AL source, to skip redundant calls.
    float sent_gain = -1.0f, sent_pitch = -1.0f, sent_radius = -1.0f;
    glm::vec3 sent_position{1e30f};
    int sent_loop = -1;
  };

  // Called by AudioSystem::sync(): `dt` is real seconds since the previous sync.
  void sync(double dt);
  void sync_voice(Voice& voice, bool loop, double dt, float gain, float pitch, const glm::vec3& al_position,
                  float radius);
  void release(Voice& voice);
  float spatial_gain() const;

  AudioSystem* system_ = nullptr;
  Ref<AudioClip> clip_;
  std::function<void(AudioEmitter&)> sync_hook_;
  bool loop_ = false;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float spatial_blend_ = 0.0f;
  float min_distance_ = 1.0f;
  float max_distance_ = 500.0f;
  glm::vec3 position_{0.0f};

  Voice main_;
  std::array<Voice, kOneShotVoices> shots_;
  std::uint64_t next_serial_ = 1;
  bool resume_in_frame_ = false;  // stop() caught a sounding main voice in this frame
};

}  // namespace engine
