#pragma once
// Internal to engine/audio: one OpenAL device with its context. Shared by the AudioDevice that
// opened it and by every clip buffer and source made on it, so the context outlives the last AL
// object that needs it, whatever order the owners are destroyed in.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

namespace engine::audio_detail {

class AlContext {
 public:
  AlContext(ALCdevice* device, ALCcontext* context, bool loopback, LPALCRENDERSAMPLESSOFT render);
  ~AlContext();
  AlContext(const AlContext&) = delete;
  AlContext& operator=(const AlContext&) = delete;

  // AL calls act on the current context; several devices may live in one process (tests open
  // fresh loopback devices), so every entry point that talks to AL makes its own one current.
  void make_current() const;

  ALCdevice* device() const { return device_; }
  bool loopback() const { return loopback_; }
  bool float_buffers() const { return float_buffers_; }
  bool source_radius() const { return source_radius_; }
  // Renders `frames` stereo float frames into `out` (loopback devices only).
  void render(float* out, int frames) const;

 private:
  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  LPALCRENDERSAMPLESSOFT render_;
  bool float_buffers_ = false;
  bool source_radius_ = false;
};

}  // namespace engine::audio_detail
