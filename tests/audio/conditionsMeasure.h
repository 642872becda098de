// Measuring band conditions on rendered samples, as a listener's receiver
// would: power through an ideal band filter (whole FFT bins inside the
// band), separately where the wanted signal is keyed and where it is not.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/conditions.h"

namespace kc::testing {

// The text keyed through the conditions into a collector at the rate; the
// keying is shaped when the conditions say so. loudest gets the sink's
// planned bound on any sample.
std::vector<float> renderConditions(const std::string& text, double wpm, double tone, int rate,
                                    const Conditions& conditions, uint64_t seed,
                                    double* loudest = nullptr);

// Stretches [first, last) of samples.
struct Stretch {
  int64_t first = 0, last = 0;
};

// Where the clean keying of the text holds its full level (key down) and
// where it is silent (key up), each kept guard samples clear of an edge.
struct KeyedParts {
  std::vector<Stretch> down, up;
};
KeyedParts keyedParts(const std::string& text, double wpm, double tone, int rate, int64_t guard);

// Mean power inside [low, high] Hz over Hann windows of 1024 samples laid
// half a window apart wholly inside the stretches; windows counts them.
double bandPower(std::span<const float> samples, const std::vector<Stretch>& stretches, int rate,
                 double low, double high, int* windows = nullptr);

// The power spectrum of the whole signal (Welch, Hann windows of size n,
// half overlapping), one value per bin of rate / n Hz.
std::vector<double> powerSpectrum(std::span<const float> samples, size_t n);

}  // namespace kc::testing
