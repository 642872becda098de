// What a receiver adds to the signal it hears: white noise through its
// filter around the tone, and static crashes through the same filter. The
// noise is made at baseband (a complex low-pass of half the bandwidth) and
// moved up to the tone, so the band is centred on the tone at any rate.
#pragma once

#include <cstdint>
#include <span>

#include "audio/conditionsRandom.h"

namespace kc {

struct BandNoisePlan {
  double centre = 600;     // Hz, the wanted tone
  double bandwidth = 500;  // Hz, the receiver filter's width
  int sampleRate = 22050;
  double noiseRms = 0;          // RMS of the steady noise inside the band, 0 for none
  double crashRms = 0;          // RMS inside the band at the top of the loudest crash
  double crashesPerMinute = 0;  // static crashes, at random times
  uint64_t seed = 0;
};

class BandNoise {
 public:
  // Requires 0 < bandwidth / 2 < centre and centre + bandwidth / 2 below
  // half the sample rate.
  explicit BandNoise(const BandNoisePlan& plan);

  // No sample of noise goes beyond this: the envelope is bent smoothly
  // towards it only where it passes 4 times the RMS (a few samples in ten
  // thousand), so the level can be planned instead of clipped.
  double peak() const { return ceiling_; }

  // Adds the next samples of noise to the block.
  void add(std::span<float> block);

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
  };
  struct State {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  double crashLevel();  // the crash envelope for the next sample, 0..1

  BandNoisePlan plan_;
  FastRandom random_;
  Biquad stages_[2]{};
  State re_[2], im_[2];
  double steadyScale_ = 0, crashScale_ = 0;  // input scales for the steady noise and a crash
  double knee_ = 0, ceiling_ = 0;
  double phaseRe_ = 1, phaseIm_ = 0, stepRe_ = 1, stepIm_ = 0;
  // Crashes: samples to the next one, the envelope of the current one.
  int64_t untilCrash_ = 0;
  double crashPeak_ = 0, crashEnvelope_ = 0, crashDecay_ = 1, crashRise_ = 0;
  int64_t rising_ = 0;
};

}  // namespace kc
