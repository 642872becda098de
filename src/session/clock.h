// The clock a live session reads: the machine's steady clock, or a test's
// clock that moves only when the test says.
#pragma once

#include <chrono>

namespace kc {

class SessionClock {
 public:
  virtual ~SessionClock() = default;
  // Time since some fixed start, never going back.
  virtual std::chrono::milliseconds now() const = 0;
};

class SteadyClock final : public SessionClock {
 public:
  std::chrono::milliseconds now() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
};

}  // namespace kc
