// Finding the keyed tone of a recording: the power spectrum averaged over
// the whole recording, fed block by block, and the strongest steady tone in
// the band where practice oscillators sound. A recording that cannot carry
// Morse (silent, noise only, two signals at once) is refused here, before
// any decoding is tried.
#pragma once

#include <complex>
#include <span>
#include <string>
#include <vector>

namespace kc {

// The band searched for the tone, in Hz.
inline constexpr double kToneLowHz = 300;
inline constexpr double kToneHighHz = 1200;

class ToneFinder {
 public:
  explicit ToneFinder(int sampleRate);
  // Takes the next samples of the recording.
  void add(std::span<const float> samples);
  // The tone's frequency in Hz. Throws Refusal (kExitRecording) naming the
  // recording `name` when it is silent, holds no steady tone in the band,
  // or holds two tones of about the same strength.
  double tone(const std::string& name);

 private:
  void transformBlock();

  int sampleRate_;
  size_t size_;  // transform length, a power of two
  std::vector<float> window_;
  std::vector<float> block_;
  std::vector<std::complex<float>> work_;
  std::vector<double> power_;
  size_t blocks_ = 0;
  float peak_ = 0;
};

}  // namespace kc
