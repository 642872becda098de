// Fading (QSB): the wanted signal swells and sinks smoothly between full
// strength and a set depth below it, at a slow rate that changes at random
// from one swing to the next, as signals from the ionosphere do.
#pragma once

#include <cstdint>
#include <span>

#include "audio/conditionsRandom.h"

namespace kc {

class Fading {
 public:
  // depthDb > 0 from peak to trough; rateHz the mean number of troughs a
  // second, > 0.
  Fading(double depthDb, double rateHz, int sampleRate, uint64_t seed);

  // Multiplies the block by the next gains, each from the depth below
  // full strength (1) to full strength.
  void apply(std::span<float> block);

  // The gain the next sample gets, 10^(-depth/20) .. 1.
  double gain() const;

 private:
  void nextSwing();

  double depthDb_;
  double rateHz_;
  int sampleRate_;
  FastRandom random_;
  // The swing under way: from peak to trough or back over half a cycle,
  // its phase in [0, pi) moving by step each sample; the fade is
  // (1 - cos(phase)) / 2 on the way down and the reverse on the way up.
  double phase_ = 0, step_ = 0;
  bool down_ = true;
};

}  // namespace kc
