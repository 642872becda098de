// The decoder on sound as it comes in (the microphone of -decode=mic):
// samples arrive in blocks, and each character is given out once the gap
// after it shows that it has ended, about one character gap after its last
// element. The tone is searched for in the first seconds that hold one; the
// sender's timing is learnt, as for a file, from a window of the last
// twenty seconds or so, decoded again as it moves on.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/keyingDetector.h"
#include "audio/toneFinder.h"

namespace kc {

class LiveDecoder {
 public:
  explicit LiveDecoder(int sampleRate);
  ~LiveDecoder();
  LiveDecoder(const LiveDecoder&) = delete;
  LiveDecoder& operator=(const LiveDecoder&) = delete;

  // Takes the next samples; returns the characters they completed, with a
  // space before one that follows a word gap ("" when none did).
  std::string add(std::span<const float> samples);
  // At the end of the sound: the characters still waiting for their gap.
  std::string finish();
  // The tone followed, in Hz; 0 until one is found.
  double toneHz() const { return toneHz_; }

 private:
  void searchTone(std::span<const float> samples);
  void follow(size_t from);
  std::string readWindow(bool atEnd);
  void trimWindow();

  int sampleRate_;
  double toneHz_ = 0;
  std::unique_ptr<ToneFinder> finder_;
  std::vector<float> searched_;  // the samples the finder holds
  std::unique_ptr<Demodulator> demodulator_;
  std::vector<std::complex<float>> window_;  // baseband from windowStart_ on
  double windowStart_ = 0;                   // seconds since the tone was found
  // Between reads the key is followed cheaply with the last read's levels
  // and dot; the window is read again once the key has stayed up long
  // enough after going down for a character to have ended.
  double lastDown_ = -1;  // when the key was last heard down
  double readDown_ = -1;  // lastDown_ at the last read
  double lastRead_ = 0;   // when the window was last read
  // A character whose gap has begun is due to have ended then.
  double readAgainAt_ = std::numeric_limits<double>::infinity();
  double middle_ = 0;       // between the key's two levels
  double followDot_ = 0;    // the dot of the last read; 0 before any
  double endsAfter_ = 0;    // the gap that ends a character there
  double givenUntil_ = -1;  // end of the last character given out
  bool anyGiven_ = false;
  // The split between gaps after a character and after a word, in dots,
  // as last learnt; none until the sender has keyed both.
  double wordDots_ = std::numeric_limits<double>::infinity();
  double keyedLevel_ = 0;  // the loudest key-down level seen, slowly forgotten
};

}  // namespace kc
