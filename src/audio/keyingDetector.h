// From samples to key-down stretches: the recording is mixed down by the
// keyed tone and summed into a baseband of about a thousand values a
// second; a matched filter then sums the baseband coherently over about one
// element, so that noise outside a band as narrow as the keying itself is
// averaged away, and the magnitude of that sum is the envelope that is cut
// into marks at the middle of its two levels. Where the tone keeps its
// phase, the baseband is first turned onto it and only its share in that
// phase is kept, and the marks are the likeliest keying of that share.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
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

// The tone's share of each baseband value: the value projected on the
// tone's phase around it. A keyed oscillator holds its phase from element
// to element, so the phase is learnt over many of them, and the noise
// across it, half of the noise, drops out; nor does noise in the gaps add
// to the level, as it does to a magnitude.
// None when the marks (found roughly) do not keep one phase: an oscillator
// started afresh for each element is read by the magnitude alone.
std::optional<std::vector<float>> carrierComponent(const std::vector<std::complex<float>>& baseband,
                                                   double rate, const std::vector<KeyMark>& marks);

// The envelope of the tone's share: its mean over a window centred on each
// value, `window[i]` values long, and never below zero.
std::vector<float> matchedEnvelope(const std::vector<float>& component,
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

// Marks as the likeliest keying of the tone's share: the stretches that
// together hold the most of it above `middle`, each mark or gap costing
// `switchCost` and lasting at least `shortest[i]` values from the value
// i where it ends. Noise that is brief or faint is then no mark or gap at
// all, rather than one to be joined or dropped afterwards.
std::vector<KeyMark> likeliestMarks(const std::vector<float>& component, float middle,
                                    const std::vector<int>& shortest, float switchCost,
                                    double rate);

// The edges of `marks`, which lie between whole values, each moved to
// where the envelope crosses `middle` within a few values of it, if it
// does: between values, as findMarks places them.
std::vector<KeyMark> finerEdges(const std::vector<float>& envelope, float middle,
                                std::vector<KeyMark> marks, double rate);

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
