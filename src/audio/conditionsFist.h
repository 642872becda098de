// A human sender's fist: element and gap lengths vary at random, the gaps
// between characters and words more than those inside a character, dashes
// drift a little long or short over a session, and each item (a word or a
// group) may go at a slightly different speed and tone, as if each came
// from a station of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/conditionsRandom.h"
#include "audio/keyer.h"
#include "audio/timing.h"

namespace kc {

struct FistPlan {
  double percent = 0;           // spread of element and gap lengths, standard deviation in %
  double wpmSpreadPercent = 0;  // each item's speed within +- this % of the set speed
  Timing timing;
  uint64_t seed = 0;
  double toneSpreadHz = 0;  // each item's tone within +- this of tone
  double tone = 600;        // Hz, the set tone
  uint64_t toneSeed = 0;    // the tones' own stream, apart from the lengths'
};

// Gaps between characters and words vary this many times as much as
// elements; dashes drift up to this share of the spread either way.
inline constexpr double kFistGapSpread = 1.5;
inline constexpr double kFistDashDrift = 0.5;

class Fist final : public KeyShaper {
 public:
  explicit Fist(const FistPlan& plan);
  std::unique_ptr<KeyShaper> clone() const override;
  std::pair<double, double> place(const ToneSpan& span) override;
  double end(const KeyClock& end) override;
  double tone() const override { return tone_; }

 private:
  // A random factor around 1 with the given standard deviation, never
  // below a quarter: lengths stay positive and in order.
  double vary(double deviation);
  // The item's length factor and tone: drawn at each item's start.
  void startItem();

  FistPlan plan_;
  FastRandom random_;
  FastRandom toneRandom_;
  bool exact_;  // the lengths keep to the schedule; only the tone moves
  double tone_ = 0;
  bool started_ = false;
  KeyClock exactOff_;     // the exact end of the last tone
  double shapedOff_ = 0;  // its shaped end, in seconds
  double stretch_ = 1;    // the item's lengths against the set speed
  double dashDrift_ = 0;  // how much longer dashes are now, as a share
};

}  // namespace kc
