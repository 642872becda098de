// The keyer: a sine tone switched on and off by the Morse timing of a
// text, with raised-cosine edges so that keying makes no clicks. It renders
// the text block by block into a buffer the caller hands it, so memory stays
// the same whatever the length of the text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/conditionsSettings.h"
#include "audio/sink.h"
#include "audio/timing.h"

namespace kc {

// Peak level of the tone, -6 dB below full scale: lossy encoders overshoot
// a little, and the headroom keeps them from clipping.
inline constexpr double kTonePeak = 0.5;
// Rise and fall time of each tone, unless the dot is too short for it.
inline constexpr double kEdgeSeconds = 0.005;
// Silence before the first tone: players and sound cards that wake late
// would otherwise cut off the first dot.
inline constexpr double kLeadInSeconds = 0.2;
// Silence after the closing word gap: players and decoders that stop as
// the sound stops would otherwise cut off the last character.
inline constexpr double kTailSeconds = 0.5;

// Moves key-on and key-off away from the exact schedule, as a human hand
// does. Each pass of the keyer over the text starts from a fresh clone of
// the shaper it was given, so that every pass sees the same times.
class KeyShaper {
 public:
  virtual ~KeyShaper() = default;
  virtual std::unique_ptr<KeyShaper> clone() const = 0;
  // Seconds from the start to the span's key-on and key-off; called for
  // each span in order. Times only grow, and each tone lasts a while.
  virtual std::pair<double, double> place(const ToneSpan& span) = 0;
  // Seconds to the end of the audio; called once the spans are done.
  virtual double end(const KeyClock& end) = 0;
  // The tone in Hz of the span placed last, when the shaper moves it away
  // from the keyer's own (a station off the receiver's tuning); 0 keeps it.
  virtual double tone() const { return 0; }
};

// The speeds and the tone of keyed audio.
struct AudioSettings {
  double wpm = 20;           // character speed
  double effectiveWpm = 20;  // Farnsworth speed, at most wpm
  double frequency = 600;    // tone, Hz
  Conditions conditions;     // none: the keying and the tone as they are
  uint64_t seed = 0;         // of every random choice the conditions make
};

// Called after each rendered block with the samples done and the total.
using AudioProgress = std::function<void(int64_t done, int64_t total)>;

// Samples rendered at a time: small enough to stay in cache, large enough
// that a sink's per-block cost does not show.
inline constexpr size_t kBlockSamples = 8192;

class Keyer {
 public:
  // Requires a text without unkeyable characters, 0 < frequency < sampleRate / 2.
  // Without a shaper every element has its exact length.
  // Live sound passes no lead-in: the sound card is awake, and silence
  // there would only delay each item after the learner's key.
  Keyer(std::string_view text, const Timing& timing, double frequency, int sampleRate,
        std::shared_ptr<const KeyShaper> shaper = nullptr, double leadInSeconds = kLeadInSeconds);

  // Samples of the whole rendering (known before the first block).
  int64_t totalSamples() const { return total_; }
  // Samples rendered so far.
  int64_t position() const { return next_; }
  // Rise (and fall) time in samples: kEdgeSeconds, or half a dot at speeds
  // where that is shorter, so that a dot keeps a flat top. Each edge is
  // centred on the exact moment of key on or key off, so lengths measured
  // at half the peak are the exact element lengths.
  double edgeSamples() const { return edge_; }
  // Silence before the first edge begins: kLeadInSeconds and half an edge,
  // in whole samples.
  int64_t leadSamples() const { return lead_; }
  // Silence after the text as keyed (kTailSeconds).
  int64_t tailSamples() const { return tail_; }

  // The first stretch [first, last) that starts at or after the given
  // sample, in which every sample is zero, and that fits says will do; or
  // nothing when none follows.
  struct Silence {
    int64_t first, last;
  };
  std::optional<Silence> silenceFrom(int64_t sample,
                                     const std::function<bool(const Silence&)>& fits) const;

  // Moves the rendering on to the given sample, so that the next block
  // starts there (the tone keeps its phase). Requires sample >= position().
  void seek(int64_t sample);

  // Fills the block with the next samples and returns how many; fewer than
  // the block holds only for the last block, 0 when all are rendered.
  size_t render(std::span<float> block);

 private:
  bool nextSpan();
  // Key-on and key-off of the span in samples, from the start of the text.
  std::pair<int64_t, int64_t> place(const ToneSpan& span, KeyShaper* walk) const;
  // Multiplies count samples of envelope from sample first on by the tone.
  static void applyTone(float* samples, int64_t count, int64_t first, double cyclesPerSample);

  std::string_view text_;
  KeySchedule schedule_;
  Timing timing_;
  int sampleRate_;
  double cyclesPerSample_;
  double edge_;
  int64_t half_;  // samples on each side of an edge's centre
  int64_t lead_;
  int64_t tail_;
  int64_t total_;
  std::vector<float> rise_;  // envelope at offsets -half_..half_ from key on
  int64_t next_ = 0;
  bool haveSpan_ = false;
  int64_t on_ = 0, off_ = 0;  // the current tone, in samples
  double spanCycles_;         // the current tone's cycles per sample
  // Where a block's tone changes: (first sample, cycles per sample).
  std::vector<std::pair<int64_t, double>> toneRuns_;
  std::shared_ptr<const KeyShaper> shaper_;
  std::unique_ptr<KeyShaper> walk_;  // the rendering's own pass
};

// Keys the text into the sink at the sink's rate, block by block, calling
// progress after each block, then finishes the sink. The settings'
// conditions shape the keying and go between the keyer and the sink. Requires a text
// without unkeyable characters (they are passed over) and a tone below half
// the sink's rate. Whatever the sink or progress throws passes through; the
// sink is then not finished.
void keyInto(std::string_view keyed, const AudioSettings& settings, AudioSink& sink,
             const AudioProgress& progress = nullptr);

// Renders from the keyer into the sink up to sample end (exclusive), in
// blocks of the given buffer; the sink is not finished.
void renderInto(Keyer& keyer, int64_t end, AudioSink& sink, std::span<float> buffer);

}  // namespace kc
