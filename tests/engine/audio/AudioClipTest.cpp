/*
 * These tests build WAV files in memory, byte by byte, and check what AudioClip makes of them. A
 * Wav value describes one file, and build() turns it into bytes; tests copy a good Wav and change
 * a field or two, so each case differs from a working file in a known way. Good files are compared
 * by channels, rate, frames and exact samples, while broken ones must throw an AudioClipError that
 * names the file and the fault. The last tests cover loading from disk and building a clip
 * straight from samples.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using engine::AudioClip;
using engine::AudioClipError;
using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits with the low byte first, as WAV requires; 0xFFFE becomes FE FF. Higher
// bits are dropped by the casts.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so shorter ids need their padding space, as in
// "fmt ".
void put_id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
void put_float(Bytes& b, float f) {
  std::uint32_t u;
  // Copies the bit pattern; a numeric cast would turn 0.25f into 0.
  std::memcpy(&u, &f, 4);
  put32(b, u);
}

// The pieces of a WAV file, each overridable to make a broken one.
struct Wav {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 48000;
  std::uint16_t bits = 16;
  int block = -1;  // -1: channels x bits / 8
  Bytes payload;   // raw data chunk bytes
  int data_size = -1;  // -1: payload size
  bool extensible = false;
  bool with_fmt = true, with_data = true;
  bool odd_chunk_first = false;  // a 3-byte LIST chunk (padded to 4) before fmt

  // Writes the header, then the optional chunks, and fills in the RIFF size last, once the total
  // is known. Nothing is validated here, so inconsistent fields reach the decoder as they are.
  Bytes build() const {
    Bytes b;
    put_id(b, "RIFF");
    put32(b, 0);  // patched below
    put_id(b, "WAVE");
    if (odd_chunk_first) {
      put_id(b, "LIST");
      // The size says 3 although four bytes follow: chunks start on even offsets and the pad byte
      // is not counted. A reader that skips only 3 bytes would look for "fmt " one byte too early.
      put32(b, 3);
      b.insert(b.end(), {'a', 'b', 'c', 0});
    }
    if (with_fmt) {
      put_id(b, "fmt ");
      // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size, then the 22
      // bytes it announces (2 for valid bits, 4 for the channel mask, 16 for the GUID).
      put32(b, extensible ? 40 : 16);
      put16(b, extensible ? 0xFFFE : format);
      put16(b, channels);
      put32(b, rate);
      // Integer division: 16-bit stereo gives 4, while 12-bit mono gives 1, too small for a
      // sample.
      std::uint16_t blk = block >= 0 ? std::uint16_t(block) : std::uint16_t(channels * bits / 8);
      put32(b, rate * blk);
      put16(b, blk);
      put16(b, bits);
      if (extensible) {
        put16(b, 22);
        put16(b, bits);
        put32(b, 0);
        put16(b, format);  // sub-format GUID: tag then the fixed tail
        const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
      }
    }
    if (with_data) {
      put_id(b, "data");
      // A data_size set by the test can claim more bytes than the payload holds, which is how the
      // truncated case is made.
      put32(b, data_size >= 0 ? std::uint32_t(data_size) : std::uint32_t(payload.size()));
      b.insert(b.end(), payload.begin(), payload.end());
    }
    // The RIFF size leaves out the id and the size field itself. Four 16-bit mono samples make 12
    // + 24 + 16 = 52 bytes, so 44 is stored. The memcpy uses the host's byte order, so it matches
    // put32 only on a little-endian machine.
    std::uint32_t riff = std::uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
  }
};

Bytes pcm16(std::initializer_list<int> values) {
  Bytes b;
  // Going through int16_t and uint16_t keeps the two's complement bits: -32768 becomes 0x8000,
  // stored as 00 80.
  for (int v : values) put16(b, std::uint32_t(std::uint16_t(std::int16_t(v))));
  return b;
}

Bytes f32(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) put_float(b, v);
  return b;
}

// One valid file and everything its decoded clip must report; samples are interleaved, so their
// number is frames times channels.
struct GoodCase {
  const char* label;
  Wav wav;
  int channels;
  int rate;
  std::int64_t frames;
  std::vector<float> samples;
};

TEST(AudioClipWav, DecodesEverySupportedLayout) {
  Wav mono16;
  mono16.rate = 22050;
  // Samples are divided by 32768, so 16384 gives 0.5 and -32768 gives exactly -1, while 32767
  // stays just below 1.
  mono16.payload = pcm16({0, 16384, -32768, 32767});
  Wav stereo16 = mono16;
  // The payload stays the same, so its four samples now make two frames.
  stereo16.channels = 2;
  stereo16.rate = 44100;
  Wav float_mono;
  float_mono.format = 3;
  float_mono.bits = 32;
  float_mono.payload = f32({0.25f, -1.0f, 0.5f});
  Wav float_ext = float_mono;
  float_ext.extensible = true;
  float_ext.channels = 1;
  Wav float_nan = float_mono;
  float_nan.payload = f32({0.5f, std::numeric_limits<float>::quiet_NaN()});
  Wav u8;
  u8.bits = 8;
  // Eight-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives 127/128.
  u8.payload = {128, 0, 255};
  Wav s24;
  s24.bits = 24;
  // Low byte first, the two samples are 0x400000 and 0x800000; over 2^23 the first is 0.5, and the
  // second has its sign bit set and gives -1.
  s24.payload = {0x00, 0x00, 0x40, 0x00, 0x00, 0x80};  // +0.5, -1
  Wav padded = mono16;
  padded.odd_chunk_first = true;
  Wav trailing_byte = mono16;  // a data chunk with a half frame at the end: the half is dropped
  // Nine bytes at two per frame leave four whole frames.
  trailing_byte.payload.push_back(7);

  const std::vector<GoodCase> cases = {
      {"16-bit mono", mono16, 1, 22050, 4, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
      {"16-bit stereo", stereo16, 2, 44100, 2, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
      {"float mono", float_mono, 1, 48000, 3, {0.25f, -1.0f, 0.5f}},
      {"extensible float", float_ext, 1, 48000, 3, {0.25f, -1.0f, 0.5f}},
      {"float NaN reads as silence", float_nan, 1, 48000, 2, {0.5f, 0.0f}},
      {"8-bit unsigned", u8, 1, 48000, 3, {0.0f, -1.0f, 127.0f / 128.0f}},
      {"24-bit", s24, 1, 48000, 2, {0.5f, -1.0f}},
      {"odd-sized chunk before fmt", padded, 1, 22050, 4, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
      {"half frame at the end", trailing_byte, 1, 22050, 4, {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = c.wav.build();
    auto clip = AudioClip::decode_wav(bytes, "good.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->frames(), c.frames);
    EXPECT_FLOAT_EQ(clip->length(), float(double(c.frames) / c.rate));
    // Exact equality works because the integer formats are divided by powers of two, which loses
    // nothing in a float.
    EXPECT_EQ(clip->samples(), c.samples);
  }
}

TEST(AudioClipWav, BrokenFilesNameTheFileAndTheFault) {
  Wav base;
  base.payload = pcm16({1, 2, 3, 4});
  struct BadCase {
    const char* label;
    Bytes bytes;
    const char* fragment;
  };
  std::vector<BadCase> cases;
  cases.push_back({"empty", {}, "not a WAV file"});
  {
    Bytes b = base.build();
    // Offset 8 is the form type after "RIFF" and the size; the rest of the file stays valid.
    std::memcpy(b.data() + 8, "AVI ", 4);
    cases.push_back({"not WAVE", b, "not a WAV file"});
  }
  {
    Wav w = base;
    w.with_fmt = false;
    cases.push_back({"no fmt", w.build(), "no fmt chunk"});
  }
  {
    Wav w = base;
    w.with_data = false;
    cases.push_back({"no data", w.build(), "no data chunk"});
  }
  {
    Wav w = base;
    w.data_size = 1000;
    cases.push_back({"truncated data", w.build(), "claims 1000 bytes"});
  }
  {
    Wav w = base;
    w.channels = 3;
    // Three samples fill one whole frame of three channels, so only the channel count is at fault.
    w.payload = pcm16({1, 2, 3});
    cases.push_back({"three channels", w.build(), "3 channels"});
  }
  {
    Wav w = base;
    w.format = 2;
    cases.push_back({"ADPCM", w.build(), "sample format 2"});
  }
  {
    Wav w = base;
    w.format = 3;
    w.bits = 64;
    cases.push_back({"double", w.build(), "64-bit samples"});
  }
  {
    Wav w = base;
    // The derived block align is wrong here as well, yet the message has to name the bit depth.
    w.bits = 12;
    cases.push_back({"12-bit", w.build(), "12-bit samples"});
  }
  {
    Wav w = base;
    // A 16-bit mono frame takes 2 bytes, so a block align of 3 contradicts the other fields.
    w.block = 3;
    cases.push_back({"block align", w.build(), "block align 3"});
  }
  {
    Wav w = base;
    w.rate = 0;
    cases.push_back({"rate 0", w.build(), "sample rate 0"});
  }
  {
    Bytes b = base.build();
    // The fmt body starts at byte 20, so 10 of its 16 bytes are left.
    b.resize(30);  // cut inside the fmt chunk
    cases.push_back({"cut in fmt", b, "fmt "});
  }
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      AudioClip::decode_wav(c.bytes, "sounds/broken.wav");
      ADD_FAILURE() << "decoded";
    } catch (const AudioClipError& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so the message must begin
      // with the file name.
      EXPECT_EQ(what.rfind("sounds/broken.wav: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
    }
  }
}

TEST(AudioClipWav, LoadsFromDiskNamedByStemAndNamesMissingFiles) {
  auto dir = std::filesystem::temp_directory_path() / ("audio_clip_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Wav w;
  w.payload = pcm16({100, 200});
  Bytes b = w.build();
  std::string path = (dir / "engine_low.wav").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before load_wav opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  auto clip = AudioClip::load_wav(path);
  EXPECT_EQ(clip->name(), "engine_low");
  EXPECT_EQ(clip->frames(), 2);

  std::string missing = (dir / "nope.wav").string();
  try {
    AudioClip::load_wav(missing);
    ADD_FAILURE() << "loaded a missing file";
  } catch (const AudioClipError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

TEST(AudioClip, FromSamplesRejectsBadShapes) {
  // In turn: three samples do not divide into stereo frames, three channels are refused, and so is
  // a rate of 0.
  EXPECT_THROW(AudioClip::from_samples("x", {0.0f, 0.0f, 0.0f}, 2, 48000), AudioClipError);
  EXPECT_THROW(AudioClip::from_samples("x", {0.0f}, 3, 48000), AudioClipError);
  EXPECT_THROW(AudioClip::from_samples("x", {0.0f}, 1, 0), AudioClipError);
  auto clip = AudioClip::from_samples("x", {0.0f, 1.0f, 0.5f, 0.5f}, 2, 8000);
  EXPECT_EQ(clip->frames(), 2);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f / 8000.0f);
}

}  // namespace
