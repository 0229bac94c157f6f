#pragma once
// The audio source component: plays clips at its object's position. Its fields are the
// component's own state and read back exactly what was written (the game smooths volume and
// pitch read-modify-write every frame); an AudioEmitter carries them to OpenAL once per frame,
// at the end of the frame, together with the object's position at that moment.
//
// play_on_awake starts the clip at the component's first enable. Disabling the component (or
// deactivating its object) stops it; destroying it silences it at once.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {

template <class T> class TypeBuilder;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);  // copies the settings, not the playback
  ~AudioSource() override;

  AudioClip* clip() const { return clip_.get(); }
  void set_clip(AudioClip* clip);  // a different clip stops the main voice
  bool loop() const { return loop_; }
  void set_loop(bool on) { loop_ = on; }
  bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool on) { play_on_awake_ = on; }
  float volume() const { return volume_; }  // linear gain
  void set_volume(float v) { volume_ = v; }
  float pitch() const { return pitch_; }  // rate factor; kept positive only inside OpenAL
  void set_pitch(float p) { pitch_ = p; }
  float spatial_blend() const { return spatial_blend_; }  // 0 flat .. 1 fully 3-D
  void set_spatial_blend(float b) { spatial_blend_ = b; }
  float min_distance() const { return min_distance_; }  // m
  void set_min_distance(float d) { min_distance_ = d; }
  float max_distance() const { return max_distance_; }  // m
  void set_max_distance(float d) { max_distance_ = d; }

  // Starts clip() from the beginning (restarting it when it plays).
  void play();
  // Stops the clip and every one-shot.
  void stop();
  // Plays `clip` once over whatever plays, at volume() x volume_scale.
  void play_one_shot(AudioClip* clip, float volume_scale = 1.0f);
  // True from play() or play_one_shot() until everything it started has ended, or stop().
  bool is_playing() const;
  // Seconds into the clip.
  float time() const;

  // The emitter behind the component (tests read its effective gain).
  AudioEmitter& emitter();

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  static void reflect(TypeBuilder<AudioSource>& t);

 private:
  // Copies the fields and the object's position into the emitter.
  void push(AudioEmitter& e);

  Ref<AudioClip> clip_;
  bool loop_ = false;
  bool play_on_awake_ = true;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float spatial_blend_ = 0.0f;
  float min_distance_ = 1.0f;
  float max_distance_ = 500.0f;

  std::unique_ptr<AudioEmitter> emitter_;  // made at awake (or at first use)
  bool enabled_once_ = false;
};

}  // namespace engine
