// Where the learner goes after a session, and the state kept for the next
// one: stored, read back, and leaning on weak characters.
#include "session/progression.h"

#include <gtest/gtest.h>

#include <sstream>

#include "score/symbols.h"
#include "session/itemClock.h"
#include "support/fakeLive.h"
#include "support/testRun.h"

namespace kc {
namespace {

using std::chrono::milliseconds;
using testing::typed;

// For each state and verdict, nextPlace returns the next state and the message. Passing the
// current lesson moves it on by one and drops the lean. A pass at another lesson changes nothing
// and says nothing. A failure sets leanOnWeak and names the weak characters. On the last lesson,
// Farnsworth rises by one toward the character speed, 15 to 16. Once both are equal, both rise by
// 2, 20 to 22.
TEST(Progression, NextPlaceTable) {
  // A whole session of a hundred characters.
  const SessionDone whole{.items = 20, .planned = 20, .sent = 100, .plannedChars = 100};
  struct Row {
    const char* name;
    TrainerState now;
    SessionVerdict verdict;
    TrainerState next;
    std::string says;
  };
  const Row rows[] = {
      {.name = "a pass moves the current lesson on",
       .now = {.lesson = 5},
       .verdict = {.passed = true,
                   .lesson = 5,
                   .nextChar = U'S',
                   .wpm = 20,
                   .farnsworth = 15,
                   .done = whole},
       .next = {.lesson = 6},
       .says = "Lesson 5 passed: your current lesson is now 6 (adds S).\n"},
      {.name = "a pass at another lesson moves nothing",
       .now = {.lesson = 5},
       .verdict = {.passed = true,
                   .lesson = 3,
                   .nextChar = U'R',
                   .wpm = 20,
                   .farnsworth = 20,
                   .done = whole},
       .next = {.lesson = 5},
       .says = ""},
      {.name = "short of 90 %: the weak characters, leaned on next",
       .now = {.lesson = 5},
       .verdict = {.passed = false,
                   .lesson = 5,
                   .weak = U"RU",
                   .wpm = 20,
                   .farnsworth = 20,
                   .done = whole},
       .next = {.lesson = 5, .leanOnWeak = true},
       .says = "Practise R U: the next session draws them more often.\n"},
      {.name = "a pass clears the lean",
       .now = {.lesson = 5, .leanOnWeak = true},
       .verdict = {.passed = true,
                   .lesson = 5,
                   .nextChar = U'E',
                   .wpm = 20,
                   .farnsworth = 20,
                   .done = whole},
       .next = {.lesson = 6},
       .says = "Lesson 5 passed: your current lesson is now 6 (adds E).\n"},
      {.name = "last lesson: the effective speed first",
       .now = {.lesson = 41},
       .verdict = {.passed = true,
                   .lesson = 41,
                   .lastLesson = true,
                   .wpm = 20,
                   .farnsworth = 15,
                   .done = whole},
       .next = {.lesson = 41, .wpm = 20, .farnsworth = 16},
       .says = "The last lesson passed: the next session plays at 20 wpm (Farnsworth 16).\n"},
      {.name = "last lesson at full speed: the character speed by 2",
       .now = {.lesson = 41, .wpm = 20, .farnsworth = 20},
       .verdict = {.passed = true,
                   .lesson = 41,
                   .lastLesson = true,
                   .wpm = 20,
                   .farnsworth = 20,
                   .done = whole},
       .next = {.lesson = 41, .wpm = 22, .farnsworth = 22},
       .says = "The last lesson passed: the next session plays at 22 wpm (Farnsworth 22).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [next, says] = nextPlace(row.now, row.verdict);
    EXPECT_EQ(next, row.next);
    EXPECT_EQ(says, row.says);
  }
}

// Fields are items done, items planned, characters sent and characters planned. A session is
// enough with at least 90 % of its items and 25 characters: 9 of 10 items passes, 17 of 19 (about
// 89.5 %) fails, 25 characters pass and 24 fail. With nothing planned it is never enough.
TEST(Progression, EnoughDoneTable) {
  struct Row {
    const char* name;
    SessionDone done;
    bool enough;
  };
  const Row rows[] = {
      {.name = "whole", .done = {10, 10, 50, 50}, .enough = true},
      {.name = "90 % of the items", .done = {9, 10, 45, 50}, .enough = true},
      {.name = "just under 90 %", .done = {17, 19, 85, 95}, .enough = false},
      {.name = "one of four", .done = {1, 4, 5, 20}, .enough = false},
      {.name = "exactly the least copy", .done = {5, 5, 25, 25}, .enough = true},
      {.name = "one character short of it", .done = {24, 24, 24, 24}, .enough = false},
      {.name = "nothing planned", .done = {0, 0, 0, 0}, .enough = false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(enoughDone(row.done), row.enough);
  }
}

// What a session moves on: a played session is scored and judged as the
// trainer does, so a session cut short by Esc or Ctrl-C after a few right
// items does not pass its lesson (it once did, after 1 right item of 4).
TEST(SessionVerdict, OnlyASessionDoneFarEnoughMovesTheLearnerOn) {
  // Defaults give ten items at lesson 2. Each row sets only what it changes.
  struct Row {
    const char* name;
    std::vector<std::u32string> answers;  // each typed and sent with Enter
    std::u32string last = U"";            // keys after the answers (Esc, Ctrl-C)
    size_t items = 10;
    TrainerState now = {.lesson = 2};
    bool lastLesson = false;
    TrainerState next;
    std::string says;
  };
  // Each answer copies "KMKMK" exactly, five characters. Ten make 50 and nine make 45, which is 90
  // % of the items.
  const std::vector<std::u32string> allRight(10, U"kmkmk");
  std::vector<std::u32string> nineRight(9, U"kmkmk");
  // Six of ten items is only 60 %, so nothing moves and the lean stays. A failing copy still sets
  // the lean and names M, even after only two items. Ten answers with an extra K each get every
  // sent character right, yet the row expects the lean and no message. Three whole items are only
  // 15 characters, so the advice is to lengthen the session.
  const Row rows[] = {
      {.name = "whole session passing",
       .answers = allRight,
       .next = {.lesson = 3},
       .says = "Lesson 2 passed: your current lesson is now 3 (adds R).\n"},
      {.name = "cut short at 90 % of its items passing",
       .answers = nineRight,
       .last = U"\x1b",
       .next = {.lesson = 3},
       .says = "Lesson 2 passed: your current lesson is now 3 (adds R).\n"},
      {.name = "cut short passing",
       .answers = std::vector<std::u32string>(6, U"kmkmk"),
       .last = U"\x1b",
       .now = {.lesson = 2, .leanOnWeak = true},
       .next = {.lesson = 2, .leanOnWeak = true},
       .says = "The session was too short to move the lesson on: 6 of 10 items done, 30 "
               "characters sent; a session counts when at least 90 % of its items and 25 "
               "characters are done. Your current lesson stays 2: see the next session through "
               "(Esc, Ctrl-C and Ctrl-D end it early).\n"},
      {.name = "cut short by Ctrl-C failing",
       .answers = {U"kmkmk", U"kkkkk"},
       .last = U"\x03",
       .next = {.lesson = 2, .leanOnWeak = true},
       .says = "Practise M: the next session draws them more often.\n"},
      {.name = "whole session padded with characters never sent",
       .answers = std::vector<std::u32string>(10, U"kmkmkk"),
       .next = {.lesson = 2, .leanOnWeak = true},
       .says = ""},
      {.name = "whole session with too little copy",
       .answers = {U"kmkmk", U"kmkmk", U"kmkmk"},
       .items = 3,
       .next = {.lesson = 2},
       .says = "The session was too short to move the lesson on: 3 of 3 items done, 15 "
               "characters sent; a session counts when at least 90 % of its items and 25 "
               "characters are done. Your current lesson stays 2: make the session longer (-num "
               "or -minutes) and see it through.\n"},
      {.name = "last lesson whole",
       .answers = allRight,
       .now = {.lesson = 41},
       .lastLesson = true,
       .next = {.lesson = 41, .wpm = 22, .farnsworth = 22},
       .says = "The last lesson passed: the next session plays at 22 wpm (Farnsworth 22).\n"},
      {.name = "last lesson cut short",
       .answers = {U"kmkmk", U"kmkmk"},
       .last = U"\x1b",
       .now = {.lesson = 41},
       .lastLesson = true,
       .next = {.lesson = 41},
       .says = "The session was too short to raise the speed: 2 of 10 items done, 10 characters "
               "sent; a session counts when at least 90 % of its items and 25 characters are "
               "done. Your current lesson stays 41: see the next session through (Esc, Ctrl-C "
               "and Ctrl-D end it early).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::pair<milliseconds, Key>> script;
    for (const std::u32string& answer : row.answers) {
      // All answers, each ending with Enter, join one key script in order.
      const auto keys = typed(answer + U"\n", milliseconds(4000));
      script.insert(script.end(), keys.begin(), keys.end());
    }
    // A closing Esc or Ctrl-C is added only when the row gives one.
    if (!row.last.empty()) {
      const auto keys = typed(row.last, milliseconds(300));
      script.insert(script.end(), keys.begin(), keys.end());
    }
    testing::FakeClock clock;
    testing::ClockedSink sink(clock);
    std::ostringstream screen;
    // Every item keys "KMKMK", so each correct answer above matches its item.
    Session session({.items = std::vector<std::string>(row.items, "KMKMK")}, sink, clock, screen);
    testing::ScriptedKeys keys(clock, std::move(script));
    // The ending hook never reports a signal, so only the typed keys end the session early.
    const SessionResult r = runSession(session, keys, [] { return 0; });
    // The whole script must be consumed, or later rows would be judged on fewer answers than
    // listed.
    EXPECT_TRUE(keys.done());
    // endedEarly must hold exactly when a closing key was typed.
    EXPECT_EQ(r.endedEarly, !row.last.empty());
    // Scored as a copy is scored: the items that were keyed are joined and both sides go through
    // toSymbols.
    const Score score =
        scoreCopy(toSymbols(joinItems(r.keyItems), "key"), toSymbols(r.copy, "copy"));
    // R is the next lesson's new character, as in "adds R".
    const SessionVerdict verdict = judgeSession(r, score, row.now.lesson, row.lastLesson, U'R');
    const auto [next, says] = nextPlace(row.now, verdict);
    EXPECT_EQ(next, row.next);
    EXPECT_EQ(says, row.says);
  }
}

// A store with nothing written reads back the default state, whose lesson is 2.
TEST(TrainerStore, ANewLearnerStartsAtLessonTwoAndTheStateIsKept) {
  testing::TempDir dir;
  ProgressStore store = ProgressStore::openForWriting(dir.file("p.db"), false);
  EXPECT_EQ(readTrainerState(store), TrainerState{});
  EXPECT_EQ(readTrainerState(store).lesson, 2);
  EXPECT_FALSE(lessonPractised(store, "2"));
  SessionRecord scored;
  scored.at = "2026-12-17 01:00:00";
  scored.lesson = "2";
  scored.sent = 10;
  scored.right = 9;
  // K's two reaction times, 400 and 600 ms, average to the 500 ms in the report. M's 900 ms lists
  // first as the slowest. 90 seconds shows as 1.5 min, and 9 right of 10 as 90%.
  const LiveRecord live{.at = "2026-12-17 01:00:00",
                        .style = "echo",
                        .lesson = "2",
                        .wpm = 20,
                        .farnsworth = 20,
                        .seconds = 90,
                        .passed = true,
                        .reactionsMs = {{U'K', 400}, {U'M', 900}, {U'K', 600}}};
  const TrainerState next{.lesson = 3, .leanOnWeak = true, .wpm = 24, .farnsworth = 18};
  // One call stores the score, the live record and the next state. Reading back must return that
  // state.
  recordLiveSession(store, scored, live, next);
  EXPECT_EQ(readTrainerState(store), next);
  EXPECT_TRUE(lessonPractised(store, "2"));
  // Only lessons with a recorded session count as practised. Lesson 3 is the new current lesson,
  // yet it reads as not practised.
  EXPECT_FALSE(lessonPractised(store, "3"));
  EXPECT_EQ(trainerProgress(store),
            "\nLive practice: current lesson 3.\nMinutes per day:\n  2026-12-17  1.5 min\n"
            "Accuracy, oldest first: 90%\nSlowest to recognise: M 900 ms, K 500 ms\n");
}

}  // namespace
}  // namespace kc
