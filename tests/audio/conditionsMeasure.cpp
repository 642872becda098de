/*
 * Keys text through band conditions and measures the result as a receiver would hear it.
 * renderConditions pushes the keyer's blocks through a ConditionsSink into a SampleCollector.
 * keyedParts replays the clean keyer's schedule to mark guarded key-down and key-up stretches.
 * bandPower and powerSpectrum both take Hann-windowed FFTs through windowPower. The first uses
 * only windows inside given stretches and sums a band of bins; the second averages every window of
 * the whole signal. Both share one window shape and one power scaling, so their values can be
 * compared.
 */
#include "conditionsMeasure.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "audio/fft.h"
#include "audio/keyer.h"

namespace kc::testing {
namespace {

// At 8000 Hz this gives bins of 8000 / 1024 = 7.8125 Hz and windows of 128 ms.
constexpr size_t kWindow = 1024;

// Periodic Hann: it divides by n, not n - 1, so w[0] is 0 and w[n/2] is 1.
std::vector<double> hann(size_t n) {
  std::vector<double> w(n);
  for (size_t i = 0; i < n; ++i)
    w[i] = 0.5 -
           0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
  return w;
}

// One-sided power per bin of the windowed samples, scaled so that the bins
// add up to the mean power of the signal.
std::vector<double> windowPower(std::span<const float> samples, const std::vector<double>& w) {
  // energy is the sum of squared window values (3n/8, e.g. 384 for n = 1024); dividing by n times
  // it is what makes the bins add up to mean power.
  const size_t n = w.size();
  double energy = 0;
  for (const double x : w) energy += x * x;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = samples[i] * w[i];
  fft(a);
  // Only n/2 bins are kept, the factor 2 folding in the negative frequencies; bin 0 stays zero, so
  // a DC offset never counts.
  std::vector<double> power(n / 2);
  for (size_t k = 1; k < n / 2; ++k)
    power[k] = 2 * std::norm(a[k]) / (static_cast<double>(n) * energy);
  return power;
}

}  // namespace

std::vector<float> renderConditions(const std::string& text, double wpm, double tone, int rate,
                                    const Conditions& conditions, uint64_t seed, double* loudest) {
  // The sink is built before the keyer, and loudest is read before any sample is written, so it is
  // the sink's planned bound, not a measured peak.
  SampleCollector collector(rate);
  ConditionsSink sink(collector, conditions, tone, wpm, seed);
  const Timing timing = morseTiming(wpm, wpm);
  // The shaper is drawn from the same conditions, timing, tone and seed as the sink; with
  // conditions that do not shape keying it is nullptr and the keying stays exact.
  Keyer keyer(text, timing, tone, rate, conditionsShaper(conditions, timing, tone, seed));
  if (loudest != nullptr) *loudest = sink.loudest();
  std::vector<float> block(8192);
  while (const size_t made = keyer.render(block)) sink.write(std::span(block).first(made));
  // finish comes after the last block, and whatever the sink writes then is part of the returned
  // samples.
  sink.finish();
  return std::move(collector.samples);
}

// The keyer is built without a shaper, so the stretches follow exact keying; it supplies only the
// lead-in and total length. Example: guard 48, a tone from 1000 to 2000 gives down [1048, 1952),
// and the next up stretch starts at 2048. A stretch that guards would leave empty is skipped. The
// last up stretch runs to the keyer's end.
KeyedParts keyedParts(const std::string& text, double wpm, double tone, int rate, int64_t guard) {
  // The keyer's own schedule says where each tone is centred on its edges.
  const Timing timing = morseTiming(wpm, wpm);
  const Keyer keyer(text, timing, tone, rate);
  KeySchedule schedule(text);
  ToneSpan span;
  KeyedParts parts;
  int64_t upFrom = 0;
  while (schedule.next(span)) {
    const int64_t on = keyer.leadSamples() + span.start.sample(timing, rate);
    const int64_t off = keyer.leadSamples() + span.end.sample(timing, rate);
    if (on - guard > upFrom) parts.up.push_back({upFrom, on - guard});
    if (off - guard > on + guard) parts.down.push_back({on + guard, off - guard});
    upFrom = off + guard;
  }
  if (keyer.totalSamples() > upFrom) parts.up.push_back({upFrom, keyer.totalSamples()});
  return parts;
}

// Windows start at each stretch's first sample and step half a window while the whole window fits,
// so a stretch under 1024 samples adds none. Band edges are inclusive: at 8000 Hz, 350 to 850 Hz
// takes bins 45 to 108. With no windows the result is 0, so callers check the count.
double bandPower(std::span<const float> samples, const std::vector<Stretch>& stretches, int rate,
                 double low, double high, int* windows) {
  const std::vector<double> w = hann(kWindow);
  const double binHz = static_cast<double>(rate) / kWindow;
  double sum = 0;
  int count = 0;
  for (const Stretch& s : stretches) {
    for (int64_t at = s.first; at + static_cast<int64_t>(kWindow) <= s.last; at += kWindow / 2) {
      const std::vector<double> power =
          windowPower(samples.subspan(static_cast<size_t>(at), kWindow), w);
      for (size_t k = 1; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * binHz;
        if (hz >= low && hz <= high) sum += power[k];
      }
      ++count;
    }
  }
  if (windows != nullptr) *windows = count;
  return count > 0 ? sum / count : 0;
}

// With 48000 samples and n = 4096, windows start at 0, 2048, ... up to 43008: 22 in all. A signal
// shorter than n gives no window, and all bins stay zero.
std::vector<double> powerSpectrum(std::span<const float> samples, size_t n) {
  const std::vector<double> w = hann(n);
  std::vector<double> mean(n / 2);
  int count = 0;
  for (size_t at = 0; at + n <= samples.size(); at += n / 2, ++count) {
    const std::vector<double> power = windowPower(samples.subspan(at, n), w);
    for (size_t k = 0; k < mean.size(); ++k) mean[k] += power[k];
  }
  for (double& p : mean) p /= count > 0 ? count : 1;
  return mean;
}

}  // namespace kc::testing
