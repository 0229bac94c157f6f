/*
 * Turns WAV bytes or caller-supplied floats into one in-memory form, interleaved float samples,
 * and hands them to OpenAL on demand. load_wav reads a file and passes it to decode_wav, which
 * walks the chunks first and validates and converts afterwards; decode_wav and from_samples both
 * finish in make, which fills the shared ClipData. Bad input throws through fail before a clip
 * exists, whereas OpenAL trouble is only logged and yields buffer 0. buffer_for keeps one buffer
 * per context, made on the first request, and the ClipData destructor deletes them.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AlContext.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipData.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// WAV files are capped at 4 GiB by their 32-bit sizes; a clip that long is certainly an error.
constexpr std::uint64_t kMaxFrames = std::uint64_t(1) << 28;

// Building the value byte by byte reads little-endian data on any host and at any alignment: the
// bytes 0x44 0xAC give 0xAC44, or 44100.
std::uint16_t u16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

[[noreturn]] void fail(const std::string& name, const std::string& what) {
  throw AudioClipError(name + ": " + what);
}

// Integer formats scale by their negative full scale, so 16-bit 0x4000 (16384) reads as 0.5 and
// -32768 as exactly -1, while the positive peak stays just below 1. The caller has already checked
// the pairing of format and bits; the default case therefore means 32-bit integers.
float sample_at(const std::uint8_t* p, std::uint16_t format, std::uint16_t bits) {
  if (format == kFormatFloat) {
    float f;
    std::uint32_t raw = u32(p);
    std::memcpy(&f, &raw, sizeof f);
    // A NaN or infinity in a file would poison the mixer; read it as silence.
    return std::isfinite(f) ? f : 0.0f;
  }
  switch (bits) {
    case 8: return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
    case 16: return float(std::int16_t(u16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that the sign bit lands in bit 31, and the
      // shift back by 8 then extends the sign. Bytes 00 00 80 become 0x80000000, then -8388608,
      // which reads as -1.
      std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
      return float(v >> 8) / 8388608.0f;
    }
    default: return float(double(std::int32_t(u32(p))) / 2147483648.0);
  }
}

}  // namespace

namespace audio_detail {

// AL calls act on the current context, so each buffer's own context is made current before its
// name is deleted.
ClipData::~ClipData() {
  for (Buffer& b : buffers_) {
    b.context->make_current();
    ALuint buffer = b.name;
    alDeleteBuffers(1, &buffer);
  }
}

}  // namespace audio_detail

// The name is read through data_ because the parameter is already empty after the move.
AudioClip::AudioClip(std::shared_ptr<audio_detail::ClipData> data) : data_(std::move(data)) { set_name(data_->name); }

AudioClip::~AudioClip() = default;

int AudioClip::channels() const { return data_->channels; }
int AudioClip::frequency() const { return data_->frequency; }
std::int64_t AudioClip::frames() const { return data_->frames; }
float AudioClip::length() const { return float(data_->length()); }
const std::vector<float>& AudioClip::samples() const { return data_->samples; }

std::shared_ptr<AudioClip> AudioClip::from_samples(std::string name, std::vector<float> samples, int channels,
                                                   int frequency) {
  if (channels != 1 && channels != 2)
    fail(name, std::to_string(channels) + " channels; clips are mono or stereo");
  if (frequency <= 0) fail(name, "sample rate " + std::to_string(frequency) + " Hz is not positive");
  // Rejecting a partial frame here keeps the division in make exact: 5 samples in stereo would
  // otherwise count as 2 frames with one sample left over.
  if (samples.size() % size_t(channels) != 0) fail(name, "sample count is not a whole number of frames");
  for (float& s : samples)
    if (!std::isfinite(s)) s = 0.0f;
  return make(std::move(name), std::move(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::load_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot open the file");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail(path, "read error");
  // Decoding under the full path puts that path in error messages. Only the asset is renamed
  // afterwards, so "sounds/horn.wav" becomes "horn" while ClipData keeps the path, which the
  // messages in buffer_for then show.
  auto clip = decode_wav(bytes, path);
  clip->set_name(std::filesystem::path(path).stem().string());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::decode_wav(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    fail(name, "not a WAV file (no RIFF/WAVE header)");

  bool have_fmt = false;
  std::uint16_t format = 0, channels = 0, bits = 0, block = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t data_size = 0;

  // Chunks follow the 12-byte header, each an id, a 32-bit size and a body padded to even size.
  size_t pos = 12;
  // Fewer than 8 leftover bytes cannot hold a chunk header, so they end the walk without an error.
  // Unknown chunks are skipped, and a repeated fmt or data chunk replaces the earlier one.
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + pos;
    std::uint32_t size = u32(chunk + 4);
    size_t body = pos + 8;
    // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap, and
    // passing the test means the whole body lies inside the span.
    if (size > bytes.size() - body) {
      fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' claims " +
                     std::to_string(size) + " bytes but the file ends after " + std::to_string(bytes.size() - body));
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) fail(name, "fmt chunk is " + std::to_string(size) + " bytes, needs at least 16");
      const std::uint8_t* f = bytes.data() + body;
      format = u16(f);
      channels = u16(f + 2);
      rate = u32(f + 4);
      block = u16(f + 12);
      bits = u16(f + 14);
      if (format == kFormatExtensible) {
        if (size < 40) fail(name, "extensible fmt chunk is " + std::to_string(size) + " bytes, needs 40");
        format = u16(f + 24);  // first two bytes of the sub-format GUID carry the plain format tag
      }
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.data() + body;
      data_size = size;
    }
    // An odd body is followed by one pad byte, so a 5-byte body advances 6. If the file ends
    // without that pad, pos lands past the end and the loop stops.
    pos = body + size + (size & 1u);
  }

  // Validation waits until the walk is over, so fmt and data may come in either order.
  if (!have_fmt) fail(name, "no fmt chunk");
  if (data == nullptr) fail(name, "no data chunk");
  if (format != kFormatPcm && format != kFormatFloat)
    fail(name, "sample format " + std::to_string(format) + " unsupported (integer PCM or 32-bit float only)");
  if (channels != 1 && channels != 2)
    fail(name, std::to_string(channels) + " channels unsupported (mono or stereo only)");
  // The upper limit also keeps the later conversion of rate to int in range.
  if (rate == 0 || rate > 768000) fail(name, "sample rate " + std::to_string(rate) + " Hz out of range");
  bool bits_ok = format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bits_ok) fail(name, std::to_string(bits) + "-bit samples unsupported for format " + std::to_string(format));
  std::uint16_t bytes_per_sample = bits / 8;
  // Channels and bits are known to be nonzero by now, so a matching block is nonzero too and can
  // be divided by below. Stereo 16-bit must give 2 x 2 = 4.
  if (block != channels * bytes_per_sample)
    fail(name, "block align " + std::to_string(block) + " does not match " + std::to_string(channels) + " x " +
                   std::to_string(bits) + "-bit");

  // The division drops an incomplete last frame: 10 data bytes with a block of 4 give 2 frames,
  // and the last 2 bytes are ignored.
  std::uint64_t frames = data_size / block;
  if (frames > kMaxFrames) fail(name, "data chunk too long");
  std::vector<float> samples(size_t(frames) * channels);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = sample_at(data + i * bytes_per_sample, format, bits);
  return make(name, std::move(samples), channels, int(rate));
}

void AudioClip::upload(const AudioDevice& device) const {
  // The returned buffer name is not needed here; a failure is logged by buffer_for, and the next
  // request tries again.
  if (device.has_al()) data_->buffer_for(device.context());
}

std::shared_ptr<AudioClip> AudioClip::make(std::string name, std::vector<float> samples, int channels, int frequency) {
  auto data = std::make_shared<audio_detail::ClipData>();
  data->name = std::move(name);
  // The frame count must be taken before the samples are moved away on the next line.
  data->frames = std::int64_t(samples.size()) / channels;
  data->samples = std::move(samples);
  data->channels = channels;
  data->frequency = frequency;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(data)));
}

namespace audio_detail {

// Returns the buffer name for this context, or 0 when there is no context or OpenAL fails. A
// cached hit makes no AL calls and leaves the current context as it was. Failures are not cached.
unsigned ClipData::buffer_for(const std::shared_ptr<AlContext>& context) const {
  if (!context) return 0;
  for (const Buffer& b : buffers_)
    if (b.context == context) return b.name;
  context->make_current();
  // Clears any error left by earlier calls, which the check after alGenBuffers would otherwise
  // blame on this clip.
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    log::once("audio.buffer." + name, LogLevel::Error, "audio: clip '" + name + "': OpenAL refused a buffer");
    return 0;
  }
  // An empty clip still gets a valid (one-frame, silent) buffer so that sources can play it and
  // stop at once like any other clip.
  std::vector<float> silent;
  const std::vector<float>* src = &samples;
  if (samples.empty()) {
    silent.assign(size_t(channels), 0.0f);
    src = &silent;
  }
  if (context->float_buffers()) {
    ALenum format = channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    alBufferData(buffer, format, src->data(), ALsizei(src->size() * sizeof(float)), frequency);
  } else {
    // Without float support the samples are sent as 16-bit. Decoded float files may exceed 1, so
    // the clamp is what keeps the result within int16: 1.5 becomes 32767 and 0.5 becomes 16384.
    std::vector<std::int16_t> pcm(src->size());
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = std::int16_t(std::lround(std::clamp((*src)[i], -1.0f, 1.0f) * 32767.0f));
    ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(buffer, format, pcm.data(), ALsizei(pcm.size() * sizeof(std::int16_t)), frequency);
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    log::once("audio.buffer." + name, LogLevel::Error, "audio: clip '" + name + "': OpenAL rejected its samples");
    return 0;
  }
  // Recorded only after the upload succeeded, so lookups and the destructor see filled buffers
  // only.
  buffers_.push_back({context, buffer});
  return buffer;
}

}  // namespace audio_detail
}  // namespace engine
