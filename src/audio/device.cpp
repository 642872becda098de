#include "audio/device.h"

#include <alsa/error.h>
#include <fcntl.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {

namespace {

// ALSA and JACK print their probing of every card they know on standard
// error while PortAudio starts, which would bury the program's own
// messages; standard error is pointed at /dev/null for that moment.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

constexpr std::string_view kNoOutput =
    "\nError: no sound output could be opened (%s).\nWrite the sound to a file with "
    "-audio=FILE instead, or pick an output with -device=NAME (-device=list shows them).\n";
constexpr std::string_view kNoSuchOutput =
    "\nError: no sound output is named <%s>. -device=list shows the outputs found.\n";

// Opening an output through a sound server (ALSA's plug-in for PulseAudio
// or PipeWire) starts the plug-in's own thread, which carries the samples
// from the device's buffer to the server. At normal priority a busy machine
// holds it back longer than the few milliseconds the buffer covers, and the
// server fills the hole with silence and drops what comes late: a dot
// lost, two characters run together. A thread starts with the scheduling
// of the thread that starts it, so the output is opened from a real-time
// thread where the system allows one (quietly as before where it does not).
class RealTimeWhileOpening {
 public:
  RealTimeWhileOpening() {
    raised_ = ::pthread_getschedparam(::pthread_self(), &policy_, &saved_) == 0;
    sched_param rt{};
    rt.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    raised_ = raised_ && ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &rt) == 0;
  }
  ~RealTimeWhileOpening() {
    if (raised_) ::pthread_setschedparam(::pthread_self(), policy_, &saved_);
  }
  RealTimeWhileOpening(const RealTimeWhileOpening&) = delete;
  RealTimeWhileOpening& operator=(const RealTimeWhileOpening&) = delete;

 private:
  int policy_ = SCHED_OTHER;
  sched_param saved_{};
  bool raised_ = false;
};

int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags flags, void* sink) {
  static_cast<DeviceSink*>(sink)->fill(static_cast<float*>(output), frames,
                                       (flags & paOutputUnderflow) != 0);
  return paContinue;
}

PaDeviceIndex findOutput(const std::string& name) {
  if (name.empty()) return Pa_GetDefaultOutputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxOutputChannels > 0 && name == info->name) return i;
  }
  throw Refusal{kExitFailure, fillIn(kNoSuchOutput, {name})};
}

}  // namespace

// PortAudio is started once and left running until the process ends: ending
// it unloads the sound server's ALSA plug-in, whose memory would then show
// as lost with no name to tell where it came from.
// ALSA reports a recovered underrun on standard error by itself, which
// would write into the learner's screen in the middle of a session; the
// sink counts underruns itself.
static void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct PortAudioLibrary {
  PortAudioLibrary() {
    snd_lib_error_set_handler(quietAlsa);
    // A desktop without a JACK server must not get one started for a beep.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    QuietStandardError quiet;
    error = Pa_Initialize();
  }
  PaError error;
};

void startPortAudio() {
  static const PortAudioLibrary library;
  if (library.error != paNoError)
    throw Refusal{kExitFailure, fillIn(kNoOutput, {Pa_GetErrorText(library.error)})};
}

std::vector<OutputDevice> listOutputDevices() {
  startPortAudio();
  std::vector<OutputDevice> devices;
  const PaDeviceIndex preferred = Pa_GetDefaultOutputDevice();
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxOutputChannels <= 0) continue;
    devices.push_back({info->name, i == preferred});
  }
  return devices;
}

std::string formatDeviceList(const std::vector<OutputDevice>& devices) {
  if (devices.empty())
    return "No sound output was found. Write the sound to a file with -audio=FILE instead.\n";
  std::string text = "Sound outputs (-device=NAME):\n";
  for (const OutputDevice& device : devices)
    text += "  " + device.name + (device.isDefault ? "  (default)\n" : "\n");
  return text;
}

DeviceSink::DeviceSink(const DeviceOptions& options)
    : ring_(static_cast<size_t>(options.aheadSeconds * kDeviceRate)) {
  startPortAudio();
  QuietStandardError quiet;
  const PaDeviceIndex device = findOutput(options.name);
  if (device == paNoDevice)
    throw Refusal{kExitFailure, fillIn(kNoOutput, {"the system has no default output"})};
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = 1;
  out.sampleFormat = paFloat32;
  out.suggestedLatency = std::max(options.latencySeconds, info->defaultLowOutputLatency);
  PaStream* stream = nullptr;
  std::optional<RealTimeWhileOpening> realTime(std::in_place);
  PaError e = Pa_OpenStream(&stream, nullptr, &out, rate_, paFramesPerBufferUnspecified, paNoFlag,
                            callback, this);
  if (e != paNoError) {
    // Some hardware runs at one rate only; the keyer renders at any.
    rate_ = static_cast<int>(std::lround(info->defaultSampleRate));
    e = Pa_OpenStream(&stream, nullptr, &out, rate_, paFramesPerBufferUnspecified, paNoFlag,
                      callback, this);
  }
  // A busy machine must not starve the device: the callback thread asks
  // for real-time scheduling, which the system grants where the user may
  // have it (and quietly refuses elsewhere). Only ALSA streams know it.
  if (e == paNoError && Pa_GetHostApiInfo(info->hostApi)->type == paALSA)
    PaAlsa_EnableRealtimeScheduling(stream, 1);
  if (e == paNoError) e = Pa_StartStream(stream);
  realTime.reset();
  if (e != paNoError) {
    if (stream != nullptr) Pa_CloseStream(stream);
    throw Refusal{kExitFailure, fillIn(kNoOutput, {Pa_GetErrorText(e)})};
  }
  stream_ = stream;
  const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
  latency_ = streamInfo != nullptr ? streamInfo->outputLatency : out.suggestedLatency;
  // A new stream's first buffers meet the sound server still setting it up,
  // and on a busy machine a sound started at once lost or gained pieces of
  // its first character. The device is let take twice its latency of
  // silence first (a fifth of a second at most), before anything sounds.
  const auto warm = static_cast<int64_t>(2 * latency_ * rate_);
  for (int i = 0; i < 100 && delivered_.load(std::memory_order_acquire) < warm; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

DeviceSink::~DeviceSink() {
  if (stream_ == nullptr) return;
  // What the device holds still sounds, unless the sound was cut short.
  if (silenced_) {
    Pa_AbortStream(static_cast<PaStream*>(stream_));
  } else {
    Pa_StopStream(static_cast<PaStream*>(stream_));
  }
  Pa_CloseStream(static_cast<PaStream*>(stream_));
}

void DeviceSink::fill(float* out, unsigned long frames, bool underflowed) {
  if (underflowed) underflows_.fetch_add(1, std::memory_order_relaxed);
  ring_.skipTo(skipTo_.load(std::memory_order_acquire));
  const size_t got = ring_.pop({out, frames});
  const int64_t before = delivered_.load(std::memory_order_relaxed);
  if (got > 0) lastRingFrame_.store(before + static_cast<int64_t>(got), std::memory_order_release);
  delivered_.store(before + static_cast<int64_t>(frames), std::memory_order_release);
  if (got < frames) {
    std::fill(out + got, out + frames, 0.0f);
    if (sounding_.load(std::memory_order_acquire)) starved_.fetch_add(1, std::memory_order_relaxed);
  }
}

void DeviceSink::write(std::span<const float> block) {
  silenced_ = false;
  sounding_.store(true, std::memory_order_release);
  while (!block.empty()) {
    const size_t n = ring_.push(block);
    block = block.subspan(n);
    // The device drains a few milliseconds at a time; waiting that long
    // costs nothing and takes no lock the callback could meet.
    if (!block.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

int64_t DeviceSink::heard() const {
  // Ring samples still in flight are those handed over in the last
  // latency's worth of frames; silence handed over since pushes them out.
  const auto inFlight = static_cast<int64_t>(latency_ * rate_);
  const int64_t read = static_cast<int64_t>(ring_.readCount());
  const int64_t sinceLast =
      delivered_.load(std::memory_order_acquire) - lastRingFrame_.load(std::memory_order_acquire);
  return std::max<int64_t>(0, read - std::max<int64_t>(0, inFlight - sinceLast));
}

void DeviceSink::silence() {
  silenced_ = true;
  sounding_.store(false, std::memory_order_release);
  skipTo_.store(ring_.writeCount(), std::memory_order_release);
}

}  // namespace kc
