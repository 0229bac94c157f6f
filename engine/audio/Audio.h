#pragma once
// Wiring the audio module into the engine: the component types, the subsystem that syncs audio
// at the end of every frame, and the loader that finds clips by name.
//
//   engine::register_audio_components();
//   engine::install_audio(runtime, engine::AudioDevice::open_default());
//   engine::install_clip_loader(runtime.assets(), content_dir + "/sounds");

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"

#include <memory>
#include <string>

namespace engine {

// Syncs the audio system at the end of each frame (after destruction, so sounds of destroyed
// objects never reach OpenAL) on the real-time clock, and points it at the active listener.
// It owns the system and makes it AudioSystem::current() while it lives.
class AudioSubsystem : public Subsystem {
 public:
  explicit AudioSubsystem(std::unique_ptr<AudioDevice> device);
  ~AudioSubsystem() override;

  AudioSystem& system() { return system_; }
  void end_frame(World& world) override;

 private:
  AudioSystem system_;
  double clock_ = 0.0;  // real seconds since the subsystem was installed
};

// Registers AudioSource and AudioListener in the field registry ("AudioSource", "AudioListener").
void register_audio_components();

// Adds the audio subsystem to `runtime` (null device: silent). Returns it.
AudioSubsystem* install_audio(Runtime& runtime, std::unique_ptr<AudioDevice> device);

// Makes `assets` load AudioClip "<name>" from "<directory>/<name>.wav" on first use. A missing
// or broken file logs an error naming the file and reads as no asset.
void install_clip_loader(Assets& assets, std::string directory);

}  // namespace engine
