// From samples to key-down stretches: the recording is mixed down by the
// keyed tone and summed into a baseband of about a thousand values a
// second; a matched filter then sums the baseband coherently over about one
// element, so that noise outside a band as narrow as the keying itself is
// averaged away, and the magnitude of that sum is the envelope that is cut
// into marks at the middle of its two levels.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace kc {

// Mixes samples down by the tone, block by block, keeping only the baseband.
class Demodulator {
 public:
  Demodulator(double toneHz, int sampleRate);
  void add(std::span<const float> samples);
  // Baseband values so far, one per `decimation()` input samples.
  const std::vector<std::complex<float>>& baseband() const { return baseband_; }
  // Hands over the baseband values so far and forgets them, for a reader
  // that keeps its own window of them.
  std::vector<std::complex<float>> take() { return std::exchange(baseband_, {}); }
  // Baseband values per second.
  double rate() const { return rate_; }
  int decimation() const { return decimation_; }

 private:
  std::complex<double> phase_{1, 0};
  std::complex<double> step_;
  int decimation_;
  double rate_;
  int count_ = 0;
  std::complex<double> sum_{0, 0};
  std::vector<std::complex<float>> baseband_;
};

// A key-down stretch in seconds from the start of the recording.
struct KeyMark {
  double start = 0, end = 0;
};

// The envelope at each baseband value: the magnitude of the mean of the
// baseband over a window centred on it, `window[i]` values long (at least 1).
std::vector<float> matchedEnvelope(const std::vector<std::complex<float>>& baseband,
                                   const std::vector<int>& window);

// Levels of the envelope while the key is up and down, split where the two
// classes are best told apart (the threshold that most separates their
// means, weighted by their sizes).
struct Levels {
  float up = 0, down = 0;
};
Levels envelopeLevels(const std::vector<float>& envelope);

// Levels as the medians of the envelope in the middle of the marks and of
// the gaps between them; envelopeLevels when there are too few marks.
Levels plateauLevels(const std::vector<float>& envelope, const std::vector<KeyMark>& marks,
                     double rate);

// Marks where the envelope rises above the middle of the levels and falls
// below it again; noise on a crossing may cut an edge into short pieces,
// for cleanMarks to join. Edges are placed between values.
std::vector<KeyMark> findMarks(const std::vector<float>& envelope, const Levels& levels,
                               double rate);

// Joins marks across gaps shorter than minGap(at that time), then drops
// marks shorter than minMark(at that time): clicks and dips that no hand
// keys.
template <class MinLength>
std::vector<KeyMark> cleanMarks(const std::vector<KeyMark>& marks, MinLength minLength) {
  std::vector<KeyMark> joined;
  for (const KeyMark& m : marks) {
    if (!joined.empty() && m.start - joined.back().end < minLength(m.start)) {
      joined.back().end = m.end;
    } else {
      joined.push_back(m);
    }
  }
  std::vector<KeyMark> kept;
  for (const KeyMark& m : joined) {
    if (m.end - m.start >= minLength(m.start)) kept.push_back(m);
  }
  return kept;
}

}  // namespace kc
