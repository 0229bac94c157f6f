#pragma once
// A sound asset: PCM samples in memory (interleaved float, -1..1) plus, per audio device that
// plays it, an OpenAL buffer made on first use (or ahead of time with upload()). Clips are shared
// by reference between sources (std::shared_ptr<const AudioClip>); a clip lives while any source
// or voice holds it.
//
// WAV files load from 8-, 16-, 24- and 32-bit integer PCM and 32-bit float, mono or stereo, at
// any sample rate (OpenAL resamples). Errors throw AudioClipError whose message starts with the
// file's name and says what is wrong.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class AudioDevice;
namespace audio_detail {
class AlContext;
}

class AudioClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AudioClip {
 public:
  // Reads a WAV file. The clip's name is the file name without directory and extension.
  static std::shared_ptr<AudioClip> load_wav(const std::string& path);
  // Decodes WAV bytes; `name` labels the clip and every error message.
  static std::shared_ptr<AudioClip> decode_wav(std::span<const std::uint8_t> bytes, const std::string& name);
  // A clip from interleaved samples (1 or 2 channels, frequency > 0); throws AudioClipError on
  // bad arguments.
  static std::shared_ptr<AudioClip> from_samples(std::string name, std::vector<float> samples, int channels,
                                                 int frequency);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }       // 1 or 2
  int frequency() const { return frequency_; }     // sample rate, Hz
  std::int64_t frames() const { return frames_; }  // samples per channel
  float length() const;                            // seconds
  const std::vector<float>& samples() const { return samples_; }  // interleaved, -1..1

  // Makes the OpenAL buffer for `device` now instead of at first play (avoids a hitch
  // mid-race). No effect on a device without AL.
  void upload(const AudioDevice& device) const;

  // Internal: the AL buffer name on `context`, made on first call; 0 if AL refused it.
  unsigned buffer_for(const std::shared_ptr<audio_detail::AlContext>& context) const;

 private:
  AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);

  struct Buffer {
    std::shared_ptr<audio_detail::AlContext> context;
    unsigned name;
  };

  std::string name_;
  std::vector<float> samples_;
  int channels_;
  int frequency_;
  std::int64_t frames_;
  mutable std::vector<Buffer> buffers_;  // one per device that played the clip
};

}  // namespace engine
