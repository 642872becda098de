// Band conditions heard live, on the fake clock: a played text sounds as
// the sound file of the same options and seed has it, and a training
// session keeps one band running from item to item, silent while the
// learner types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "audio/conditions.h"
#include "audio/keyer.h"
#include "conditionsMeasure.h"
#include "modes/callSign.h"
#include "session/playLive.h"
#include "session/session.h"
#include "support/fakeLive.h"

namespace kc {
namespace {

using std::chrono::milliseconds;
using testing::ClockedSink;
using testing::FakeClock;

constexpr int kRate = 8000;
constexpr double kWpm = 20, kTone = 700;

Conditions noise(double snr) {
  Conditions c;
  c.snrDb = snr;
  return c;
}

Conditions everything() {
  Conditions c = noise(6);
  c.fadeDepthDb = 10;
  c.stations = 1;
  c.callSign = makeCallSign;
  c.crashesPerMinute = 30;
  c.fistPercent = 10;
  c.wpmSpreadPercent = 10;
  c.toneSpreadHz = 30;
  return c;
}

// What playLive writes for the text under the conditions.
std::vector<float> playedLive(const std::string& text, const Conditions& conditions,
                              uint64_t seed) {
  FakeClock clock;
  ClockedSink sink(clock, kRate);
  std::ostringstream out;
  const PlayHooks hooks{.wait = [&](milliseconds t) { clock.advance(t); },
                        .ending = [] { return 0; }};
  const PlayJob job{.keyed = text,
                    .shown = "",
                    .timing = morseTiming(kWpm, kWpm),
                    .tone = kTone,
                    .conditions = conditions,
                    .seed = seed};
  EXPECT_EQ(playLive(job, sink, out, hooks), 0);
  return sink.collector.samples;
}

TEST(ConditionsLive, PlayedTextSoundsAsTheFileHasIt) {
  // The keyer restarts its tone at every block, and live blocks are
  // smaller than a file's: the two may differ in the last bits of a float,
  // a thousand times below what a 16-bit sample can hold.
  constexpr double kRounding = 1e-6;
  Conditions fading, stations, crashes, keying = noise(6);
  fading.fadeDepthDb = 10;
  stations.stations = 1;
  stations.callSign = makeCallSign;
  crashes.crashesPerMinute = 30;
  keying.fistPercent = 10;
  keying.wpmSpreadPercent = 10;
  keying.toneSpreadHz = 30;
  struct Case {
    const char* name;
    Conditions conditions;
  };
  const Case cases[] = {
      {.name = "noise", .conditions = noise(3)},
      {.name = "fading", .conditions = fading},
      {.name = "stations", .conditions = stations},
      {.name = "static", .conditions = crashes},
      {.name = "fist and spreads in noise", .conditions = keying},
      {.name = "every condition", .conditions = everything()},
  };
  const std::string text = "KMURE SNAPT LWIDJ ZQFOY";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> file =
        testing::renderConditions(text, kWpm, kTone, kRate, c.conditions, 17);
    const std::vector<float> live = playedLive(text, c.conditions, 17);
    // Live sound stops once the last tone is heard: it leaves out the
    // file's closing silence and may leave out some of the closing gap.
    const auto tail = static_cast<size_t>(kTailSeconds * kRate);
    const auto wordGap = static_cast<size_t>(7 * morseTiming(kWpm, kWpm).spacing * kRate);
    ASSERT_LE(live.size(), file.size() - tail);
    ASSERT_GE(live.size(), file.size() - tail - wordGap);
    double worst = 0;
    for (size_t i = 0; i < live.size(); ++i)
      worst = std::max(worst, static_cast<double>(std::abs(live[i] - file[i])));
    EXPECT_LE(worst, kRounding);
  }
}

// An echo session of two items answered right, each typed a few seconds
// after its sound.
std::vector<float> echoSession(const Conditions& conditions, uint64_t seed) {
  FakeClock clock;
  ClockedSink sink(clock, kRate);
  std::ostringstream screen;
  SessionSetup setup{.style = TrainStyle::kEcho,
                     .items = {"KM", "UR"},
                     .wpm = static_cast<int64_t>(kWpm),
                     .farnsworth = static_cast<int64_t>(kWpm),
                     .tone = kTone,
                     .conditions = conditions,
                     .seed = seed};
  Session session(std::move(setup), sink, clock, screen);
  testing::ScriptedKeys keys(clock,
                             testing::typed(U"KM\nUR\n", milliseconds(3000), milliseconds(1500)));
  runSession(session, keys, [] { return 0; });
  EXPECT_TRUE(keys.done());
  return sink.collector.samples;
}

TEST(ConditionsLive, EchoKeepsOneBandAndIsSilentWhileTheLearnerTypes) {
  const Conditions band = noise(6);
  const std::vector<float> heard = echoSession(band, 5);
  const Timing timing = morseTiming(kWpm, kWpm);
  const auto soundLength = [&](const std::string& item) {
    const Keyer keyer(item, timing, kTone, kRate);
    return static_cast<size_t>(keyer.totalSamples() - keyer.tailSamples());
  };
  // Each item's sound with its lead-in of noise, and nothing between: the
  // learner typed for seconds after each.
  const size_t first = soundLength("KM");
  ASSERT_EQ(heard.size(), first + soundLength("UR"));
  // The first sound is the file's.
  const std::vector<float> file = testing::renderConditions("KM", kWpm, kTone, kRate, band, 5);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + static_cast<long>(first), file.begin()));
  // The second goes on with the band: it does not start the noise afresh.
  const std::vector<float> fresh = testing::renderConditions("UR", kWpm, kTone, kRate, band, 5);
  EXPECT_FALSE(std::equal(heard.begin() + static_cast<long>(first), heard.end(), fresh.begin()));
  // The same seed, the same session; another seed, another band.
  EXPECT_EQ(echoSession(band, 5), heard);
  EXPECT_NE(echoSession(band, 6), heard);
}

TEST(ConditionsLive, EachSoundOfASessionDrawsItsOwnTones) {
  // A station that sends the same item twice is not tuned in twice alike:
  // the replay after a wrong answer takes its own tone.
  Conditions spread;
  spread.toneSpreadHz = 80;
  FakeClock clock;
  ClockedSink sink(clock, kRate);
  std::ostringstream screen;
  Session session({.style = TrainStyle::kEcho,
                   .items = {"TTTTT"},
                   .wpm = 20,
                   .farnsworth = 20,
                   .tone = kTone,
                   .conditions = spread,
                   .seed = 3},
                  sink, clock, screen);
  testing::ScriptedKeys keys(clock, testing::typed(U"E\n", milliseconds(3000)));
  runSession(session, keys, [] { return 0; });
  const std::vector<float>& heard = sink.collector.samples;
  // Two sounds, both keyed exactly: the same envelope at another tone (the
  // replay is cut where the session ends, after its last tone).
  const Keyer exact("TTTTT", morseTiming(20, 20), kTone, kRate, nullptr, 0.0);
  const auto first = static_cast<size_t>(exact.totalSamples() - exact.tailSamples());
  ASSERT_GT(heard.size(), first + first / 2);
  size_t sameSign = 0, keyed = 0;
  for (size_t i = 0; first + i < heard.size(); ++i) {
    EXPECT_EQ(heard[i] == 0, heard[first + i] == 0) << i;
    if (heard[i] != 0) {
      ++keyed;
      sameSign += (heard[i] > 0) == (heard[first + i] > 0) ? 1 : 0;
    }
  }
  ASSERT_GT(keyed, 1000u);
  EXPECT_LT(sameSign, keyed * 9 / 10);
}

}  // namespace
}  // namespace kc
