/*
 * Opens the sound card's input through PortAudio and lists the inputs it finds. startInput turns a
 * failed start of PortAudio into this input's own refusal, findInput turns a name into a device
 * index, and the DeviceSource constructor opens a mono float stream whose user data is the object
 * itself. From then on PortAudio's callback hands each block to take, which pushes it into the
 * ring and counts what did not fit, while the program drains the ring through read. The destructor
 * stops the stream before any member is destroyed, so the callback never reaches a ring that is
 * gone.
 */
#include "audio/deviceInput.h"

#include <portaudio.h>

#include <cmath>

#include "audio/device.h"
#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

// The input is asked for at the rate the output uses; the sound server
// converts when the hardware runs at another.
constexpr int kInputRate = kDeviceRate;
// The ring holds this much sound at the rate asked for: the program may
// stand still this long (a busy machine) before anything heard is lost.
constexpr double kRingSeconds = 4;

// The %s is filled by fillIn with a reason; the same text serves a failed start, a missing default
// input and a stream that would not open or start.
constexpr std::string_view kNoInput =
    "\nError: no sound input could be opened (%s).\nDecode a recording with -decode=FILE "
    "instead, or pick an input with -device=NAME (-device=list shows them).\n";
constexpr std::string_view kNoSuchInput =
    "\nError: no sound input is named <%s>. -device=list -decode=mic shows the inputs found.\n";

// Catches the output side's refusal only to replace its message: the exit code stays kExitFailure,
// but the advice points to -decode=FILE and to the inputs.
void startInput() {
  try {
    startPortAudio();
  } catch (const Refusal&) {
    throw Refusal{kExitFailure, fillIn(kNoInput, {"the audio system did not start"})};
  }
}

// Runs on PortAudio's audio thread; source is the DeviceSource given to Pa_OpenStream, and
// returning paContinue keeps the stream running whatever take did.
int callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* source) {
  static_cast<DeviceSource*>(source)->take(static_cast<const float*>(input), frames);
  return paContinue;
}

// Matches the whole name exactly, and only among devices with at least one input channel, so an
// output of the same name is never picked; an empty name gives the default, which may be
// paNoDevice, and the caller checks for that.
PaDeviceIndex findInput(const std::string& name) {
  if (name.empty()) return Pa_GetDefaultInputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxInputChannels > 0 && name == info->name) return i;
  }
  throw Refusal{kExitFailure, fillIn(kNoSuchInput, {name})};
}

}  // namespace

std::vector<InputDevice> listInputDevices() {
  startInput();
  std::vector<InputDevice> devices;
  // The default is found by index, so at most one entry is marked, and none when the system has no
  // default input.
  const PaDeviceIndex preferred = Pa_GetDefaultInputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxInputChannels <= 0) continue;
    devices.push_back({info->name, i == preferred});
  }
  return devices;
}

std::string formatInputList(const std::vector<InputDevice>& devices) {
  if (devices.empty())
    return "No sound input was found. Decode a recording with -decode=FILE instead.\n";
  std::string text = "Sound inputs (-device=NAME with -decode=mic):\n";
  for (const InputDevice& device : devices)
    text += "  " + device.name + (device.isDefault ? "  (default: used without -device)\n" : "\n");
  return text;
}

DeviceSource::DeviceSource(const std::string& name)
    : rate_(kInputRate), ring_(static_cast<size_t>(kRingSeconds * kInputRate)) {
  startInput();
  const PaDeviceIndex device = findInput(name);
  if (device == paNoDevice)
    throw Refusal{kExitFailure, fillIn(kNoInput, {"the system has no default input"})};
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  name_ = info->name;
  PaStreamParameters in{};
  in.device = device;
  in.channelCount = 1;
  in.sampleFormat = paFloat32;
  in.suggestedLatency = info->defaultLowInputLatency;
  PaStream* stream = nullptr;
  PaError e = Pa_OpenStream(&stream, &in, nullptr, rate_, paFramesPerBufferUnspecified, paNoFlag,
                            callback, this);
  // When 48000 Hz is refused, the device's own default rate is tried, so callers must use
  // sampleRate() rather than assume kInputRate.
  if (e != paNoError) {
    // Some hardware runs at one rate only; the decoder reads any.
    rate_ = static_cast<int>(std::lround(info->defaultSampleRate));
    e = Pa_OpenStream(&stream, &in, nullptr, rate_, paFramesPerBufferUnspecified, paNoFlag,
                      callback, this);
  }
  // Opening and starting share one error path, so a stream that opened but would not start is
  // closed before the throw; stream_ is set only on success, which is what the destructor tests.
  if (e == paNoError) e = Pa_StartStream(stream);
  if (e != paNoError) {
    if (stream != nullptr) Pa_CloseStream(stream);
    throw Refusal{kExitFailure, fillIn(kNoInput, {Pa_GetErrorText(e)})};
  }
  stream_ = stream;
}

DeviceSource::~DeviceSource() {
  if (stream_ == nullptr) return;
  // Abort rather than stop: whatever the device still holds is discarded instead of played out,
  // and the callback has stopped once it returns.
  Pa_AbortStream(static_cast<PaStream*>(stream_));
  Pa_CloseStream(static_cast<PaStream*>(stream_));
}

void DeviceSource::take(const float* in, unsigned long frames) {
  // push returns how many samples fitted; the rest are lost and counted, so 512 frames arriving
  // with 200 free slots add 312 to dropped_.
  if (in == nullptr) return;
  const size_t kept = ring_.push({in, frames});
  if (kept < frames) dropped_.fetch_add(static_cast<int64_t>(frames - kept));
}

}  // namespace kc
