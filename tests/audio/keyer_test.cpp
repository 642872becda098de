// The keyer as numbers: element and gap lengths in samples, the Farnsworth
// gaps, prosigns and pauses, the text a decoder reads back, the shape of
// the edges, the level, and rendering block by block.
#include "audio/keyer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "support/morseDecoder.h"

namespace kc {
namespace {

using testing::findMarks;
using testing::Mark;

constexpr int kRate = 22050;
constexpr double kTone = 600;

std::vector<float> render(std::string_view text, const Timing& timing, double tone = kTone,
                          size_t blockSize = 4096) {
  Keyer keyer(text, timing, tone, kRate);
  std::vector<float> samples;
  std::vector<float> block(blockSize);
  while (const size_t n = keyer.render(block))
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
  EXPECT_EQ(static_cast<int64_t>(samples.size()), keyer.totalSamples());
  return samples;
}

// Lengths are measured on a tone at a quarter of the sample rate, whose
// envelope is exact to the sample (see quarterRateMarks).
std::vector<Mark> exactMarks(std::string_view text, const Timing& timing) {
  return testing::quarterRateMarks(render(text, timing, kRate / 4.0));
}

// Samples of silence before mark i.
double gapBefore(const std::vector<Mark>& marks, size_t i) {
  return static_cast<double>(marks[i].start - marks[i - 1].end);
}

std::string decode(std::string_view text, const Timing& timing) {
  return testing::decodeMorse(render(text, timing), kTone, kRate, timing.dot, timing.spacing);
}

std::string repeated(std::string_view word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(word) + " ";
  return text;
}

TEST(Keyer, ElementAndGapLengthsInSamples) {
  struct Case {
    const char* name;
    double wpm, effective;
  };
  const Case cases[] = {
      {.name = "20 wpm", .wpm = 20, .effective = 20},
      {.name = "25 at 4 effective", .wpm = 25, .effective = 4},
      {.name = "15 at 10 effective", .wpm = 15, .effective = 10},
      {.name = "35 wpm", .wpm = 35, .effective = 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Timing timing = morseTiming(c.wpm, c.effective);
    const std::vector<Mark> marks = exactMarks("PARIS PARIS", timing);
    // P .--. A .- R .-. I .. S ...: 14 elements a word.
    ASSERT_EQ(marks.size(), 28u);
    // Each edge is the nearest sample to its exact time and is measured to
    // the sample, so a length is within 2 samples of its exact value.
    const double dot = timing.dot * kRate, unit = timing.spacing * kRate;
    auto near = [](double length, double exact) { return std::abs(length - exact) <= 2; };
    std::string seen;
    std::vector<int> gapKinds;  // 1 inside a character, 3 between, 7 between words
    for (size_t i = 0; i < marks.size(); ++i) {
      const double length = static_cast<double>(marks[i].end - marks[i].start);
      if (near(length, dot)) {
        seen += '.';
      } else if (near(length, 3 * dot)) {
        seen += '-';
      } else {
        ADD_FAILURE() << "mark " << i << " is " << length << " samples; dot " << dot;
      }
      if (i == 0) continue;
      const double gap = gapBefore(marks, i);
      if (near(gap, dot)) {
        gapKinds.push_back(1);
      } else if (near(gap, 3 * unit)) {
        gapKinds.push_back(3);
      } else if (near(gap, 7 * unit)) {
        gapKinds.push_back(7);
      } else {
        ADD_FAILURE() << "gap before mark " << i << " is " << gap << " samples";
      }
    }
    const std::string paris = std::string(".--.") + ".-" + ".-." + ".." + "...";
    EXPECT_EQ(seen, paris + paris);
    const std::vector<int> word = {1, 1, 1, 3, 1, 3, 1, 1, 3, 1, 3, 1, 1};
    std::vector<int> expected = word;
    expected.push_back(7);
    expected.insert(expected.end(), word.begin(), word.end());
    EXPECT_EQ(gapKinds, expected);
  }
}

TEST(Keyer, LongFilesDoNotDrift) {
  // 40 wpm at 22050 Hz makes a dot 661.5 samples: lengths rounded one by one
  // would drift by half a sample a dot, 25 samples a word. Every PARIS
  // starts exactly 1.5 s after the one before.
  const Timing timing = morseTiming(40, 40);
  const int words = 150;
  Keyer keyer("", timing, kTone, kRate);
  const int64_t lead = keyer.leadSamples();
  const std::vector<Mark> marks = exactMarks(repeated("PARIS", words), timing);
  ASSERT_EQ(marks.size(), 14u * words);
  for (int k : {0, 1, 10, 99, words - 1}) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(static_cast<double>(marks[14 * k].start),
                static_cast<double>(lead + std::llround(k * 1.5 * kRate)), 1);
  }
}

TEST(Keyer, ProsignsHaveNoGapBetweenTheirLetters) {
  const Timing timing = morseTiming(20, 10);
  const double dot = timing.dot * kRate, unit = timing.spacing * kRate;
  for (std::string_view text : {"<SK>", "^SK"}) {
    SCOPED_TRACE(text);
    const std::vector<Mark> marks = exactMarks(text, timing);
    ASSERT_EQ(marks.size(), 6u);  // ...-.-
    for (size_t i = 1; i < marks.size(); ++i) {
      EXPECT_NEAR(gapBefore(marks, i), dot, 2) << "gap " << i;
    }
  }
  // The same letters as two characters have a stretched character gap.
  const std::vector<Mark> letters = exactMarks("SK", timing);
  ASSERT_EQ(letters.size(), 6u);
  EXPECT_NEAR(gapBefore(letters, 3), 3 * unit, 2);
}

TEST(Keyer, PausesAddTheirSilence) {
  const Timing timing = morseTiming(20, 20);
  const std::vector<Mark> marks = exactMarks("E |S250 E", timing);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(gapBefore(marks, 1), 7 * timing.spacing * kRate + 0.25 * kRate, 2);
}

TEST(Keyer, DecoderReadsBackTheText) {
  struct Case {
    const char* name;
    std::string text;
    double wpm, effective;
    std::string decoded;  // codes shared with a character read as that character
  };
  const Case cases[] = {
      {.name = "code groups",
       .text = "KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D6Ø X",
       .wpm = 20,
       .effective = 20,
       .decoded = "KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D60 X"},
      {.name = "words with Farnsworth",
       .text = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
       .wpm = 25,
       .effective = 4,
       .decoded = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"},
      {.name = "lower case and lines",
       .text = "cq cq\nde w1aw\n",
       .wpm = 30,
       .effective = 18,
       .decoded = "CQ CQ DE W1AW"},
      {.name = "punctuation",
       .text = "'!()&:;+-_\"$@,",
       .wpm = 20,
       .effective = 15,
       .decoded = "'!()&:;+-_\"$@,"},
      {.name = "prosigns",
       .text = "<HH> <KA> <SK> <DU> <SOS> <BT> <AR> <AS> ^SK ^VA",
       .wpm = 18,
       .effective = 12,
       .decoded = "<HH> <KA> <SK> - <SOS> = + & <SK> <SK>"},
      {.name = "national letters",
       .text = "ÄÀÇÉÈÑÖÜĜĤĴŜÞÐŚŹŻß",
       .wpm = 20,
       .effective = 20,
       .decoded = "ÄÀÇÉÈÑÖÜĜĤĴŜÞÐŚŹŻß"},
      {.name = "pauses between groups",
       .text = "ABCDE |S250 FGHIJ |S1000 K",
       .wpm = 20,
       .effective = 20,
       .decoded = "ABCDE |S250 FGHIJ |S1000 K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.text, morseTiming(c.wpm, c.effective)), c.decoded);
  }
}

TEST(Keyer, EdgesAreShapedWithoutClicks) {
  struct Case {
    const char* name;
    double wpm;
    double riseMs;  // 10 % to 90 %: 0.59 of the raised-cosine edge
  };
  const Case cases[] = {
      {.name = "5 ms edges at 20 wpm", .wpm = 20, .riseMs = 0.59 * 5},
      {.name = "shorter edges at 200 wpm", .wpm = 200, .riseMs = 0.59 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Timing timing = morseTiming(c.wpm, c.wpm);
    // A tone of a quarter of the sample rate has its peaks on every odd
    // sample, where the magnitude is the envelope itself.
    const double quarter = kRate / 4.0;
    const std::vector<float> samples = render("EEEEE", timing, quarter);
    std::vector<double> envelope;
    for (size_t n = 1; n < samples.size(); n += 2)
      envelope.push_back(std::abs(samples[n]) / kTonePeak);
    const auto firstAt = [&](double level) {
      return std::find_if(envelope.begin(), envelope.end(), [&](double e) { return e >= level; }) -
             envelope.begin();
    };
    const double riseMs = static_cast<double>(firstAt(0.9) - firstAt(0.1)) * 2 * 1000 / kRate;
    EXPECT_NEAR(riseMs, c.riseMs, 0.2);
    // The rise never falls back, and each dot reaches full level: a flat top.
    const auto top = firstAt(0.9999);
    ASSERT_LT(top, static_cast<std::ptrdiff_t>(envelope.size()));
    EXPECT_TRUE(std::is_sorted(envelope.begin(), envelope.begin() + top));
    const auto flat =
        std::find_if(envelope.begin() + top, envelope.end(), [](double e) { return e < 0.9999; }) -
        (envelope.begin() + top);
    EXPECT_GE(flat * 2, std::llround(timing.dot * kRate / 3)) << "flat top in samples";
  }

  // At a keying tone, no step between samples is larger than the tone
  // itself and the edge allow; keying without edges jumps by up to the peak.
  const Timing timing = morseTiming(20, 20);
  const std::vector<float> samples = render("PARIS <SK> 5", timing);
  const double edge = 0.005 * kRate;
  const double bound =
      kTonePeak * (2 * std::numbers::pi * kTone / kRate + std::numbers::pi / (2 * edge)) * 1.01;
  double largest = 0;
  for (size_t n = 1; n < samples.size(); ++n)
    largest = std::max<double>(largest, std::abs(samples[n] - samples[n - 1]));
  EXPECT_LE(largest, bound);
  EXPECT_EQ(samples.front(), 0.0f);
  EXPECT_EQ(samples.back(), 0.0f);
}

TEST(Keyer, SteadyLevelNoOffsetNoClipping) {
  const Timing timing = morseTiming(22, 12);
  const std::vector<float> samples = render(repeated("KMURE SNAPT <BT> Ø", 5), timing);
  const float peak = *std::max_element(samples.begin(), samples.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_LE(std::abs(peak), kTonePeak + 1e-6);
  EXPECT_GE(std::abs(peak), kTonePeak * 0.999);
  // Every tone reaches the same level.
  const std::vector<float> envelope = testing::toneEnvelope(samples, kTone, kRate);
  for (const Mark& mark : findMarks(samples, kTone, kRate)) {
    const float top = *std::max_element(envelope.begin() + mark.start, envelope.begin() + mark.end);
    EXPECT_NEAR(top, kTonePeak, kTonePeak * 0.01) << "mark at " << mark.start;
  }
  const double mean =
      std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
  EXPECT_LT(std::abs(mean), kTonePeak * 1e-4);
}

TEST(Keyer, BlocksJoinSeamlessly) {
  const Timing timing = morseTiming(20, 20);
  const std::string text = "CQ CQ DE W1AW K";
  const std::vector<float> whole = render(text, timing, kTone, 1 << 20);
  for (size_t blockSize : {1u, 997u, 8192u}) {
    SCOPED_TRACE(blockSize);
    const std::vector<float> blocks = render(text, timing, kTone, blockSize);
    ASSERT_EQ(blocks.size(), whole.size());
    double largest = 0;
    for (size_t n = 0; n < whole.size(); ++n)
      largest = std::max<double>(largest, std::abs(blocks[n] - whole[n]));
    EXPECT_LT(largest, 1e-6);
  }
}

TEST(Keyer, LengthIsTheTextAsKeyed) {
  const Timing timing = morseTiming(25, 4);
  const std::string text = "CQ <BT> |S250 Ø";
  Keyer keyer(text, timing, kTone, kRate);
  EXPECT_EQ(keyer.totalSamples(), keyer.leadSamples() +
                                      std::llround(keyedSeconds(text, timing) * kRate) +
                                      std::llround(kTailSeconds * kRate));
  const Keyer empty("", timing, kTone, kRate);
  EXPECT_EQ(empty.totalSamples(), empty.leadSamples() + empty.tailSamples());
}

// The one render loop every sink is fed by: the keyer's own samples at the
// sink's rate and the settings' speeds, progress after each block up to
// the whole, and the sink finished once after the last block.
TEST(Keyer, KeyIntoFeedsTheSinkAtItsRate) {
  struct Row {
    const char* name;
    int rate;
    AudioSettings settings;
  };
  const Row rows[] = {
      {.name = "8 kHz",
       .rate = 8000,
       .settings = {.wpm = 20, .effectiveWpm = 20, .frequency = 600, .conditions = {}, .seed = 0}},
      {.name = "Farnsworth, 24 kHz",
       .rate = 24000,
       .settings = {.wpm = 25, .effectiveWpm = 10, .frequency = 700, .conditions = {}, .seed = 0}},
  };
  const std::string text = repeated("PARIS", 3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleCollector sink(row.rate);
    std::vector<int64_t> done;
    int64_t total = 0;
    keyInto(text, row.settings, sink, [&](int64_t d, int64_t t) {
      done.push_back(d);
      total = t;
    });
    EXPECT_TRUE(sink.finished);
    Keyer keyer(text, morseTiming(row.settings.wpm, row.settings.effectiveWpm),
                row.settings.frequency, row.rate);
    // Rendered in the same blocks: each block restarts the tone's phase
    // exactly, so other block sizes differ in the last bits.
    std::vector<float> expected(static_cast<size_t>(keyer.totalSamples()));
    for (size_t at = 0; at < expected.size();)
      at += keyer.render(
          std::span(expected).subspan(at, std::min(kBlockSamples, expected.size() - at)));
    ASSERT_EQ(sink.samples.size(), expected.size());
    EXPECT_EQ(sink.samples, expected);
    EXPECT_EQ(total, keyer.totalSamples());
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.size(), (expected.size() + kBlockSamples - 1) / kBlockSamples);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), total);
  }
}

// A sink that refuses a block stops the keying: nothing after it is
// rendered and the sink is not finished.
TEST(Keyer, KeyIntoStopsAtARefusingSink) {
  struct Refusing final : AudioSink {
    int sampleRate() const override { return 8000; }
    void write(std::span<const float>) override {
      if (++blocks == 2) throw std::runtime_error("full");
    }
    void finish() override { finished = true; }
    int blocks = 0;
    bool finished = false;
  } sink;
  EXPECT_THROW(keyInto(repeated("PARIS", 5), AudioSettings{}, sink), std::runtime_error);
  EXPECT_EQ(sink.blocks, 2);
  EXPECT_FALSE(sink.finished);
}

// The sound starts after a fifth of a second of silence, so that a player
// or sound card that wakes late does not cut off the first dot; the first
// tone reaches half its level exactly there.
TEST(Keyer, LeadInOfSilenceBeforeTheFirstTone) {
  for (const int rate : {8000, 22050, 24000}) {
    SCOPED_TRACE(rate);
    Keyer keyer("E", morseTiming(20, 20), rate / 4.0, rate);
    std::vector<float> samples(static_cast<size_t>(keyer.totalSamples()));
    for (size_t at = 0; at < samples.size();) at += keyer.render(std::span(samples).subspan(at));
    const auto first = std::find_if(samples.begin(), samples.end(), [](float x) { return x != 0; });
    const auto silent = first - samples.begin();
    // Silent up to 0.2 s, where the rising edge starts; the tone reaches
    // half its level half an edge later.
    EXPECT_GE(silent, std::llround(0.2 * rate));
    EXPECT_LE(silent, std::llround(0.2 * rate) + 1);
    const std::vector<Mark> marks = testing::quarterRateMarks(samples);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(static_cast<double>(marks[0].start), 0.2 * rate + keyer.edgeSamples() / 2, 1);
  }
}

}  // namespace
}  // namespace kc
