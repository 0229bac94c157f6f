#pragma once
// The audio listener component, on the camera that hears the scene. Of the enabled listeners
// on active objects, the one enabled most recently is the ears (switching cameras enables the
// new one's listener); with none, the last pose stays.
//
// The global listener volume belongs to the audio system, not to any listener, so it persists
// across scene loads (the pause menu sets 0, the next race's start sets 1).

#include "engine/core/Component.h"

#include <vector>

namespace engine {

template <class T> class TypeBuilder;

class AudioListener : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) : Component(other) {}
  ~AudioListener() override;

  // Global listener volume (linear gain on everything heard). Reads back exactly; without an
  // audio system it is kept here until one exists.
  static float volume();
  static void set_volume(float volume);

  // The listener that hears now, or null.
  static AudioListener* active();

  void on_enable() override;
  void on_disable() override;

  static void reflect(TypeBuilder<AudioListener>&) {}

 private:
  static std::vector<AudioListener*>& enabled_listeners();
};

}  // namespace engine
