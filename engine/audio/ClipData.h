#pragma once
// Internal to engine/audio: the samples of a clip and its OpenAL buffers. Held by the AudioClip
// asset and by every voice playing it, so destroying the asset (every reference then reads as
// none) never pulls a buffer from under a sounding voice; the buffers go with the last holder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio_detail {

class AlContext;

struct ClipData {
  std::string name;            // for log lines
  std::vector<float> samples;  // interleaved, -1..1
  int channels = 1;
  int frequency = 48000;
  std::int64_t frames = 0;

  ClipData() = default;
  ClipData(const ClipData&) = delete;
  ClipData& operator=(const ClipData&) = delete;
  ~ClipData();

  double length() const { return double(frames) / double(frequency); }
  // The AL buffer on `context`, made on first call; 0 if AL refused it.
  unsigned buffer_for(const std::shared_ptr<AlContext>& context) const;

 private:
  struct Buffer {
    std::shared_ptr<AlContext> context;
    unsigned name;
  };
  mutable std::vector<Buffer> buffers_;  // one per device that played the clip
};

}  // namespace engine::audio_detail
