#include "audio/toneFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "audio/fft.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {
namespace {

// Below this peak level (-80 dB) a recording holds nothing a microphone
// picked up on purpose.
constexpr float kSilentPeak = 1e-4f;
// A tone stands this many times above the median power around it; noise
// averaged over a recording rarely reaches twice its median.
constexpr double kSteadyRatio = 5;
// The floor is measured this far either side of a peak, leaving out the
// peak's own keying sidebands.
constexpr double kFloorReachHz = 200;
constexpr double kSidebandHz = 40;
// A second tone this far away and at least this strong (6 dB below the
// first) is another signal, not a sideband or a weak neighbour.
constexpr double kOtherToneHz = 100;
constexpr double kOtherToneShare = 0.25;
// A keyed tone holds at least this share of the recording's power even in
// the noise the decoder is made for; below it, a peak is leakage from
// sound outside the band.
constexpr double kLeastShare = 1e-3;

std::string hz(double frequency) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f Hz", frequency);
  return text;
}

struct Peak {
  size_t bin = 0;
  double power = 0;
};

class Spectrum {
 public:
  Spectrum(const std::vector<double>& power, double binHz) : power_(power), binHz_(binHz) {}

  size_t bin(double frequency) const {
    return std::clamp<size_t>(static_cast<size_t>(std::lround(frequency / binHz_)), 1,
                              power_.size() - 2);
  }

  // The strongest bin in [low, high] that is at least `away` from `avoid`.
  Peak strongest(size_t low, size_t high, size_t avoid, size_t away) const {
    Peak best;
    for (size_t k = low; k <= high; ++k) {
      const size_t distance = k > avoid ? k - avoid : avoid - k;
      if (distance >= away && power_[k] > best.power) best = {k, power_[k]};
    }
    return best;
  }

  bool steady(const Peak& peak) const {
    const size_t reach = bin(kFloorReachHz), skip = bin(kSidebandHz);
    std::vector<double> around;
    for (size_t k = peak.bin > reach ? peak.bin - reach : 1;
         k <= std::min(peak.bin + reach, power_.size() - 1); ++k) {
      if (k + skip < peak.bin || k > peak.bin + skip) around.push_back(power_[k]);
    }
    if (around.empty()) return false;
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    return peak.power > kSteadyRatio * around[around.size() / 2];
  }

  // The frequency of a peak, between bins by a parabola through the
  // logarithms of its neighbours (exact for a Gaussian, close for Hann).
  double frequency(const Peak& peak) const {
    const double a = std::log(power_[peak.bin - 1] + 1e-30);
    const double b = std::log(power_[peak.bin] + 1e-30);
    const double c = std::log(power_[peak.bin + 1] + 1e-30);
    const double bend = a - 2 * b + c;
    const double offset = bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    return (static_cast<double>(peak.bin) + offset) * binHz_;
  }

 private:
  const std::vector<double>& power_;
  double binHz_;
};

}  // namespace

ToneFinder::ToneFinder(int sampleRate) : sampleRate_(sampleRate), size_(256) {
  // Bins of 8 Hz or finer part a tone from its keying sidebands.
  while (static_cast<double>(size_) < sampleRate / 8.0) size_ *= 2;
  window_.resize(size_);
  for (size_t i = 0; i < size_; ++i) {
    window_[i] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(size_)));
  }
  work_.resize(size_);
  power_.assign(size_ / 2 + 1, 0.0);
  block_.reserve(size_);
}

void ToneFinder::add(std::span<const float> samples) {
  for (const float x : samples) {
    peak_ = std::max(peak_, std::abs(x));
    block_.push_back(x);
    if (block_.size() == size_) transformBlock();
  }
}

void ToneFinder::transformBlock() {
  for (size_t i = 0; i < size_; ++i) {
    work_[i] = {i < block_.size() ? block_[i] * window_[i] : 0.0f, 0.0f};
  }
  fft(work_);
  for (size_t k = 0; k < power_.size(); ++k) power_[k] += std::norm(work_[k]);
  ++blocks_;
  block_.clear();
}

double ToneFinder::tone(const std::string& name) {
  if (peak_ < kSilentPeak) {
    throw Refusal{kExitRecording, "\nError: " + name + " is silent: there is nothing to decode.\n"};
  }
  // A short recording's last part counts; a long one's few samples do not.
  if (blocks_ == 0 || block_.size() > size_ / 2) transformBlock();
  const Spectrum spectrum(power_, static_cast<double>(sampleRate_) / static_cast<double>(size_));
  const size_t low = spectrum.bin(kToneLowHz), high = spectrum.bin(kToneHighHz);
  const Peak first = spectrum.strongest(low, high, 0, 0);
  double total = 0;
  for (const double p : power_) total += p;
  if (!spectrum.steady(first) || first.power < kLeastShare * total) {
    throw Refusal{kExitRecording,
                  "\nError: " + name + " holds no steady tone between " + hz(kToneLowHz) + " and " +
                      hz(kToneHighHz) +
                      ": record the practice oscillator clearly above the noise.\n"};
  }
  const Peak second = spectrum.strongest(low, high, first.bin, spectrum.bin(kOtherToneHz));
  if (second.power > kOtherToneShare * first.power && spectrum.steady(second)) {
    throw Refusal{kExitRecording, "\nError: " + name + " holds two tones at once (" +
                                      hz(spectrum.frequency(first)) + " and " +
                                      hz(spectrum.frequency(second)) +
                                      "): record one signal at a time.\n"};
  }
  return spectrum.frequency(first);
}

}  // namespace kc
