// The sound card's input (a microphone or line input) through PortAudio,
// for decoding the learner's keying live. The device's callback only
// copies what it hears into a lock-free ring, which the program empties at
// its own pace; it never allocates, locks or logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/sampleRing.h"

namespace kc {

struct InputDevice {
  std::string name;
  bool isDefault = false;
};

// The sound inputs PortAudio finds. Throws Refusal (exit 1) when the audio
// system cannot be started.
std::vector<InputDevice> listInputDevices();

// The -device=list text for -decode=mic: one input a line, the one that
// would be used marked.
std::string formatInputList(const std::vector<InputDevice>& devices);

class DeviceSource {
 public:
  // Opens and starts the input named (empty: the system's default input).
  // Throws Refusal (exit 1) when there is no usable input or none of that
  // name, with a message saying what to do instead.
  explicit DeviceSource(const std::string& name);
  ~DeviceSource();
  DeviceSource(const DeviceSource&) = delete;
  DeviceSource& operator=(const DeviceSource&) = delete;

  int sampleRate() const { return rate_; }
  // The name of the input opened, as the system gives it.
  const std::string& name() const { return name_; }
  // Moves what was heard since the last call into out; returns how many
  // samples it moved.
  size_t read(std::span<float> out) { return ring_.pop(out); }
  // Samples lost because the program fell behind by more than the ring.
  int64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

  // The callback's side, public only for the C callback to reach.
  void take(const float* in, unsigned long frames);

 private:
  void* stream_ = nullptr;
  int rate_;
  std::string name_;
  SampleRing ring_;
  std::atomic<int64_t> dropped_{0};
};

}  // namespace kc
