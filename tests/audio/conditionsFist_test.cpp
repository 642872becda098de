// A human fist measured on rendered samples: the spread of element and gap
// lengths against the exact schedule, the slow drift of dashes, and the
// speed of each item under a spread of speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/conditions.h"
#include "audio/conditionsFist.h"
#include "audio/keyer.h"
#include "audio/timing.h"
#include "conditionsMeasure.h"
#include "support/morseDecoder.h"

namespace kc {
namespace {

// A tone at a quarter of the rate, so marks are found to the sample.
constexpr int kRate = 8000;
constexpr double kTone = 2000;
constexpr double kWpm = 20;

// Each keyed element and gap as rendered, against its exact length.
struct Lengths {
  std::vector<double> dots, dashes, insideGaps, betweenGaps;  // rendered / exact
  std::vector<size_t> item;                                   // each dot's item
};

Lengths measure(const std::string& text, const Conditions& conditions, uint64_t seed) {
  const std::vector<float> samples =
      testing::renderConditions(text, kWpm, kTone, kRate, conditions, seed);
  const std::vector<testing::Mark> marks = testing::quarterRateMarks(samples);
  const Timing timing = morseTiming(kWpm, kWpm);
  KeySchedule schedule(text);
  ToneSpan span, previous;
  Lengths lengths;
  size_t item = 0;
  for (size_t i = 0; schedule.next(span); ++i) {
    if (i >= marks.size()) {
      ADD_FAILURE() << "fewer marks than tones: " << marks.size();
      return lengths;
    }
    const double exact = span.end.seconds(timing) - span.start.seconds(timing);
    const double heard = static_cast<double>(marks[i].end - marks[i].start) / kRate;
    (exact > 2 * timing.dot ? lengths.dashes : lengths.dots).push_back(heard / exact);
    if (i > 0) {
      const double gap = span.start.seconds(timing) - previous.end.seconds(timing);
      const double heardGap = static_cast<double>(marks[i].start - marks[i - 1].end) / kRate;
      const bool inside = span.start.spacings == previous.end.spacings;
      if (span.start.spacings - previous.end.spacings > 3) ++item;
      (inside ? lengths.insideGaps : lengths.betweenGaps).push_back(heardGap / gap);
    }
    if (exact <= 2 * timing.dot) lengths.item.push_back(item);
    previous = span;
  }
  EXPECT_EQ(marks.size(), lengths.dots.size() + lengths.dashes.size());
  return lengths;
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (const double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

double deviation(const std::vector<double>& v) {
  const double m = mean(v);
  double sum = 0;
  for (const double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}

const std::string kGroups =
    "KMURE SNAPT LWIDJ ZQFOY XVGBC HRTEA PLMNS DKUWQ OBZCX YFGIJ RANTE SMPLU WQDKO BVCXZ "
    "GHJYF NMTRA SLPEK QWUDO ZXBCV FGHJY TRANE MSPLK OUWDQ XZVBC 12345 67890 HELLO WORLD";

TEST(Fist, LengthsSpreadAsRequested) {
  struct Case {
    const char* name;
    double percent;
  };
  const Case cases[] = {{.name = "5 %", .percent = 5},
                        {.name = "15 %", .percent = 15},
                        {.name = "25 %", .percent = 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conditions conditions;
    conditions.fistPercent = c.percent;
    const Lengths lengths = measure(kGroups, conditions, 21);
    const double p = c.percent / 100;
    ASSERT_GT(lengths.dots.size(), 100u);
    EXPECT_NEAR(mean(lengths.dots), 1, 0.03);
    EXPECT_NEAR(mean(lengths.insideGaps), 1, 0.03);
    EXPECT_NEAR(deviation(lengths.dots), p, 0.25 * p);
    EXPECT_NEAR(deviation(lengths.dashes), p, 0.35 * p);
    EXPECT_NEAR(deviation(lengths.insideGaps), p, 0.25 * p);
    EXPECT_NEAR(deviation(lengths.betweenGaps), kFistGapSpread * p, 0.25 * kFistGapSpread * p);
  }
}

TEST(Fist, WithoutAFistEveryLengthIsExact) {
  const Lengths lengths = measure(kGroups, Conditions{}, 21);
  ASSERT_FALSE(lengths.dots.empty());
  for (const auto* list : {&lengths.dots, &lengths.dashes, &lengths.insideGaps}) {
    for (const double ratio : *list) EXPECT_NEAR(ratio, 1, 1.5 / (0.06 * kRate));
  }
}

TEST(Fist, DashesDriftOverASession) {
  // Means of a hundred elements at a time over a long session: the dots'
  // keep to their jitter, the dashes' wander further as they drift long
  // and short, but never past their limit.
  const Timing timing = morseTiming(kWpm, kWpm);
  const double p = 0.2;
  Fist fist(FistPlan{.percent = 100 * p, .timing = timing, .seed = 5});
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "ET ";
  KeySchedule schedule(text);
  ToneSpan span;
  std::vector<double> dots, dashes;
  while (schedule.next(span)) {
    const auto [on, off] = fist.place(span);
    const double exact = span.end.seconds(timing) - span.start.seconds(timing);
    (exact > 2 * timing.dot ? dashes : dots).push_back((off - on) / exact);
  }
  const auto spanOfMeans = [](const std::vector<double>& v) {
    double low = 10, high = 0;
    for (size_t at = 0; at + 100 <= v.size(); at += 100) {
      const double m = mean(std::vector<double>(v.begin() + static_cast<ptrdiff_t>(at),
                                                v.begin() + static_cast<ptrdiff_t>(at + 100)));
      low = std::min(low, m);
      high = std::max(high, m);
    }
    return high - low;
  };
  ASSERT_EQ(dashes.size(), 1500u);
  EXPECT_GT(spanOfMeans(dashes), 2 * spanOfMeans(dots));
  EXPECT_LT(spanOfMeans(dashes), 2 * kFistDashDrift * p + 0.05);
}

TEST(Fist, EachItemKeepsItsOwnSpeed) {
  Conditions conditions;
  conditions.wpmSpreadPercent = 20;
  const Lengths lengths = measure(kGroups, conditions, 13);
  // Dots of one item are equally long (to a sample of rounding); items
  // differ, within the spread.
  std::vector<double> itemDots;
  double low = 10, high = 0;
  for (size_t i = 0; i < lengths.dots.size(); ++i) {
    EXPECT_GE(lengths.dots[i], 1 / 1.2 - 0.01);
    EXPECT_LE(lengths.dots[i], 1 / 0.8 + 0.01);
    if (i > 0 && lengths.item[i] == lengths.item[i - 1]) {
      EXPECT_NEAR(lengths.dots[i], lengths.dots[i - 1], 2.5 / (0.06 * kRate));
    }
    low = std::min(low, lengths.dots[i]);
    high = std::max(high, lengths.dots[i]);
  }
  EXPECT_GT(high - low, 0.15);
}

TEST(Fist, TheAudioHoldsTheWholeShapedText) {
  // Slower items make the text last longer than at the set speed: every
  // tone is still there, and the closing silence after the last one.
  const std::string text = kGroups + " " + kGroups;
  for (const uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    Conditions conditions;
    conditions.wpmSpreadPercent = 30;
    conditions.fistPercent = 5;
    const std::vector<float> samples =
        testing::renderConditions(text, kWpm, kTone, kRate, conditions, seed);
    const std::vector<testing::Mark> marks = testing::quarterRateMarks(samples);
    ASSERT_FALSE(marks.empty());
    KeySchedule schedule(text);
    ToneSpan span;
    size_t tones = 0;
    while (schedule.next(span)) ++tones;
    EXPECT_EQ(marks.size(), tones);
    EXPECT_GE(static_cast<int64_t>(samples.size()) - marks.back().end,
              static_cast<int64_t>(kTailSeconds * kRate));
  }
}

// The tone of samples [first, last) of a steady sine, from its first and
// last zero crossings (placed between samples by straight lines).
double toneOf(const std::vector<float>& samples, int64_t first, int64_t last, int rate) {
  double firstCross = -1, lastCross = -1;
  int crossings = 0;
  for (int64_t n = first + 1; n < last; ++n) {
    const double a = samples[static_cast<size_t>(n - 1)], b = samples[static_cast<size_t>(n)];
    if ((a < 0) == (b < 0)) continue;
    const double at = static_cast<double>(n - 1) + a / (a - b);
    if (crossings++ == 0) firstCross = at;
    lastCross = at;
  }
  if (crossings < 2) return 0;
  return (crossings - 1) / 2.0 / (lastCross - firstCross) * rate;
}

// Each element's tone and item, and whether every sample between the
// elements (clear of their edges) is silent, as the exact keying has it.
struct Tones {
  std::vector<double> tone;
  std::vector<size_t> item;
  bool exactGaps = true;
};

Tones measureTones(const std::vector<float>& samples, const std::string& text, double tone) {
  const Timing timing = morseTiming(kWpm, kWpm);
  const Keyer exact(text, timing, tone, kRate);
  const int64_t lead = exact.leadSamples();
  const auto half = static_cast<int64_t>(std::ceil(exact.edgeSamples() / 2));
  KeySchedule schedule(text);
  ToneSpan span, previous;
  Tones tones;
  size_t item = 0;
  int64_t quietFrom = 0;
  for (bool first = true; schedule.next(span); first = false) {
    if (!first && span.start.spacings - previous.end.spacings > 3) ++item;
    const int64_t on = lead + span.start.sample(timing, kRate);
    const int64_t off = lead + span.end.sample(timing, kRate);
    for (int64_t n = quietFrom; n < on - half; ++n)
      tones.exactGaps = tones.exactGaps && samples[static_cast<size_t>(n)] == 0;
    quietFrom = off + half + 1;
    tones.tone.push_back(toneOf(samples, on + half, off - half, kRate));
    tones.item.push_back(item);
    previous = span;
  }
  return tones;
}

TEST(Fist, EachItemKeepsItsOwnTone) {
  // Every element of an item at one tone, items apart within the spread,
  // and the keying exact as without it.
  constexpr double kCentre = 1000, kSpread = 60;
  Conditions conditions;
  conditions.toneSpreadHz = kSpread;
  const std::vector<float> samples =
      testing::renderConditions(kGroups, kWpm, kCentre, kRate, conditions, 9);
  const Tones tones = measureTones(samples, kGroups, kCentre);
  ASSERT_GT(tones.tone.size(), 300u);
  EXPECT_TRUE(tones.exactGaps);
  double low = kCentre, high = kCentre;
  for (size_t i = 0; i < tones.tone.size(); ++i) {
    EXPECT_GE(tones.tone[i], kCentre - kSpread - 0.5);
    EXPECT_LE(tones.tone[i], kCentre + kSpread + 0.5);
    if (i > 0 && tones.item[i] == tones.item[i - 1]) {
      EXPECT_NEAR(tones.tone[i], tones.tone[i - 1], 0.5);
    }
    low = std::min(low, tones.tone[i]);
    high = std::max(high, tones.tone[i]);
  }
  EXPECT_GT(high - low, kSpread);
  // Without a spread every element is at the tone.
  const std::vector<float> plain =
      testing::renderConditions(kGroups, kWpm, kCentre, kRate, Conditions{}, 9);
  for (const double tone : measureTones(plain, kGroups, kCentre).tone) {
    EXPECT_NEAR(tone, kCentre, 0.5);
  }
  // The same seed gives the same tones; another seed others.
  EXPECT_EQ(testing::renderConditions(kGroups, kWpm, kCentre, kRate, conditions, 9), samples);
  const Tones other = measureTones(
      testing::renderConditions(kGroups, kWpm, kCentre, kRate, conditions, 10), kGroups, kCentre);
  EXPECT_GT(std::abs(other.tone.front() - tones.tone.front()) +
                std::abs(other.tone.back() - tones.tone.back()),
            1);
}

TEST(Fist, SameSeedSameTimes) {
  const Timing timing = morseTiming(kWpm, kWpm);
  const FistPlan plan{.percent = 10, .wpmSpreadPercent = 5, .timing = timing, .seed = 3};
  const Fist fist(plan);
  const auto walk = [&](const KeyShaper& shaper) {
    std::unique_ptr<KeyShaper> times = shaper.clone();
    KeySchedule schedule(kGroups);
    ToneSpan span;
    std::vector<double> edges;
    while (schedule.next(span)) {
      const auto [on, off] = times->place(span);
      edges.push_back(on);
      edges.push_back(off);
    }
    edges.push_back(times->end(schedule.end()));
    return edges;
  };
  const std::vector<double> first = walk(fist);
  EXPECT_EQ(walk(fist), first);
  for (size_t i = 1; i < first.size(); ++i) EXPECT_GT(first[i], first[i - 1]);
  EXPECT_NE(walk(Fist(FistPlan{.percent = 10, .wpmSpreadPercent = 5, .timing = timing, .seed = 4})),
            first);
}

}  // namespace
}  // namespace kc
