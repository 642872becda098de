#include "audio/keyingDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kc {
namespace {

// About a thousand baseband values a second: a millisecond is far finer
// than the shortest element a hand keys, and the sum over each millisecond
// has its nulls exactly where other frequencies would fold onto the tone.
constexpr double kBasebandRate = 1000;
constexpr int kLevelBins = 256;
// Levels are taken below this share of the loudest values, so that a click
// does not squeeze every other value into the lowest bins.
constexpr double kTopShare = 0.999;

}  // namespace

Demodulator::Demodulator(double toneHz, int sampleRate)
    : step_(std::polar(1.0, -2 * std::numbers::pi * toneHz / sampleRate)),
      decimation_(std::max(1, static_cast<int>(std::lround(sampleRate / kBasebandRate)))),
      rate_(static_cast<double>(sampleRate) / decimation_) {}

void Demodulator::add(std::span<const float> samples) {
  // Written out in real and imaginary parts: std::complex's multiply checks
  // for infinities on every sample, which would cost more than the rest.
  double re = phase_.real(), im = phase_.imag();
  const double stepRe = step_.real(), stepIm = step_.imag();
  double sumRe = sum_.real(), sumIm = sum_.imag();
  for (const float x : samples) {
    sumRe += x * re;
    sumIm += x * im;
    const double nextRe = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = nextRe;
    if (++count_ == decimation_) {
      baseband_.emplace_back(static_cast<float>(sumRe / decimation_),
                             static_cast<float>(sumIm / decimation_));
      sumRe = sumIm = 0;
      count_ = 0;
      // Rounding would otherwise let the phasor's length wander over hours.
      const double length = std::hypot(re, im);
      re /= length;
      im /= length;
    }
  }
  phase_ = {re, im};
  sum_ = {sumRe, sumIm};
}

std::vector<float> matchedEnvelope(const std::vector<std::complex<float>>& baseband,
                                   const std::vector<int>& window) {
  const size_t n = baseband.size();
  std::vector<std::complex<double>> prefix(n + 1);
  for (size_t i = 0; i < n; ++i) {
    prefix[i + 1] = prefix[i] + std::complex<double>(baseband[i]);
  }
  std::vector<float> envelope(n);
  for (size_t i = 0; i < n; ++i) {
    const int length = std::max(1, window[i]);
    const auto begin = static_cast<int64_t>(i) - length / 2;
    const size_t a = static_cast<size_t>(std::clamp<int64_t>(begin, 0, static_cast<int64_t>(n)));
    const size_t b =
        static_cast<size_t>(std::clamp<int64_t>(begin + length, 0, static_cast<int64_t>(n)));
    envelope[i] = static_cast<float>(std::abs(prefix[b] - prefix[a]) / length);
  }
  return envelope;
}

Levels envelopeLevels(const std::vector<float>& envelope) {
  if (envelope.empty()) return {};
  std::vector<float> sorted(envelope);
  const auto top = sorted.begin() +
                   static_cast<std::ptrdiff_t>(kTopShare * static_cast<double>(sorted.size() - 1));
  std::nth_element(sorted.begin(), top, sorted.end());
  const float ceiling = std::max(*top, 1e-12f);
  std::vector<double> count(kLevelBins, 0), sum(kLevelBins, 0);
  for (const float e : envelope) {
    const int bin = std::min(kLevelBins - 1, static_cast<int>(e / ceiling * kLevelBins));
    count[bin] += 1;
    sum[bin] += e;
  }
  const double total = static_cast<double>(envelope.size());
  double totalSum = 0;
  for (const double s : sum) totalSum += s;
  double lowCount = 0, lowSum = 0, bestScore = -1;
  Levels best{0, ceiling};
  for (int split = 0; split + 1 < kLevelBins; ++split) {
    lowCount += count[split];
    lowSum += sum[split];
    const double highCount = total - lowCount;
    if (lowCount == 0 || highCount == 0) continue;
    const double lowMean = lowSum / lowCount, highMean = (totalSum - lowSum) / highCount;
    const double score = lowCount * highCount * (highMean - lowMean) * (highMean - lowMean);
    if (score > bestScore) {
      bestScore = score;
      best = {static_cast<float>(lowMean), static_cast<float>(highMean)};
    }
  }
  return best;
}

Levels plateauLevels(const std::vector<float>& envelope, const std::vector<KeyMark>& marks,
                     double rate) {
  if (marks.size() < 2) return envelopeLevels(envelope);
  std::vector<float> up, down;
  auto valueAt = [&](double t) {
    const auto i = static_cast<size_t>(std::max(0.0, t * rate));
    return envelope[std::min(i, envelope.size() - 1)];
  };
  for (size_t i = 0; i < marks.size(); ++i) {
    down.push_back(valueAt((marks[i].start + marks[i].end) / 2));
    if (i + 1 < marks.size()) up.push_back(valueAt((marks[i].end + marks[i + 1].start) / 2));
  }
  auto median = [](std::vector<float>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return {median(up), median(down)};
}

std::vector<KeyMark> findMarks(const std::vector<float>& envelope, const Levels& levels,
                               double rate) {
  // One level both ways: a margin either side would keep a short gap whose
  // dip the noise leaves shallow from ever reaching the lower one, and the
  // chatter a single level lets through on a noisy edge is as short as a
  // click, which cleanMarks joins and drops.
  const float on = (levels.up + levels.down) / 2, off = on;
  // Where the envelope crossed `level` between value i - 1 and value i.
  auto crossing = [&](size_t i, float level) {
    if (i == 0) return 0.0;
    const double a = envelope[i - 1], b = envelope[i];
    const double share = b != a ? std::clamp((level - a) / (b - a), 0.0, 1.0) : 0.0;
    return (static_cast<double>(i) - 1 + share) / rate;
  };
  std::vector<KeyMark> marks;
  bool down = false;
  for (size_t i = 0; i < envelope.size(); ++i) {
    if (!down && envelope[i] > on) {
      marks.push_back({crossing(i, on), 0});
      down = true;
    } else if (down && envelope[i] < off) {
      marks.back().end = crossing(i, off);
      down = false;
    }
  }
  if (down) marks.back().end = static_cast<double>(envelope.size()) / rate;
  return marks;
}

}  // namespace kc
