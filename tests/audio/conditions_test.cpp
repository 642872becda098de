// Band conditions measured on rendered samples: the noise's level in the
// receiver's band, the fading's depth, where other stations sit, and that
// no setting can drive a sample past the planned peak.
#include "audio/conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/conditionsStations.h"
#include "audio/keyer.h"
#include "audio/morseCode.h"
#include "conditionsMeasure.h"
#include "modes/callSign.h"
#include "support/morseDecoder.h"
#include "util/random.h"

namespace kc {
namespace {

using testing::bandPower;
using testing::keyedParts;
using testing::renderConditions;

// Words of long dashes: plenty of whole FFT windows inside the key-down
// stretches and inside the gaps.
std::string dashes(int words) {
  // Each word is ten dashes and a space, so dashes(2) is "TTTTTTTTTT TTTTTTTTTT " with a trailing
  // space.
  std::string text;
  for (int i = 0; i < words; ++i) text += "TTTTTTTTTT ";
  return text;
}

// For power ratios; the amplitude ratio of the fading test uses 20 log10 instead.
double dB(double ratio) { return 10 * std::log10(ratio); }

// Key-down power holds tone plus noise and key-up power holds noise alone, so their difference
// over key-up power is the signal-to-noise ratio in the band. Each case pairs an SNR with a
// bandwidth, a rate and a tone, and its word count sets how many windows there are.
TEST(Conditions, NoiseSitsAtTheRequestedRatioInsideTheBand) {
  struct Case {
    const char* name;
    double snr;
    double bandwidth;
    int rate;
    double tone;
    int words;
  };
  const Case cases[] = {
      {.name = "-10 dB", .snr = -10, .bandwidth = 500, .rate = 8000, .tone = 800, .words = 12},
      {.name = "0 dB at 22 kHz",
       .snr = 0,
       .bandwidth = 500,
       .rate = 22050,
       .tone = 600,
       .words = 3},
      {.name = "6 dB in 250 Hz", .snr = 6, .bandwidth = 250, .rate = 8000, .tone = 700, .words = 4},
      {.name = "20 dB in 1 kHz at 24 kHz",
       .snr = 20,
       .bandwidth = 1000,
       .rate = 24000,
       .tone = 900,
       .words = 2},
      {.name = "40 dB", .snr = 40, .bandwidth = 500, .rate = 8000, .tone = 600, .words = 2},
      {.name = "12 dB at a low tone",
       .snr = 12,
       .bandwidth = 300,
       .rate = 8000,
       .tone = 400,
       .words = 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = dashes(c.words);
    Conditions conditions;
    conditions.snrDb = c.snr;
    conditions.bandwidth = c.bandwidth;
    // At 5 wpm the dashes are long, so many whole windows fit in each key-down stretch.
    const std::vector<float> samples = renderConditions(text, 5, c.tone, c.rate, conditions, 17);
    // 6 ms keeps windows off the keying edges: 48 samples at 8000 Hz, 132 at 22050 Hz.
    const auto guard = static_cast<int64_t>(0.006 * c.rate);
    const testing::KeyedParts parts = keyedParts(text, 5, c.tone, c.rate, guard);
    // The receiver's band, e.g. 800 ± 250 gives 550 to 1050 Hz.
    const double low = c.tone - c.bandwidth / 2, high = c.tone + c.bandwidth / 2;
    int downWindows = 0, upWindows = 0;
    const double down = bandPower(samples, parts.down, c.rate, low, high, &downWindows);
    const double up = bandPower(samples, parts.up, c.rate, low, high, &upWindows);
    // Both means must rest on more than 100 windows; a case with too few words fails here, not in
    // the ratio.
    ASSERT_GT(downWindows, 100);
    ASSERT_GT(upWindows, 100);
    // Example: down 5 and up 1 give (5 - 1) / 1 = 4, about 6.02 dB.
    EXPECT_NEAR(dB((down - up) / up), c.snr, 1.0);
  }
}

// An empty text gives noise alone, and the whole render is measured as one key-up stretch.
TEST(Conditions, NoiseStaysInsideTheReceiverFilter) {
  // Outside the band by as much as the band is wide, a receiver's filter
  // has taken the noise down by far more than 20 dB.
  Conditions conditions;
  conditions.snrDb = 0;
  const int rate = 22050;
  const std::vector<float> samples = renderConditions("", 20, 600, rate, conditions, 5);
  const testing::KeyedParts parts{.down = {}, .up = {{0, static_cast<int64_t>(samples.size())}}};
  // The noise-only render must be long enough to give many windows.
  ASSERT_GT(samples.size(), 10000u);
  // 350 to 850 Hz is 250 Hz either side of the 600 Hz tone; the other two bands lie at least 250
  // Hz beyond it.
  const double inside = bandPower(samples, parts.up, rate, 350, 850);
  const double below = bandPower(samples, parts.up, rate, 20, 100);
  const double above = bandPower(samples, parts.up, rate, 1100, 1600);
  EXPECT_LT(dB(below / inside), -20);
  EXPECT_LT(dB(above / inside), -20);
}

TEST(Conditions, NoiseNeverRepeats) {
  // Every word gap of a text of equal words holds noise of its own, also a
  // block apart: a receiver's noise does not come back with each word.
  const std::string text = "T T T T T T T T T T T T";
  const int rate = 8000;
  Conditions conditions;
  conditions.snrDb = 6;
  const std::vector<float> samples = renderConditions(text, 5, 800, rate, conditions, 4);
  // A 200-sample guard is 25 ms at 8000 Hz.
  const testing::KeyedParts parts = keyedParts(text, 5, 800, rate, 200);
  ASSERT_GE(parts.up.size(), 10u);
  // Normalised correlation of two equal-length runs: 1 for identical noise, near 0 for independent
  // noise.
  const auto correlation = [&](int64_t a, int64_t b, int64_t length) {
    double ab = 0, aa = 0, bb = 0;
    for (int64_t i = 0; i < length; ++i) {
      const double x = samples[static_cast<size_t>(a + i)];
      const double y = samples[static_cast<size_t>(b + i)];
      ab += x * y;
      aa += x * x;
      bb += y * y;
    }
    return ab / std::sqrt(aa * bb);
  };
  // period is the distance between the starts of neighbouring gaps, so the first check catches
  // noise that comes back with each word. The second looks 8192 samples back, the block size
  // renderConditions writes. Each run is at most 4000 samples.
  for (size_t k = 2; k + 1 < parts.up.size(); ++k) {
    SCOPED_TRACE(k);
    const testing::Stretch& gap = parts.up[k];
    const int64_t length = std::min<int64_t>(gap.last - gap.first, 4000);
    const int64_t period = gap.first - parts.up[k - 1].first;
    EXPECT_LT(std::abs(correlation(gap.first, gap.first - period, length)), 0.2);
    EXPECT_LT(std::abs(correlation(gap.first, gap.first - 8192, length)), 0.2);
  }
}

// The tone's envelope over all key-down stretches should swing between its strongest and weakest
// by the depth, within 2 dB.
TEST(Conditions, FadingSwingsByItsDepth) {
  struct Case {
    const char* name;
    double depth;
    double rate;
  };
  const Case cases[] = {
      {.name = "6 dB, slow", .depth = 6, .rate = 0.2},
      {.name = "15 dB", .depth = 15, .rate = 0.5},
      {.name = "30 dB, fast", .depth = 30, .rate = 1},
  };
  const int rate = 8000;
  const std::string text = dashes(10);
  const auto guard = static_cast<int64_t>(0.006 * rate);
  // The stretches come from the exact keying, so one set serves every depth.
  const testing::KeyedParts parts = keyedParts(text, 10, 600, rate, guard);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Conditions conditions;
    conditions.fadeDepthDb = c.depth;
    conditions.fadeRateHz = c.rate;
    const std::vector<float> samples = renderConditions(text, 10, 600, rate, conditions, 3);
    const std::vector<float> envelope = testing::toneEnvelope(samples, 600, rate);
    float strongest = 0, weakest = 1;
    for (const testing::Stretch& s : parts.down) {
      for (int64_t i = s.first; i < s.last; ++i) {
        strongest = std::max(strongest, envelope[static_cast<size_t>(i)]);
        weakest = std::min(weakest, envelope[static_cast<size_t>(i)]);
      }
    }
    // 20 log10, because the envelope is an amplitude; e.g. 15 dB is a ratio of about 5.62.
    EXPECT_NEAR(20 * std::log10(strongest / weakest), c.depth, 2.0);
  }
}

TEST(Conditions, OtherStationsSitInsideTheFilterAndOffTheTone) {
  // One station at a time, over many seeds: its tone is the strongest bin
  // of what is heard while the wanted station keeps silent. With a spread
  // of tones it keeps clear of every tone the wanted items may take.
  struct Case {
    const char* name;
    double tone;
    double bandwidth;
    double spread = 0;
  };
  const Case cases[] = {
      {.name = "500 Hz filter", .tone = 600, .bandwidth = 500},
      {.name = "1 kHz filter", .tone = 800, .bandwidth = 1000},
      {.name = "150 Hz filter", .tone = 700, .bandwidth = 150},
      {.name = "spread of 40 Hz", .tone = 700, .bandwidth = 270, .spread = 40},
  };
  const int rate = 8000;
  // 4096-point windows at 8000 Hz give bins of about 1.95 Hz.
  constexpr size_t kBins = 4096;
  const double binHz = static_cast<double>(rate) / kBins;
  // Six writes of this second of zeros give 48000 samples and 22 half-overlapping windows; the
  // wanted station stays silent throughout.
  const std::vector<float> silence(8000, 0.0f);
  for (const Case& c : cases) {
    Conditions conditions;
    conditions.stations = 1;
    conditions.callSign = makeCallSign;
    conditions.bandwidth = c.bandwidth;
    conditions.toneSpreadHz = c.spread;
    for (uint64_t seed = 0; seed < 16; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      SampleCollector collector(rate);
      ConditionsSink sink(collector, conditions, c.tone, 30, seed);
      for (int i = 0; i < 6; ++i) sink.write(silence);
      const std::vector<double> power = testing::powerSpectrum(collector.samples, kBins);
      const auto strongest = std::max_element(power.begin(), power.end()) - power.begin();
      ASSERT_GT(power[static_cast<size_t>(strongest)], 0);
      const double hz = static_cast<double>(strongest) * binHz;
      EXPECT_GE(hz, c.tone - c.bandwidth / 2);
      EXPECT_LE(hz, c.tone + c.bandwidth / 2);
      // The station must keep kStationClearance plus the spread away from the tone, less one bin
      // for the peak's rounding to a bin.
      EXPECT_GE(std::abs(hz - c.tone), kStationClearance + c.spread - binHz);
      ASSERT_EQ(sink.stationTones().size(), 1u);
      // The loudest bin must be the tone the sink reports for its one station, within a bin.
      EXPECT_NEAR(hz, sink.stationTones()[0], binHz);
    }
  }
}

// Invariants of a station's transmission: its own call sign in it, and
// nothing the keyer could not key.
TEST(Conditions, StationsSendCallSignsAndExchanges) {
  // A fixed seed gives the same 300 texts every run.
  Rng rng(9);
  const std::string own = "DL1ABC";
  for (int i = 0; i < 300; ++i) {
    const std::string text = stationText(rng, own, makeCallSign);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find(own), std::string::npos);
    EXPECT_TRUE(unkeyableChars(text).empty());
    // Only capitals, digits, slash, question mark and space.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/? "), std::string::npos);
  }
}

TEST(Conditions, NoSettingPassesThePlannedPeak) {
  struct Case {
    const char* name;
    Conditions conditions;
  };
  // Each case starts from default conditions with a call-sign maker, so cases that add stations
  // can make them.
  const auto with = [](auto change) {
    Conditions c;
    c.callSign = makeCallSign;
    change(c);
    return c;
  };
  const Case cases[] = {
      {.name = "deep noise", .conditions = with([](Conditions& c) { c.snrDb = -10; })},
      {.name = "faint noise", .conditions = with([](Conditions& c) { c.snrDb = 40; })},
      {.name = "static alone", .conditions = with([](Conditions& c) { c.crashesPerMinute = 600; })},
      {.name = "ten stations", .conditions = with([](Conditions& c) { c.stations = 10; })},
      {.name = "everything at once", .conditions = with([](Conditions& c) {
                                       c.snrDb = -10;
                                       // 150 Hz is the narrowest band the options accept with
                                       // stations and no spread.
                                       c.bandwidth = 100 + 50;
                                       c.fadeDepthDb = 40;
                                       c.stations = 10;
                                       c.crashesPerMinute = 600;
                                       c.fistPercent = 25;
                                     })},
      {.name = "narrow filter, strong signal", .conditions = with([](Conditions& c) {
                                                 c.snrDb = 30;
                                                 c.bandwidth = 100;
                                                 c.crashesPerMinute = 120;
                                               })},
  };
  // Letters, digits and punctuation, so keying covers a wide mix of elements.
  const std::string text = "CQ CQ DE W1AW KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D6 X";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double loudest = 0;
    const std::vector<float> samples =
        renderConditions(text, 20, 600, 8000, c.conditions, 8, &loudest);
    float peak = 0;
    for (const float x : samples) peak = std::max(peak, std::abs(x));
    // The planned bound may not pass kTonePeak, every sample must stay within the bound, and the
    // peak must reach 30% of it, so the bound is not far above the real level.
    EXPECT_LE(loudest, kTonePeak + 1e-12);
    EXPECT_LE(peak, loudest);
    EXPECT_GT(peak, 0.3 * loudest);
  }
}

TEST(Conditions, SameSeedSameSamples) {
  Conditions conditions;
  conditions.snrDb = 3;
  conditions.fadeDepthDb = 10;
  conditions.stations = 3;
  conditions.callSign = makeCallSign;
  conditions.crashesPerMinute = 30;
  conditions.fistPercent = 10;
  conditions.wpmSpreadPercent = 10;
  const std::string text = "KMURE SNAPT LWIDJ ZQFOY";
  const std::vector<float> first = renderConditions(text, 20, 600, 8000, conditions, 77);
  EXPECT_EQ(renderConditions(text, 20, 600, 8000, conditions, 77), first);
  // The next seed must give different samples.
  EXPECT_NE(renderConditions(text, 20, 600, 8000, conditions, 78), first);
}

TEST(Conditions, NoneLeaveTheKeyingAsItIs) {
  const std::string text = "KMURE SNAPT <BT> LWIDJ";
  const int rate = 22050;
  // Character speed 20 with an overall speed of 15, at 22050 Hz.
  Keyer keyer(text, morseTiming(20, 15), 600, rate);
  std::vector<float> plain(static_cast<size_t>(keyer.totalSamples()));
  // A buffer of totalSamples takes the whole text in one call, and render reports every sample as
  // made.
  ASSERT_EQ(keyer.render(plain), plain.size());

  Conditions none;
  EXPECT_FALSE(none.onAir());
  EXPECT_FALSE(none.shapesKeying());
  // No shaper is made, so a keyer built from these conditions keys exactly.
  EXPECT_EQ(conditionsShaper(none, morseTiming(20, 15), 600, 4), nullptr);
  SampleCollector collector(rate);
  ConditionsSink sink(collector, none, 600, 20, 4);
  // write alone must pass the samples through unchanged; finish is not needed for that.
  sink.write(plain);
  EXPECT_EQ(collector.samples, plain);
}

}  // namespace
}  // namespace kc
