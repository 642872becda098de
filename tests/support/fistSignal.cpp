/*
 * Makes recordings of Morse keyed by an imitated hand and measures how far a decoded reading is
 * from the text. keyFist turns the text into tone and gap steps with stepsOf and times each step
 * with a dot that can drift, change speed halfway and be jittered. It lays raised-cosine-edged
 * sine bursts into a buffer, adds seeded Gaussian noise for the requested signal-to-noise ratio,
 * and scales the result down if it would clip. characterErrors compares texts symbol by symbol
 * through symbolsOf, and writeWav saves the samples as a WAV file.
 */
#include "support/fistSignal.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "audio/morseCode.h"
#include "audio/timing.h"

namespace kc::testing {
namespace {

// The amplitude of every tone, and the length of its raised-cosine rise and fall.
constexpr double kPeak = 0.5;
constexpr double kEdgeSeconds = 0.005;

// One element or gap in units of the current dot (tone) or of its own
// unit (gaps between characters and words use the spacing unit).
struct Step {
  bool tone;
  double dots;
};

// A gap is added only before a symbol that follows another one, so a leading word gap adds
// nothing. Character and word gaps are multiplied by spacingDots so that Farnsworth timing
// stretches them. For example, "A" with the defaults gives tone 1, gap 1, tone 3. Items that are
// neither symbols nor word gaps are skipped.
std::vector<Step> stepsOf(std::string_view text, const Fist& fist, double spacingDots) {
  std::vector<Step> steps;
  KeyReader reader(text);
  KeyItem item;
  bool wordGap = false;
  while (reader.next(item)) {
    if (item.kind == KeyItem::Kind::kWordGap) {
      wordGap = true;
      continue;
    }
    if (item.kind != KeyItem::Kind::kSymbol) continue;
    if (!steps.empty()) {
      steps.push_back({false, (wordGap ? fist.wordUnits : fist.characterUnits) * spacingDots});
    }
    wordGap = false;
    for (size_t i = 0; i < item.code.size(); ++i) {
      if (i > 0) steps.push_back({false, fist.insideDots});
      steps.push_back({true, item.code[i] == '-' ? fist.dashDots : 1.0});
    }
  }
  return steps;
}

// Uniform draws in [0, 1) from the top 53 bits, the same on every library.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

double gaussian(std::mt19937_64& random) {
  // Box-Muller. u is kept at 1e-300 or more so the logarithm never sees zero.
  const double u = std::max(uniform(random), 1e-300), v = uniform(random);
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
}

// A raised-cosine ramp kEdgeSeconds wide, centred on each edge. At on the level is 0.5, and at on
// + 2.5 ms it is 1. Taking the smaller of the rise and the fall keeps an element shorter than the
// ramp from ever reaching full level.
double edgeLevel(double t, double on, double off) {
  auto rise = [](double x) {
    const double s = std::clamp(x / kEdgeSeconds + 0.5, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * s);
  };
  return std::min(rise(t - on), rise(off - t));
}

}  // namespace

std::vector<float> keyFist(std::string_view text, const Fist& fist) {
  // An effectiveWpm of 0 times the spacing at the character speed.
  const Timing timing = morseTiming(fist.wpm, fist.effectiveWpm > 0 ? fist.effectiveWpm : fist.wpm);
  const std::vector<Step> steps = stepsOf(text, fist, timing.spacing / timing.dot);
  std::mt19937_64 random(fist.seed);
  struct Span {
    double on, off;
  };
  std::vector<Span> spans;
  double t = fist.leadSeconds;
  for (size_t i = 0; i < steps.size(); ++i) {
    // progress runs from 0 at the first step toward 1 at the last. With drift 0.2 the dot near the
    // end is about 1.2 times its starting length. laterWpm scales the dot from the middle on;
    // going from 20 to 25 wpm multiplies it by 0.8.
    const double progress = static_cast<double>(i) / static_cast<double>(steps.size());
    double dot = timing.dot * (1 + fist.drift * progress);
    if (fist.laterWpm > 0 && progress >= 0.5) dot *= fist.wpm / fist.laterWpm;
    // Tones and gaps alike take one draw each, in order, so one seed always gives the same
    // timings.
    const double length = steps[i].dots * dot * (1 + fist.jitter * (2 * uniform(random) - 1));
    if (steps[i].tone) spans.push_back({t, t + length});
    t += length;
  }
  // After the last element come seven spacing units and 0.3 s of silence, so a decoder sees a
  // closing word gap.
  const double end = t + 7 * timing.spacing + 0.3;
  std::vector<float> samples(static_cast<size_t>(end * fist.sampleRate));
  const double cycles = 2 * std::numbers::pi * fist.toneHz / fist.sampleRate;
  for (const Span& s : spans) {
    // Each span is widened by kEdgeSeconds on both sides to cover its ramps, and is clamped to the
    // buffer. The phase comes from the absolute sample index, so the tone stays continuous from
    // one element to the next.
    const auto first = static_cast<size_t>(std::max(0.0, (s.on - kEdgeSeconds) * fist.sampleRate));
    const auto last =
        std::min(samples.size(), static_cast<size_t>((s.off + kEdgeSeconds) * fist.sampleRate) + 1);
    for (size_t n = first; n < last; ++n) {
      const double time = static_cast<double>(n) / fist.sampleRate;
      samples[n] += static_cast<float>(kPeak * edgeLevel(time, s.on, s.off) *
                                       std::sin(cycles * static_cast<double>(n)));
    }
  }
  // With the default infinite ratio no noise is added. The tone's power is 0.125. The noise in 500
  // Hz is that power divided by 10^(snr/10), and white noise over the band up to half the sample
  // rate is scaled up by (rate/2)/500. At 10 dB and 8000 Hz the variance is 0.1, so sigma is about
  // 0.32.
  if (std::isfinite(fist.snrDb)) {
    const double tonePower = kPeak * kPeak / 2;
    const double sigma =
        std::sqrt(tonePower / std::pow(10, fist.snrDb / 10) * (fist.sampleRate / 2.0) / 500);
    for (float& x : samples) x += static_cast<float>(sigma * gaussian(random));
  }
  // Loud noise is scaled down with the tone rather than clipped by a file.
  float loudest = 0;
  for (const float x : samples) loudest = std::max(loudest, std::abs(x));
  // Only a buffer whose peak passes 0.99 is scaled. The tone and the noise shrink together, so
  // their ratio stays the same.
  if (loudest > 0.99f) {
    for (float& x : samples) x *= 0.99f / loudest;
  }
  return samples;
}

// A '<' with a '>' after it takes everything through the first such '>'. A '<' with none after it
// is one symbol by itself. Lead bytes from 0xC0, 0xE0 and 0xF0 up take 2, 3 and 4 bytes. Every
// other byte, including '^', is one symbol.
std::vector<std::string> symbolsOf(std::string_view text) {
  std::vector<std::string> symbols;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text[i] == '<' && text.find('>', i) != std::string_view::npos) {
      length = text.find('>', i) - i + 1;
    } else if (byte >= 0xF0) {
      length = 4;
    } else if (byte >= 0xE0) {
      length = 3;
    } else if (byte >= 0xC0) {
      length = 2;
    }
    symbols.emplace_back(text.substr(i, length));
    i += length;
  }
  return symbols;
}

// Edit distance over symbols, keeping two rows at a time. An insertion, a deletion or a
// substitution each costs 1, so "CAT" against "CT" gives 1.
size_t characterErrors(std::string_view key, std::string_view read) {
  const std::vector<std::string> a = symbolsOf(key), b = symbolsOf(read);
  std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] != b[j - 1])});
    }
    std::swap(row, next);
  }
  return row[b.size()];
}

bool writeWav(const std::string& fileName, const std::vector<float>& samples, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  // Mono, 16-bit PCM. Success means every sample was written, and the file is closed either way.
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(fileName.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const auto written =
      sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return written == static_cast<sf_count_t>(samples.size());
}

}  // namespace kc::testing
