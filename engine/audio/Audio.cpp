/*
 * Connects the audio system to a runtime and to the asset loader. The subsystem passes the
 * listener's pose to the system and syncs it once per frame, and the clip loader uploads to
 * whichever system is current when a clip is first loaded.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

#include <filesystem>

namespace engine {

AudioSubsystem::AudioSubsystem(std::unique_ptr<AudioDevice> device) : system_(std::move(device)) {
  // The volume is static state of AudioListener, so a value set before this subsystem existed is
  // picked up here.
  system_.set_volume(AudioListener::volume());
  AudioSystem::set_current(&system_);
}

AudioSubsystem::~AudioSubsystem() {
  // Clears the pointer only if it is still this system, so a subsystem installed later keeps its
  // place.
  if (AudioSystem::current() == &system_) AudioSystem::set_current(nullptr);
}

void AudioSubsystem::end_frame(World& world) {
  if (AudioListener* ears = AudioListener::active()) {
    const Transform& t = ears->transform();
    system_.set_listener(t.position(), t.forward(), t.up());
  }
  // Unscaled time keeps the audio clock running while the game's time scale is 0.
  clock_ += double(world.runtime().time().unscaled_delta_time());
  system_.sync(clock_);
}

void register_audio_components() {
  register_component<AudioSource>("AudioSource");
  register_component<AudioListener>("AudioListener");
}

AudioSubsystem* install_audio(Runtime& runtime, std::unique_ptr<AudioDevice> device) {
  return runtime.add_subsystem(std::make_unique<AudioSubsystem>(std::move(device)));
}

void install_clip_loader(Assets& assets, std::string directory) {
  assets.set_loader<AudioClip>([directory = std::move(directory)](const std::string& name) -> std::shared_ptr<AudioClip> {
    // Names are plain file names: a separator or ".." would reach outside the sound directory.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
      log::error("audio: clip name \"" + name + "\" is not a plain file name");
      return nullptr;
    }
    const std::string path = (std::filesystem::path(directory) / (name + ".wav")).string();
    try {
      auto clip = AudioClip::load_wav(path);
      // Without a current system the clip is still returned, just not uploaded here.
      if (AudioSystem* s = AudioSystem::current()) clip->upload(s->device());
      return clip;
    } catch (const AudioClipError& e) {
      // Only AudioClipError becomes a null asset; other exceptions reach the caller.
      log::error(std::string("audio: ") + e.what());
      return nullptr;
    }
  });
}

}  // namespace engine
