/*
 * Opens an OpenAL output, either the system default or an in-memory loopback, and falls back to a
 * silent device when a step of the opening fails. Each open function acquires the device, then its
 * context, and passes both to an AlContext, which owns them from then on. Until that point the
 * function itself closes the device on every failure path. A null context marks the silent device,
 * and render still returns the requested number of frames for it.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AlContext.h"
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace audio_detail {

// Takes ownership of both handles. The context has to be current first, because the extension
// queries and the distance model below apply to the current context.
AlContext::AlContext(ALCdevice* device, ALCcontext* context, bool loopback, LPALCRENDERSAMPLESSOFT render)
    : device_(device), context_(context), loopback_(loopback), render_(render) {
  make_current();
  // ClipData::buffer_for reads this flag to choose between uploading floats directly and
  // converting to 16-bit.
  float_buffers_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  source_radius_ = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") == AL_TRUE;
  // Distance attenuation is computed by the engine (it blends 2-D and 3-D per source), so AL's
  // own distance model is switched off rather than half-used.
  alDistanceModel(AL_NONE);
}

// The order matters: the context is released if current, then destroyed, and the device is closed
// last, since OpenAL refuses to close a device that still has contexts.
AlContext::~AlContext() {
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void AlContext::make_current() const {
  // The comparison skips a redundant switch, so callers can ask for the context before every group
  // of AL calls.
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void AlContext::render(float* out, int frames) const {
  // Returns without touching out, so the caller must have filled the buffer beforehand;
  // AudioDevice::render zeroes it.
  if (!loopback_ || render_ == nullptr || frames <= 0) return;
  make_current();
  render_(device_, out, frames);
}

}  // namespace audio_detail

namespace {

std::string alc_string(ALCdevice* device, ALCenum what) {
  // alcGetString may return null, and constructing a std::string from null is undefined, so null
  // becomes an empty string.
  const ALCchar* s = alcGetString(device, what);
  return s ? std::string(s) : std::string();
}

}  // namespace

AudioDevice::AudioDevice(Kind kind, std::shared_ptr<audio_detail::AlContext> context, int frequency, std::string name)
    : kind_(kind), context_(std::move(context)), frequency_(frequency), name_(std::move(name)) {}

AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::none() {
  // The null context is what has_al() tests, and 0 is the frequency reported for a device without
  // output.
  return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::None, nullptr, 0, "none"));
}

std::unique_ptr<AudioDevice> AudioDevice::open_default() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) {
    char code[16];
    // There is no device to ask after a failed open, so the error is read with a null handle.
    std::snprintf(code, sizeof code, "0x%X", unsigned(alcGetError(nullptr)));
    log::once("audio.no_device", LogLevel::Warning,
              std::string("audio: no sound device could be opened (OpenAL error ") + code + "); the game runs silent");
    return none();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    log::once("audio.no_device", LogLevel::Warning,
              "audio: the sound device '" + alc_string(device, ALC_DEVICE_SPECIFIER) +
                  "' opened but refused a context; the game runs silent");
    // No AlContext owns the device yet, so it is closed by hand. The message above reads the
    // device's name and therefore has to come before this.
    alcCloseDevice(device);
    return none();
  }
  ALCint frequency = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
  std::string name = alc_string(device, ALC_DEVICE_SPECIFIER);
  auto shared = std::make_shared<audio_detail::AlContext>(device, context, false, nullptr);
  log::info("audio: output '" + name + "' at " + std::to_string(frequency) + " Hz");
  return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::Default, std::move(shared), frequency, std::move(name)));
}

std::unique_ptr<AudioDevice> AudioDevice::open_loopback(int frequency) {
  if (frequency <= 0) {
    log::warning("audio: loopback frequency " + std::to_string(frequency) + " Hz is not positive; using 48000");
    frequency = 48000;
  }
  // A null device asks about the library itself, which is possible before anything is opened.
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    log::once("audio.no_loopback", LogLevel::Warning, "audio: OpenAL lacks ALC_SOFT_loopback; rendering silence");
    return none();
  }
  // These functions belong to an extension, so their addresses are looked up at run time. All
  // three are checked before the device is opened, which leaves nothing to clean up if one is
  // missing.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (open == nullptr || supported == nullptr || render == nullptr) {
    log::once("audio.no_loopback", LogLevel::Warning, "audio: OpenAL loopback entry points missing; rendering silence");
    return none();
  }
  ALCdevice* device = open(nullptr);
  if (device == nullptr) {
    log::warning("audio: the loopback device did not open; rendering silence");
    return none();
  }
  // The format is tested before the context is created, using the same channel layout, sample type
  // and rate that the attributes below request.
  if (supported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    log::warning("audio: loopback float stereo at " + std::to_string(frequency) + " Hz unsupported; rendering silence");
    alcCloseDevice(device);
    return none();
  }
  // Key and value pairs ended by a single 0. Float stereo has to match the buffer that
  // AudioDevice::render supplies, and HRTF is turned off so that the mix is plain stereo.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr) {
    log::warning("audio: the loopback device refused a context; rendering silence");
    alcCloseDevice(device);
    return none();
  }
  auto shared = std::make_shared<audio_detail::AlContext>(device, context, true, render);
  return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::Loopback, std::move(shared), frequency, "loopback"));
}

std::vector<float> AudioDevice::render(int frames) {
  if (frames <= 0) return {};
  // Two floats per frame, so 480 frames give 960 values. They start at zero, which is already the
  // silence returned when the device is not a loopback.
  std::vector<float> out(size_t(frames) * 2, 0.0f);
  if (context_ && context_->loopback()) context_->render(out.data(), frames);
  return out;
}

}  // namespace engine
