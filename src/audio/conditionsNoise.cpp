#include "audio/conditionsNoise.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kc {
namespace {

// A fourth-order Butterworth low-pass as two sections: flat in the band,
// falling steeply beyond it, as a receiver's filter does.
constexpr double kSectionQ[2] = {0.54119610014619701, 1.3065629648763766};

// Where the envelope starts to bend and the most it can reach, in RMS of
// the loudest noise: a Gaussian envelope passes 4 RMS once in about 3,000
// samples and 5.5 RMS once in three million.
constexpr double kKneeRms = 4.0;
constexpr double kCeilingRms = 5.5;

// A static crash rises in a millisecond or two and dies away in tens of
// milliseconds; crashes differ in strength by up to 12 dB.
constexpr double kCrashRiseSeconds[2] = {0.001, 0.002};
constexpr double kCrashDecaySeconds[2] = {0.010, 0.060};
constexpr double kCrashSpreadDb = 12;

// The variance of a uniform draw from [-1, 1).
constexpr double kUniformVariance = 1.0 / 3.0;

double squaredGain(const auto& stages, double omega) {
  const std::complex<double> z1 = std::polar(1.0, -omega), z2 = z1 * z1;
  double gain = 1;
  for (const auto& s : stages)
    gain *= std::norm((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
  return gain;
}

// (1 / pi) times the integral of the squared gain from 0 to omega: the
// share of a white input's power that the filter passes below omega.
double passedPower(const auto& stages, double omega) {
  constexpr int kSteps = 4096;
  const double step = omega / kSteps;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double weight = i == 0 || i == kSteps ? 0.5 : 1.0;
    sum += weight * squaredGain(stages, i * step);
  }
  return sum * step / std::numbers::pi;
}

}  // namespace

BandNoise::BandNoise(const BandNoisePlan& plan) : plan_(plan), random_(plan.seed) {
  const double rate = plan.sampleRate;
  const double w0 = 2 * std::numbers::pi * (plan.bandwidth / 2) / rate;
  for (int i = 0; i < 2; ++i) {
    const double alpha = std::sin(w0) / (2 * kSectionQ[i]);
    const double a0 = 1 + alpha;
    const double c = std::cos(w0);
    stages_[i] = {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
  }
  // The real noise Re(z e^(i w t)) holds half the power of z, and inside
  // the band (the tone +- bandwidth / 2) the share that the low-pass passes
  // below half the bandwidth.
  const double inBand = passedPower(stages_, std::numbers::pi * plan.bandwidth / rate);
  const double whole = passedPower(stages_, std::numbers::pi);
  const double perUnit = std::sqrt(2 * kUniformVariance * inBand / 2);
  steadyScale_ = plan.noiseRms / perUnit;
  crashScale_ = plan.crashRms / perUnit;
  const double loudestRms = (steadyScale_ + crashScale_) * std::sqrt(kUniformVariance * whole);
  knee_ = kKneeRms * loudestRms;
  ceiling_ = kCeilingRms * loudestRms;

  const double turn = 2 * std::numbers::pi * random_.uniform();
  phaseRe_ = std::cos(turn);
  phaseIm_ = std::sin(turn);
  stepRe_ = std::cos(2 * std::numbers::pi * plan.centre / rate);
  stepIm_ = std::sin(2 * std::numbers::pi * plan.centre / rate);
  untilCrash_ = -1;
}

double BandNoise::crashLevel() {
  if (plan_.crashesPerMinute <= 0) return 0;
  if (untilCrash_ <= 0) {
    if (untilCrash_ == 0) {
      const double rate = plan_.sampleRate;
      crashPeak_ =
          std::max(crashEnvelope_, std::pow(10.0, -random_.between(0, kCrashSpreadDb) / 20));
      rising_ = std::max<int64_t>(
          1, std::llround(random_.between(kCrashRiseSeconds[0], kCrashRiseSeconds[1]) * rate));
      crashRise_ = (crashPeak_ - crashEnvelope_) / static_cast<double>(rising_);
      crashDecay_ =
          std::exp(-1 / (random_.between(kCrashDecaySeconds[0], kCrashDecaySeconds[1]) * rate));
    }
    // Crashes come at random, independent of each other: the waits between
    // them are exponential with the requested mean.
    const double meanWait = 60.0 / plan_.crashesPerMinute * plan_.sampleRate;
    untilCrash_ = 1 + std::llround(-std::log(1 - random_.uniform()) * meanWait);
  }
  --untilCrash_;
  if (rising_ > 0) {
    --rising_;
    crashEnvelope_ += crashRise_;
  } else {
    crashEnvelope_ *= crashDecay_;
  }
  return crashEnvelope_;
}

void BandNoise::add(std::span<float> block) {
  const Biquad s0 = stages_[0], s1 = stages_[1];
  const double knee2 = knee_ * knee_, bend = ceiling_ - knee_;
  const auto section = [](const Biquad& s, State& st, double x) {
    const double y = s.b0 * x + s.b1 * st.x1 + s.b2 * st.x2 - s.a1 * st.y1 - s.a2 * st.y2;
    st.x2 = st.x1;
    st.x1 = x;
    st.y2 = st.y1;
    st.y1 = y;
    return y;
  };
  for (float& out : block) {
    const double scale = steadyScale_ + crashScale_ * crashLevel();
    const uint64_t bits = random_.next();
    // Two uniform draws from one: the filter sums many inputs, so its
    // output is Gaussian whatever the input's shape.
    const double inRe = static_cast<double>(static_cast<int32_t>(bits >> 32)) * 0x1.0p-31 * scale;
    const double inIm = static_cast<double>(static_cast<int32_t>(bits)) * 0x1.0p-31 * scale;
    double re = section(s1, re_[1], section(s0, re_[0], inRe));
    double im = section(s1, im_[1], section(s0, im_[0], inIm));
    const double r2 = re * re + im * im;
    if (r2 > knee2) {
      const double r = std::sqrt(r2);
      const double bent = knee_ + bend * std::tanh((r - knee_) / bend);
      re *= bent / r;
      im *= bent / r;
    }
    out += static_cast<float>(re * phaseRe_ - im * phaseIm_);
    const double nextRe = phaseRe_ * stepRe_ - phaseIm_ * stepIm_;
    phaseIm_ = phaseIm_ * stepRe_ + phaseRe_ * stepIm_;
    phaseRe_ = nextRe;
  }
  // Rounding would slowly change the phasor's length over a long file.
  const double length = std::hypot(phaseRe_, phaseIm_);
  phaseRe_ /= length;
  phaseIm_ /= length;
}

}  // namespace kc
