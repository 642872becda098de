#include "audio/keyingDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>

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
// The tone's frequency as found is a little off: the baseband turns by
// the difference, measured between values these distances apart.
constexpr size_t kTurnLags[] = {8, 64, 512};
// The phase is learnt over this long either side of each value: long
// enough to hold several elements, short enough for an oscillator that
// wanders.
constexpr double kPhaseSeconds = 0.5;

// How far the baseband turns from one value to the next: first from
// values close together, where no turn can wrap around, then refined from
// ones further apart, which measure it finer.
double turnPerValue(const std::vector<std::complex<float>>& baseband) {
  constexpr size_t kLags = std::size(kTurnLags);
  double re[kLags] = {}, im[kLags] = {};
  for (size_t k = 0; k < kLags; ++k) {
    // In real and imaginary parts: std::complex's product checks for
    // infinities on every value.
    const size_t lag = kTurnLags[k];
    for (size_t i = lag; i < baseband.size(); ++i) {
      const double ar = baseband[i].real(), ai = baseband[i].imag();
      const double br = baseband[i - lag].real(), bi = baseband[i - lag].imag();
      re[k] += ar * br + ai * bi;
      im[k] += ai * br - ar * bi;
    }
  }
  double perValue = 0;
  for (size_t k = 0; k < kLags && (re[k] != 0 || im[k] != 0); ++k) {
    const auto lag = static_cast<double>(kTurnLags[k]);
    perValue +=
        std::remainder(std::atan2(im[k], re[k]) - perValue * lag, 2 * std::numbers::pi) / lag;
  }
  return perValue;
}

// Neighbouring marks of one phase add up to at least this share of their
// sizes, even in the noise the decoder is made for; marks of unrelated
// phases to about two thirds.
constexpr double kSteadyPhase = 0.85;

// Values [a, b) of a window `length` long centred on value i of n.
std::pair<size_t, size_t> centred(size_t i, int length, size_t n) {
  const auto begin = static_cast<int64_t>(i) - length / 2;
  const auto last = static_cast<int64_t>(n);
  return {static_cast<size_t>(std::clamp<int64_t>(begin, 0, last)),
          static_cast<size_t>(std::clamp<int64_t>(begin + length, 0, last))};
}

// Whether neighbouring marks hold the same phase: the sums over two of
// them add up nearly in full then, and to about two thirds of that when
// each starts at a phase of its own.
bool keepsPhase(const std::vector<std::complex<float>>& turned, const std::vector<KeyMark>& marks,
                double rate) {
  auto sumOver = [&](const KeyMark& m) {
    auto at = [&](double t) {
      return std::min(turned.size(), static_cast<size_t>(std::max(0.0, t * rate)));
    };
    std::complex<double> sum = 0;
    for (size_t i = at(m.start); i < at(m.end); ++i) sum += std::complex<double>(turned[i]);
    return sum;
  };
  double together = 0, apart = 0;
  std::complex<double> last = marks.empty() ? 0.0 : sumOver(marks[0]);
  for (size_t k = 1; k < marks.size(); ++k) {
    const std::complex<double> next = sumOver(marks[k]);
    together += std::abs(last + next);
    apart += std::abs(last) + std::abs(next);
    last = next;
  }
  return apart > 0 && together >= kSteadyPhase * apart;
}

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
    const auto [a, b] = centred(i, length, n);
    envelope[i] = static_cast<float>(std::sqrt(std::norm(prefix[b] - prefix[a])) / length);
  }
  return envelope;
}

std::optional<std::vector<float>> carrierComponent(const std::vector<std::complex<float>>& baseband,
                                                   double rate, const std::vector<KeyMark>& marks) {
  const size_t n = baseband.size();
  const double turn = turnPerValue(baseband);
  const double backRe = std::cos(turn), backIm = -std::sin(turn);
  std::vector<std::complex<float>> turned(n);
  double re = 1, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = baseband[i].real(), y = baseband[i].imag();
    turned[i] = {static_cast<float>(x * re - y * im), static_cast<float>(x * im + y * re)};
    const double nextRe = re * backRe - im * backIm;
    im = re * backIm + im * backRe;
    re = nextRe;
    if (i % 1024 == 0) {
      const double length = std::sqrt(re * re + im * im);
      re /= length;
      im /= length;
    }
  }
  if (!keepsPhase(turned, marks, rate)) return std::nullopt;
  // The phase around each value is that of the sum over the window
  // centred on it, slid along.
  const int length = 2 * static_cast<int>(std::lround(kPhaseSeconds * rate)) + 1;
  std::vector<float> component(n);
  double sumRe = 0, sumIm = 0;
  size_t a = 0, b = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto [from, to] = centred(i, length, n);
    for (; b < to; ++b) {
      sumRe += turned[b].real();
      sumIm += turned[b].imag();
    }
    for (; a < from; ++a) {
      sumRe -= turned[a].real();
      sumIm -= turned[a].imag();
    }
    const double size = std::sqrt(sumRe * sumRe + sumIm * sumIm);
    if (size > 0) {
      component[i] =
          static_cast<float>((turned[i].real() * sumRe + turned[i].imag() * sumIm) / size);
    }
  }
  return component;
}

std::vector<float> matchedEnvelope(const std::vector<float>& component,
                                   const std::vector<int>& window) {
  const size_t n = component.size();
  std::vector<double> prefix(n + 1);
  for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + component[i];
  std::vector<float> envelope(n);
  for (size_t i = 0; i < n; ++i) {
    const int length = std::max(1, window[i]);
    const auto [a, b] = centred(i, length, n);
    envelope[i] = static_cast<float>(std::max(0.0, (prefix[b] - prefix[a]) / length));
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

std::vector<KeyMark> likeliestMarks(const std::vector<float>& component, float middle,
                                    const std::vector<int>& shortest, float switchCost,
                                    double rate) {
  const size_t n = component.size();
  // Key-down gains how far each value stands above the middle; key-up
  // gains nothing, so only the difference counts. best[s] is the most
  // gained up to a value with the key in state s there, its stretch
  // already long enough to end; held says that the value continued a
  // stretch already long enough before it. Only the last few values' sums
  // are needed, kept in rings.
  size_t ring = 2;
  for (const int length : shortest) {
    while (ring < static_cast<size_t>(length) + 2) ring *= 2;
  }
  const size_t mask = ring - 1;
  std::vector<double> gained(ring),
      best[2] = {std::vector<double>(ring), std::vector<double>(ring)};
  std::vector<uint8_t> held(n);
  double total = 0;
  for (size_t i = 0; i < n; ++i) {
    const double value = component[i] - middle;
    total += value;
    gained[(i + 1) & mask] = total;
    const auto length = static_cast<size_t>(std::max(1, shortest[i]));
    // A stretch cut short by the start of the recording may be shorter.
    const size_t from = i + 1 >= length ? i + 1 - length : 0;
    const double stretch = total - gained[from & mask];
    for (int s = 0; s < 2; ++s) {
      const double kept = i > 0 ? best[s][(i - 1) & mask] + (s != 0 ? value : 0.0)
                                : -std::numeric_limits<double>::infinity();
      const double fresh = (from == 0 ? 0.0 : best[1 - s][(from - 1) & mask] - switchCost) +
                           (s != 0 ? stretch : 0.0);
      best[s][i & mask] = std::max(kept, fresh);
      if (kept >= fresh) held[i] |= static_cast<uint8_t>(1 << s);
    }
  }
  std::vector<KeyMark> marks;
  if (n == 0) return marks;
  int s = best[1][(n - 1) & mask] > best[0][(n - 1) & mask] ? 1 : 0;
  size_t end = n;  // the stretch being traced ends before this value
  for (size_t i = n - 1;; --i) {
    if ((held[i] >> s & 1) != 0 && i > 0) continue;
    const auto length = static_cast<size_t>(std::max(1, shortest[i]));
    const size_t from = (held[i] >> s & 1) != 0 || i + 1 < length ? 0 : i + 1 - length;
    if (s == 1)
      marks.push_back({static_cast<double>(from) / rate, static_cast<double>(end) / rate});
    if (from == 0) break;
    end = from;
    i = from;  // the loop steps to from - 1
    s = 1 - s;
  }
  std::reverse(marks.begin(), marks.end());
  return marks;
}

std::vector<KeyMark> finerEdges(const std::vector<float>& envelope, float middle,
                                std::vector<KeyMark> marks, double rate) {
  constexpr int64_t kReach = 3;
  const auto n = static_cast<int64_t>(envelope.size());
  // The crossing upwards (or downwards) nearest to time t, or t itself.
  auto nearest = [&](double t, bool rising) {
    const int64_t at = std::llround(t * rate);
    for (int64_t d = 0; d <= kReach; ++d) {
      for (const int64_t i : {at - d, at + d + 1}) {
        if (i < 1 || i >= n) continue;
        const double a = envelope[static_cast<size_t>(i - 1)], b = envelope[static_cast<size_t>(i)];
        if (rising ? (a <= middle && b > middle) : (a >= middle && b < middle)) {
          return (static_cast<double>(i) - 1 + (middle - a) / (b - a)) / rate;
        }
      }
    }
    return t;
  };
  for (KeyMark& m : marks) {
    const KeyMark finer{nearest(m.start, true), nearest(m.end, false)};
    if (finer.start < finer.end) m = finer;
  }
  return marks;
}

}  // namespace kc
