// Whole sessions on a fake clock, a sink that plays by that clock and
// scripted keys: what the learner sees, what was played, and what the
// session hands on to be scored and recorded.
#include "session/session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "audio/keyer.h"
#include "session/itemClock.h"
#include "support/fakeLive.h"

namespace kc {
namespace {

using std::chrono::milliseconds;
using testing::ClockedSink;
using testing::FakeClock;
using testing::ScriptedKeys;
using testing::typed;

// The screen as the learner sees it: a line redrawn after "\r\x1b[K"
// shows only its last drawing.
std::string visible(const std::string& screen) {
  std::string shown, line;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen.compare(i, 4, "\r\x1b[K") == 0) {
      line.clear();
      i += 3;
    } else if (screen[i] == '\n') {
      shown += line + "\n";
      line.clear();
    } else {
      line += screen[i];
    }
  }
  return shown + line;
}

struct Harness {
  FakeClock clock;
  ClockedSink sink{clock};
  std::ostringstream screen;
  int silencedBefore = 0;

  SessionResult run(SessionSetup setup, std::vector<std::pair<milliseconds, Key>> script) {
    Session session(std::move(setup), sink, clock, screen);
    ScriptedKeys keys(clock, std::move(script));
    const SessionResult result = runSession(session, keys, [] { return 0; });
    EXPECT_TRUE(keys.done()) << "keys left over: the session ended too soon";
    return result;
  }
};

SessionSetup echo(std::vector<std::string> items) {
  return {.style = TrainStyle::kEcho, .items = std::move(items), .wpm = 20, .farnsworth = 20};
}

TEST(EchoSession, MarksEachAnswerAndReplaysAWrongItem) {
  Harness h;
  // Each item lasts well under 1.5 s at 20 wpm.
  auto script = typed(U"km\n", milliseconds(1500));
  const auto second = typed(U"rx ", milliseconds(1500));
  script.insert(script.end(), second.begin(), second.end());
  const SessionResult r = h.run(echo({"KM", "RU"}), script);
  EXPECT_EQ(visible(h.screen.str()),
            "Echo: 2 items at 20 wpm. Tab plays again, Up/Down change the speed, Esc ends.\n"
            "1/2  KM\n"
            "2/2  RX   RU\n"
            "      ^\n");
  EXPECT_EQ(r.keyItems, (std::vector<std::string>{"KM", "RU"}));
  EXPECT_EQ(r.copy, "KM RX");
  EXPECT_FALSE(r.endedEarly);
  // KM once, RU twice: the wrong item was played once more, whole.
  const Timing t = morseTiming(20, 20);
  const int64_t km = Keyer("KM", t, 600, 8000, nullptr, 0.0).totalSamples();
  const int64_t ru = Keyer("RU", t, 600, 8000, nullptr, 0.0).totalSamples();
  // Without their half-second tails, and the replay heard to its last tone
  // (its closing gap of 7 dots of 480 samples may be cut).
  EXPECT_GE(h.sink.written(), (km - 4000) + (ru - 4000) + (ru - 4000 - 7 * 480));
}

TEST(EchoSession, ColourMarksRightAndWrongCharacters) {
  Harness h;
  SessionSetup setup = echo({"KM"});
  setup.colour = true;
  h.run(setup, typed(U"kr\n", milliseconds(1500)));
  EXPECT_NE(h.screen.str().find("1/1  \x1b[32mK\x1b[0m\x1b[31;1mR\x1b[0m   KM\n"),
            std::string::npos)
      << h.screen.str();
}

TEST(EchoSession, MarksTable) {
  struct Row {
    const char* name;
    std::u32string item, answer;
    std::string marks;
  };
  const Row rows[] = {
      {.name = "right", .item = U"PARIS", .answer = U"PARIS", .marks = "PARIS\n"},
      {.name = "one wrong", .item = U"PARIS", .answer = U"PAXIS", .marks = "PAXIS   PARIS\n  ^\n"},
      {.name = "short", .item = U"PARIS", .answer = U"PAR", .marks = "PAR__   PARIS\n   ^^\n"},
      {.name = "long", .item = U"AB", .answer = U"ABC", .marks = "ABC   AB\n  ^\n"},
      {.name = "empty", .item = U"E", .answer = U"", .marks = "_   E\n^\n"},
      {.name = "zero written plain", .item = U"50", .answer = U"50", .marks = "50\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(markAnswer(row.item, row.answer, false), row.marks);
  }
}

TEST(EchoSession, ReactionTimesRunFromTheEndOfTheSound) {
  Harness h;
  // "E" ends 65 ms in (half an edge of lead, a 60 ms dot, half an edge);
  // the first key comes 1 s after the start, the second 250 ms later.
  auto script = typed(U"e", milliseconds(1000));
  script.push_back({milliseconds(250), {KeyKind::kEnter}});
  auto more = typed(U"tt\n", milliseconds(1000), milliseconds(300));
  script.insert(script.end(), more.begin(), more.end());
  const SessionResult r = h.run(echo({"E", "TE"}), script);
  ASSERT_EQ(r.reactionsMs.size(), 2u) << "a wrong character has no reaction time";
  EXPECT_EQ(r.reactionsMs[0].first, U'E');
  EXPECT_NEAR(static_cast<double>(r.reactionsMs[0].second), 935, 10);
  EXPECT_EQ(r.reactionsMs[1].first, U'T');
}

TEST(EchoSession, TabPlaysTheItemAgain) {
  Harness h;
  auto script = typed(U"\t", milliseconds(300));
  const auto answer = typed(U"paris\n", milliseconds(3500));
  script.insert(script.end(), answer.begin(), answer.end());
  const SessionResult r = h.run(echo({"PARIS"}), script);
  ASSERT_EQ(h.sink.silenced.size(), 1u);
  EXPECT_LT(h.sink.silenced[0].first, h.sink.silenced[0].second) << "cut while it sounded";
  const int64_t paris =
      Keyer("PARIS", morseTiming(20, 20), 600, 8000, nullptr, 0.0).totalSamples() -
      4000;  // no tail
  EXPECT_GE(h.sink.written(), h.sink.silenced[0].second + paris - 2000);
  EXPECT_EQ(r.copy, "PARIS");
}

TEST(EchoSession, UpAndDownChangeTheSpeedShownAndKept) {
  Harness h;
  SessionSetup setup = echo({"E", "T"});
  setup.farnsworth = 15;
  auto script = typed(U"\u2191\u2191\u2193\u2191e\n", milliseconds(500));
  const auto more = typed(U"t\n", milliseconds(1500));
  script.insert(script.end(), more.begin(), more.end());
  const SessionResult r = h.run(setup, script);
  EXPECT_EQ(r.wpm, 22);
  EXPECT_EQ(r.farnsworth, 17);
  const std::string shown = visible(h.screen.str());
  EXPECT_NE(shown.find("Speed 21 wpm (Farnsworth 16)\nSpeed 22 wpm (Farnsworth 17)\n"
                       "Speed 21 wpm (Farnsworth 16)\nSpeed 22 wpm (Farnsworth 17)\n1/2  E\n"),
            std::string::npos)
      << shown;
}

TEST(EchoSession, KeysThatEndTheSessionKeepWhatWasDone) {
  struct Row {
    const char* name;
    std::u32string keys;
    size_t answered;
  };
  const Row rows[] = {
      {.name = "Esc", .keys = U"e\n\x1b", .answered = 1},
      {.name = "Ctrl-C while typing", .keys = U"e\nt\x03", .answered = 1},
      {.name = "Ctrl-D at an empty answer", .keys = U"e\n\x04", .answered = 1},
      {.name = "Ctrl-D on a typed answer is ignored", .keys = U"e\nt\x04\b\x04", .answered = 1},
      {.name = "Esc at once", .keys = U"\x1b", .answered = 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    const SessionResult r = h.run(echo({"E", "T", "M"}), typed(row.keys, milliseconds(800)));
    EXPECT_TRUE(r.endedEarly);
    EXPECT_EQ(r.keyItems.size(), row.answered);
    EXPECT_GT(r.duration.count(), 0);
  }
}

TEST(EchoSession, ANewCharacterIsPlayedFiveTimesFirst) {
  Harness h;
  SessionSetup setup = echo({"U"});
  setup.introduce = "U";
  h.run(setup, typed(U"u\n", milliseconds(6000)));
  EXPECT_EQ(visible(h.screen.str()),
            "Echo: 1 items at 20 wpm. Tab plays again, Up/Down change the speed, Esc ends.\n"
            "New character: U\n\n1/1  U\n");
  Keyer five("U U U U U", morseTiming(20, 20), 600, 8000, nullptr, 0.0);
  std::vector<float> expected(static_cast<size_t>(five.totalSamples() - five.tailSamples()));
  five.render(expected);
  // The item follows as soon as the last U has been heard: the closing word
  // gap (7 dots of 480 samples) need not be waited for.
  expected.resize(expected.size() - 7 * 480);
  ASSERT_GE(h.sink.collector.samples.size(), expected.size());
  int64_t loud = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_NEAR(h.sink.collector.samples[i], expected[i], 1e-6) << "sample " << i;
    loud += expected[i] != 0 ? 1 : 0;
  }
  EXPECT_GT(loud, 0);
}

// The first item once ran on after the last introductory character with
// only a character gap, so that a listener heard six of them or a longer
// run; a pause of at least 1.5 s and two word gaps now sets it apart.
TEST(EchoSession, APauseSetsTheIntroductionApartFromTheFirstItem) {
  struct Row {
    const char* name;
    TrainStyle style;
    int64_t farnsworth;
    double pauseSeconds;
  };
  const Row rows[] = {
      {.name = "echo at full spacing",
       .style = TrainStyle::kEcho,
       .farnsworth = 20,
       .pauseSeconds = 1.5},
      {.name = "copy at full spacing",
       .style = TrainStyle::kCopy,
       .farnsworth = 20,
       .pauseSeconds = 1.5},
      {.name = "slow spacing: two word gaps",
       .style = TrainStyle::kEcho,
       .farnsworth = 10,
       .pauseSeconds = 2 * 7 * morseTiming(20, 10).spacing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Harness h;
    SessionSetup setup = echo({"TE"});
    setup.style = row.style;
    setup.farnsworth = row.farnsworth;
    setup.introduce = "U";
    const SessionResult r = h.run(setup, typed(U"te\n", milliseconds(20000)));
    Keyer five("U U U U U", morseTiming(20, static_cast<double>(row.farnsworth)), 600, 8000,
               nullptr, 0.0);
    std::vector<float> intro(static_cast<size_t>(five.totalSamples()));
    five.render(intro);
    size_t introEnd = intro.size();
    while (introEnd > 0 && intro[introEnd - 1] == 0) --introEnd;
    // What was heard: the samples written, less those silenced unheard.
    std::vector<float> heard = h.sink.collector.samples;
    for (auto cut = h.sink.silenced.rbegin(); cut != h.sink.silenced.rend(); ++cut)
      heard.erase(heard.begin() + cut->first, heard.begin() + cut->second);
    size_t next = introEnd;
    while (next < heard.size() && heard[next] == 0) ++next;
    ASSERT_LT(next, heard.size()) << "the first item was never played";
    const auto pause = static_cast<double>(next - introEnd) / 8000;
    EXPECT_GE(pause, row.pauseSeconds);
    EXPECT_LE(pause, row.pauseSeconds + 0.1);
    if (row.style != TrainStyle::kEcho) continue;
    // The pause belongs to the item's sound: its reaction time runs from the
    // end of the item's last tone, not from a time the pause left out.
    size_t itemEnd = heard.size();
    while (itemEnd > next && heard[itemEnd - 1] == 0) --itemEnd;
    ASSERT_FALSE(r.reactionsMs.empty());
    EXPECT_NEAR(static_cast<double>(r.reactionsMs[0].second),
                20000 - static_cast<double>(itemEnd) / 8, 15);
  }
}

SessionSetup copy(std::vector<std::string> items) {
  return {.style = TrainStyle::kCopy, .items = std::move(items), .wpm = 25, .farnsworth = 25};
}

TEST(CopySession, TypedAlongAndScoredAfterTheSound) {
  Harness h;
  // Typed along, a slip corrected, then Enter once the sound is over.
  auto script = typed(U"km ru sx\bs\n", milliseconds(400), milliseconds(200));
  script.push_back({milliseconds(3000), {KeyKind::kEnter}});
  const SessionResult r = h.run(copy({"KM", "RU", "SE"}), script);
  EXPECT_EQ(r.keyItems, (std::vector<std::string>{"KM", "RU", "SE"}));
  EXPECT_EQ(r.copy, "KM RU SS");
  EXPECT_FALSE(r.endedEarly);
  EXPECT_EQ(visible(h.screen.str()),
            "Copy: 3 items at 25 wpm. Tab plays again, Up/Down change the speed, Esc ends.\n");
  EXPECT_TRUE(h.sink.silenced.empty()) << "played without a break";
}

TEST(CopySession, EndedEarlyKeepsTheItemsHeardWhole) {
  Harness h;
  // At 25 wpm KM ends 0.9 s in, RU at 1.8 s: Esc at 1.5 s.
  const SessionResult r = h.run(
      copy({"KM", "RU", "SE", "AN"}),
      {{milliseconds(1000), {KeyKind::kChar, U'K'}}, {milliseconds(500), {KeyKind::kEscape}}});
  EXPECT_EQ(r.keyItems, (std::vector<std::string>{"KM"}));
  EXPECT_EQ(r.copy, "K");
  EXPECT_TRUE(r.endedEarly);
}

TEST(CopySession, TabAndSpeedRestartFromTheItemBeingHeard) {
  Harness h;
  const SessionResult r =
      h.run(copy({"KM", "RU", "SE"}), {{milliseconds(1200), {KeyKind::kTab}},
                                       {milliseconds(300), {KeyKind::kUp}},
                                       {milliseconds(5000), {KeyKind::kEnter}}});
  ASSERT_EQ(h.sink.silenced.size(), 2u);
  EXPECT_EQ(r.wpm, 26);
  EXPECT_EQ(r.keyItems.size(), 3u);
  // After Tab the sound restarts at RU: the text keyed is RU SE.
  const Timing t = morseTiming(25, 25);
  const std::vector<KeyClock> ends = itemEnds({"RU", "SE"});
  EXPECT_GT(h.sink.silenced[1].second - h.sink.silenced[0].second, 0);
  EXPECT_LT(h.sink.silenced[1].second - h.sink.silenced[0].second, ends[1].sample(t, 8000))
      << "the second sound began at RU, not at KM";
}

}  // namespace
}  // namespace kc
