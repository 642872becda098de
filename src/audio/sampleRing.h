// A ring of samples between one writer (the keyer's thread) and one reader
// (the sound device's callback). Neither side waits for the other or takes
// a lock: each owns one index, and the other only reads it, so the device's
// real-time thread never blocks on the program.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kc {

class SampleRing {
 public:
  // Room for at least `capacity` samples (rounded up to a power of two).
  explicit SampleRing(size_t capacity) {
    size_t size = 1;
    while (size < capacity) size *= 2;
    mask_ = size - 1;
    data_ = std::make_unique<float[]>(size);
  }

  size_t capacity() const { return mask_ + 1; }
  // Samples the writer may add now without overwriting unread ones.
  size_t room() const {
    return capacity() - static_cast<size_t>(written_.load(std::memory_order_relaxed) -
                                            read_.load(std::memory_order_acquire));
  }
  // Samples waiting to be read.
  size_t queued() const {
    return static_cast<size_t>(written_.load(std::memory_order_acquire) -
                               read_.load(std::memory_order_acquire));
  }

  // Writer: adds as many of the samples as there is room for; returns how many.
  size_t push(std::span<const float> samples) {
    const uint64_t w = written_.load(std::memory_order_relaxed);
    const size_t n = std::min(samples.size(), room());
    for (size_t i = 0; i < n; ++i) data_[(w + i) & mask_] = samples[i];
    written_.store(w + n, std::memory_order_release);
    return n;
  }

  // Reader: fills out with the oldest samples; returns how many it had.
  size_t pop(std::span<float> out) {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    const size_t n =
        std::min(out.size(), static_cast<size_t>(written_.load(std::memory_order_acquire) - r));
    for (size_t i = 0; i < n; ++i) out[i] = data_[(r + i) & mask_];
    read_.store(r + n, std::memory_order_release);
    return n;
  }

  // Reader: skips what was written before the given write count (a count
  // the writer took earlier), so samples written after it are kept.
  void skipTo(uint64_t writeCount) {
    if (read_.load(std::memory_order_relaxed) < writeCount)
      read_.store(writeCount, std::memory_order_release);
  }

  // Samples ever read (the reader's position).
  uint64_t readCount() const { return read_.load(std::memory_order_acquire); }
  uint64_t writeCount() const { return written_.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<float[]> data_;
  size_t mask_ = 0;
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
};

}  // namespace kc
