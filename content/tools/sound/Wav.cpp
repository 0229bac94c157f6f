/*
 * Turns a mono or stereo Sound into a 16-bit PCM WAV file. The header and the interleaved samples
 * are assembled in memory, then written in one call. Unsupported channel layouts are refused
 * before the path is opened, so they leave an existing file untouched.
 */
#include "content/tools/sound/Dsp.h"

#include <cstdio>
#include <cstring>

namespace synth {
namespace {

void put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back((unsigned char)(v & 0xFF));
  b.push_back((unsigned char)((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put_id(std::vector<unsigned char>& b, const char* id) { b.insert(b.end(), id, id + 4); }

}  // namespace

bool write_wav(const std::string& path, const Sound& sound, std::string& error) {
  const size_t channels = sound.channels.size();
  if (channels == 0 || channels > 2) {
    error = path + ": " + std::to_string(channels) + " channels (mono or stereo only)";
    return false;
  }
  const size_t frames = sound.channels[0].size();
  for (const Buffer& c : sound.channels)
    if (c.size() != frames) {
      error = path + ": channels differ in length";
      return false;
    }
  std::vector<unsigned char> b;
  b.reserve(44 + frames * channels * 2);
  const unsigned data_bytes = unsigned(frames * channels * 2);
  put_id(b, "RIFF");
  // This size leaves out the 8 bytes of the RIFF id and the size itself: 100 mono frames give 200
  // data bytes and 236 here.
  put32(b, 36 + data_bytes);
  put_id(b, "WAVE");
  put_id(b, "fmt ");
  put32(b, 16);
  put16(b, 1);
  put16(b, unsigned(channels));
  put32(b, kRate);
  put32(b, unsigned(kRate * channels * 2));
  put16(b, unsigned(channels * 2));
  put16(b, 16);
  put_id(b, "data");
  put32(b, data_bytes);
  Rng dither(0x5EED);
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < channels; ++c) {
      double v = sound.channels[c][i] * 32767.0 + (dither.uniform() - dither.uniform());
      // Clamp after adding the dither: noise can push a full-scale sample past 32767, which would
      // not fit the 16-bit cast.
      long q = std::lround(std::clamp(v, -32768.0, 32767.0));
      put16(b, unsigned(std::uint16_t(std::int16_t(q))));
    }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": cannot open for writing: " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Close even after a short write, and count its result, since buffered bytes may fail only when
  // flushed.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = path + ": write failed";
  return ok;
}

}  // namespace synth
