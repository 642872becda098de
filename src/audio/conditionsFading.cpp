#include "audio/conditionsFading.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kc {
namespace {

// Each swing lasts from 0.6 to 1.4 times its mean length, so the fading
// never settles into a beat a listener could count on.
constexpr double kSwingSpread[2] = {0.6, 1.4};
// The gain is worked out exactly every so many samples and drawn straight
// between: a swing lasts hundreds of milliseconds, so the line is exact to
// far below anything heard.
constexpr size_t kStride = 32;

}  // namespace

Fading::Fading(double depthDb, double rateHz, int sampleRate, uint64_t seed)
    : depthDb_(depthDb), rateHz_(rateHz), sampleRate_(sampleRate), random_(seed) {
  down_ = random_.uniform() < 0.5;
  nextSwing();
  phase_ = random_.uniform() * std::numbers::pi;
}

void Fading::nextSwing() {
  const double seconds = 0.5 / rateHz_ * random_.between(kSwingSpread[0], kSwingSpread[1]);
  step_ = std::numbers::pi / (seconds * sampleRate_);
  phase_ = 0;
}

double Fading::gain() const {
  const double fall = (1 - std::cos(phase_)) / 2;
  const double depth = down_ ? fall : 1 - fall;
  return std::pow(10.0, -depthDb_ * depth / 20);
}

void Fading::apply(std::span<float> block) {
  double from = gain();
  for (size_t at = 0; at < block.size(); at += kStride) {
    const size_t count = std::min(kStride, block.size() - at);
    phase_ += step_ * static_cast<double>(count);
    // A swing ends at a peak or a trough, where the gain stands still, so
    // the next one joins it smoothly.
    if (phase_ >= std::numbers::pi) {
      const double over = (phase_ - std::numbers::pi) / step_;
      down_ = !down_;
      nextSwing();
      phase_ = over * step_;
    }
    const double to = gain();
    const double slope = (to - from) / static_cast<double>(count);
    for (size_t i = 0; i < count; ++i) {
      block[at + i] = static_cast<float>(block[at + i] * (from + slope * static_cast<double>(i)));
    }
    from = to;
  }
}

}  // namespace kc
