#pragma once
// The sound output. Three kinds:
//  - the default device: the system's sound card through OpenAL Soft; when none can be opened
//    (no card, a CI machine, a server) the game runs silent and the log says so once;
//  - a loopback device: OpenAL mixes into memory on request (float stereo), so tests hear
//    exactly what a player would, deterministically and faster than real time;
//  - none: no OpenAL at all. Sources, clips and the listener keep their full C++ behaviour and
//    play time still advances; nothing is heard.

#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace audio_detail {
class AlContext;
}

class AudioDevice {
 public:
  enum class Kind { None, Default, Loopback };

  // Opens the default output device; falls back to a None device (and one log warning) when
  // OpenAL cannot open one. Never returns null.
  static std::unique_ptr<AudioDevice> open_default();
  // Opens an in-memory device mixing float stereo at `frequency` Hz. Falls back to None (with a
  // warning) only when the OpenAL library lacks the loopback extension.
  static std::unique_ptr<AudioDevice> open_loopback(int frequency = 48000);
  static std::unique_ptr<AudioDevice> none();

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  Kind kind() const { return kind_; }
  // True when sound actually reaches OpenAL (Default or Loopback).
  bool has_al() const { return context_ != nullptr; }
  // Output sample rate in Hz (0 for None).
  int frequency() const { return frequency_; }
  // The device's name as OpenAL reports it ("none" without AL).
  const std::string& name() const { return name_; }

  // Loopback only: mixes the next `frames` frames and returns them interleaved left, right
  // (2 x frames floats, nominally -1..1). Other kinds return `frames` frames of silence, so a
  // test script runs unchanged on every kind.
  std::vector<float> render(int frames);

  // Internal: the shared AL context (null for None).
  const std::shared_ptr<audio_detail::AlContext>& context() const { return context_; }

 private:
  AudioDevice(Kind kind, std::shared_ptr<audio_detail::AlContext> context, int frequency, std::string name);

  Kind kind_;
  std::shared_ptr<audio_detail::AlContext> context_;
  int frequency_;
  std::string name_;
};

}  // namespace engine
