#pragma once
// A sound asset: PCM samples in memory plus, per audio device that plays it, an OpenAL buffer
// made on first use (or ahead of time with upload()). Clips are assets: shared by reference,
// found by name through the asset registry, and referenced with Ref<AudioClip>, which reads as
// none once the clip is destroyed (a voice already playing it finishes normally).
//
// WAV files load from 8-, 16-, 24- and 32-bit integer PCM and 32-bit float, mono or stereo, at
// any sample rate (OpenAL resamples). Errors throw AudioClipError whose message starts with the
// file's name and says what is wrong.

#include "engine/core/Asset.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class AudioDevice;
namespace audio_detail {
struct ClipData;
}

class AudioClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioClip : public Asset {
 public:
  // Reads a WAV file. The clip's name is the file name without directory and extension.
  static std::shared_ptr<AudioClip> load_wav(const std::string& path);
  // Decodes WAV bytes; `name` labels the clip and every error message.
  static std::shared_ptr<AudioClip> decode_wav(std::span<const std::uint8_t> bytes, const std::string& name);
  // A clip from interleaved samples (1 or 2 channels, frequency > 0); throws AudioClipError on
  // bad arguments. Non-finite samples become silence.
  static std::shared_ptr<AudioClip> from_samples(std::string name, std::vector<float> samples, int channels,
                                                 int frequency);

  ~AudioClip() override;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  int channels() const;            // 1 or 2
  int frequency() const;           // sample rate, Hz
  std::int64_t frames() const;     // samples per channel
  float length() const;            // seconds
  const std::vector<float>& samples() const;  // interleaved, -1..1

  // Makes the OpenAL buffer for `device` now instead of at first play (avoids a hitch
  // mid-race). No effect on a device without AL.
  void upload(const AudioDevice& device) const;

  // Internal: the shared sample data voices hold while they play.
  const std::shared_ptr<const audio_detail::ClipData>& data() const { return data_; }

 private:
  explicit AudioClip(std::shared_ptr<audio_detail::ClipData> data);
  static std::shared_ptr<AudioClip> make(std::string name, std::vector<float> samples, int channels, int frequency);
  std::shared_ptr<const audio_detail::ClipData> data_;
};

}  // namespace engine
