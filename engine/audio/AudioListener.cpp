/*
 * Keeps the enabled listeners in one shared list whose last entry is the one that hears, and
 * routes the global volume to the current audio system or, without one, to a file-level value.
 * Enabling appends; disabling and destruction erase, so a destroyed listener leaves no pointer
 * behind.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

// The volume set while no audio system exists; a system made later starts from it.
float g_pending_volume = 1.0f;

}  // namespace

std::vector<AudioListener*>& AudioListener::enabled_listeners() {
  static std::vector<AudioListener*> listeners;
  return listeners;
}

AudioListener::~AudioListener() { std::erase(enabled_listeners(), this); }

float AudioListener::volume() {
  if (AudioSystem* s = AudioSystem::current()) return s->volume();
  return g_pending_volume;
}

void AudioListener::set_volume(float volume) {
  // Stored even when a system exists, so volume() still has the last value set here once that
  // system is gone.
  g_pending_volume = volume;
  if (AudioSystem* s = AudioSystem::current()) s->set_volume(volume);
}

AudioListener* AudioListener::active() {
  auto& all = enabled_listeners();
  return all.empty() ? nullptr : all.back();
}

void AudioListener::on_enable() {
  auto& all = enabled_listeners();
  // Erasing first moves a listener enabled again to the back instead of listing it twice: A, B
  // becomes B, A.
  std::erase(all, this);
  all.push_back(this);
  if (all.size() > 1)
    log::once("audio.listeners", LogLevel::Warning,
              "audio: " + std::to_string(all.size()) +
                  " audio listeners are enabled; the one enabled last hears the scene");
}

void AudioListener::on_disable() { std::erase(enabled_listeners(), this); }

}  // namespace engine
