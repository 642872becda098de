// The sound card as a live sink, through PortAudio. The device's callback
// copies from a lock-free ring that the keyer fills ahead; it never
// allocates, locks or logs, so a busy machine delays the program but not
// the sound. Opening fails with a message that says what to do instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/liveSink.h"
#include "audio/sampleRing.h"

namespace kc {

// The rate the device sink asks for; the sound server converts when the
// hardware runs at another.
inline constexpr int kDeviceRate = 48000;

// Starts PortAudio once for the process (quietly, without starting a JACK
// server). Throws Refusal (exit 1) when the audio system cannot be started.
void startPortAudio();

struct OutputDevice {
  std::string name;
  bool isDefault = false;
};

// The sound outputs PortAudio finds. Throws Refusal (exit 1) when the audio
// system cannot be started.
std::vector<OutputDevice> listOutputDevices();

// The -device=list text: one output a line, the default marked.
std::string formatDeviceList(const std::vector<OutputDevice>& devices);

struct DeviceOptions {
  std::string name;              // empty: the system's default output
  double latencySeconds = 0.03;  // what the device holds beyond the ring
  double aheadSeconds = 0.25;    // how far the ring runs ahead of the listener
};

class DeviceSink final : public LiveSink {
 public:
  // Opens and starts the output. Throws Refusal (exit 1) when there is no
  // usable output or none of that name, with a message saying what to do.
  explicit DeviceSink(const DeviceOptions& options);
  ~DeviceSink() override;
  DeviceSink(const DeviceSink&) = delete;
  DeviceSink& operator=(const DeviceSink&) = delete;

  int sampleRate() const override { return rate_; }
  // Waits for room when the ring is full; never drops a sample.
  void write(std::span<const float> block) override;
  void finish() override { sounding_.store(false, std::memory_order_release); }
  size_t room() const override { return ring_.room(); }
  int64_t written() const override { return static_cast<int64_t>(ring_.writeCount()); }
  int64_t heard() const override;
  void silence() override;

  // Blocks the device asked for while the ring was dry inside a sound, and
  // times the device itself reported running dry.
  int64_t starved() const { return starved_.load(std::memory_order_relaxed); }
  int64_t underflows() const { return underflows_.load(std::memory_order_relaxed); }
  // Seconds between a sample leaving the ring and reaching the listener.
  double outputLatency() const { return latency_; }

  // The callback's side, public only for the C callback to reach.
  void fill(float* out, unsigned long frames, bool underflowed);

 private:
  void* stream_ = nullptr;
  int rate_ = kDeviceRate;
  double latency_ = 0;
  SampleRing ring_;
  std::atomic<uint64_t> skipTo_{0};
  std::atomic<bool> sounding_{false};
  bool silenced_ = false;  // the writer's own: the last sound was cut short
  std::atomic<int64_t> starved_{0};
  std::atomic<int64_t> underflows_{0};
  // Frames handed to the device, silence included, and the frame after the
  // last one that came from the ring: what is heard lags the first by the
  // device's latency.
  std::atomic<int64_t> delivered_{0};
  std::atomic<int64_t> lastRingFrame_{0};
};

}  // namespace kc
