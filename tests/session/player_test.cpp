// The player on a sink that plays by a fake clock: what it keys is what
// the keyer renders, it keeps the sink only a little ahead, a new sound
// silences the old one at once, and the item ends it reports are where
// the tones stop.
#include "session/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/keyer.h"
#include "session/itemClock.h"
#include "support/fakeLive.h"

namespace kc {
namespace {

using std::chrono::milliseconds;
using testing::ClockedSink;
using testing::FakeClock;

const Timing kTiming = morseTiming(20, 20);

// Plays until the player has been heard to its end, a step at a time.
void playOut(Player& player, FakeClock& clock) {
  for (int i = 0; i < 100000 && player.sounding(); ++i) {
    player.pump();
    clock.advance(milliseconds(10));
  }
}

TEST(Player, KeysWhatTheKeyerRenders) {
  FakeClock clock;
  ClockedSink sink(clock);
  Player player(sink);
  player.start("PARIS MORSE", kTiming, 600);
  playOut(player, clock);
  Keyer keyer("PARIS MORSE", kTiming, 600, sink.sampleRate(), nullptr, 0.0);
  std::vector<float> whole(static_cast<size_t>(keyer.totalSamples()));
  keyer.render(whole);
  // Played out means heard to the last tone; the closing gap may still wait.
  const std::vector<float>& played = sink.collector.samples;
  ASSERT_GE(static_cast<int64_t>(played.size()), player.lastToneEnd());
  ASSERT_LE(played.size(), whole.size() - static_cast<size_t>(keyer.tailSamples()));
  // Block by block the tone restarts from its exact phase, so the samples
  // agree to rounding.
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_NEAR(played[i], whole[i], 1e-6) << "sample " << i;
}

TEST(Player, StaysALittleAheadOfTheListener) {
  FakeClock clock;
  ClockedSink sink(clock, 8000, 2000);
  Player player(sink);
  player.start("PARIS PARIS PARIS", kTiming, 600);
  for (int i = 0; i < 50; ++i) {
    player.pump();
    EXPECT_LE(sink.written() - sink.heard(), 2000);
    clock.advance(milliseconds(37));
  }
  EXPECT_GT(sink.written(), 2000);
}

TEST(Player, ANewSoundSilencesTheOldAtOnce) {
  FakeClock clock;
  ClockedSink sink(clock);
  Player player(sink);
  player.start("PARIS", kTiming, 600);
  clock.advance(milliseconds(100));
  player.pump();
  const int64_t before = sink.written();
  player.start("E", kTiming, 600);
  ASSERT_EQ(sink.silenced.size(), 1u);
  EXPECT_EQ(sink.silenced[0].second, before);
  // The new sound is in the sink as soon as it is started.
  EXPECT_EQ(player.firstSample(), before);
  EXPECT_GT(sink.written(), before);
}

TEST(Player, LastToneEndIsWhereTheSignalStops) {
  FakeClock clock;
  ClockedSink sink(clock);
  Player player(sink);
  player.start("TEST", kTiming, 600);
  playOut(player, clock);
  const std::vector<float>& s = sink.collector.samples;
  const auto lastLoud = std::find_if(s.rbegin(), s.rend(), [](float v) { return v != 0; });
  const auto lastSample = static_cast<int64_t>(s.rend() - lastLoud) - 1;
  EXPECT_LE(std::abs(lastSample - player.lastToneEnd()), 1);
}

// Items keyed together end where each keyed alone would, counted on from
// the ends of those before: the same element and gap counts.
TEST(ItemClock, ItemEndsAddUpToTheWholeText) {
  const std::vector<std::string> items = {"PARIS", "E", "<BT>", "73"};
  const std::vector<KeyClock> ends = itemEnds(items);
  ASSERT_EQ(ends.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]);
    const std::string joined = joinItems({items.begin(), items.begin() + static_cast<long>(i) + 1});
    KeySchedule walk(joined);
    ToneSpan span, last;
    while (walk.next(span)) last = span;
    EXPECT_EQ(ends[i].dots, last.end.dots);
    EXPECT_EQ(ends[i].spacings, last.end.spacings);
  }
}

TEST(ItemClock, SplitsOnAnyBlank) {
  EXPECT_EQ(splitItems("  AB\tC\n\nD  "), (std::vector<std::string>{"AB", "C", "D"}));
  EXPECT_EQ(splitItems(""), std::vector<std::string>{});
  EXPECT_EQ(joinItems({"A", "B", "C"}, 1), "B C");
}

}  // namespace
}  // namespace kc
