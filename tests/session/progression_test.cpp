// Where the learner goes after a session, and the state kept for the next
// one: stored, read back, and leaning on weak characters.
#include "session/progression.h"

#include <gtest/gtest.h>

#include "support/testRun.h"

namespace kc {
namespace {

TEST(Progression, NextPlaceTable) {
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
       .verdict = {.passed = true, .lesson = 5, .nextChar = U'S', .wpm = 20, .farnsworth = 15},
       .next = {.lesson = 6},
       .says = "Lesson 5 passed: your current lesson is now 6 (adds S).\n"},
      {.name = "a pass at another lesson moves nothing",
       .now = {.lesson = 5},
       .verdict = {.passed = true, .lesson = 3, .nextChar = U'R', .wpm = 20, .farnsworth = 20},
       .next = {.lesson = 5},
       .says = ""},
      {.name = "short of 90 %: the weak characters, leaned on next",
       .now = {.lesson = 5},
       .verdict = {.passed = false, .lesson = 5, .weak = U"RU", .wpm = 20, .farnsworth = 20},
       .next = {.lesson = 5, .leanOnWeak = true},
       .says = "Practise R U: the next session draws them more often.\n"},
      {.name = "a pass clears the lean",
       .now = {.lesson = 5, .leanOnWeak = true},
       .verdict = {.passed = true, .lesson = 5, .nextChar = U'E', .wpm = 20, .farnsworth = 20},
       .next = {.lesson = 6},
       .says = "Lesson 5 passed: your current lesson is now 6 (adds E).\n"},
      {.name = "last lesson: the effective speed first",
       .now = {.lesson = 41},
       .verdict = {.passed = true, .lesson = 41, .lastLesson = true, .wpm = 20, .farnsworth = 15},
       .next = {.lesson = 41, .wpm = 20, .farnsworth = 16},
       .says = "The last lesson passed: the next session plays at 20 wpm (Farnsworth 16).\n"},
      {.name = "last lesson at full speed: the character speed by 2",
       .now = {.lesson = 41, .wpm = 20, .farnsworth = 20},
       .verdict = {.passed = true, .lesson = 41, .lastLesson = true, .wpm = 20, .farnsworth = 20},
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
  const LiveRecord live{.at = "2026-12-17 01:00:00",
                        .style = "echo",
                        .lesson = "2",
                        .wpm = 20,
                        .farnsworth = 20,
                        .seconds = 90,
                        .passed = true,
                        .reactionsMs = {{U'K', 400}, {U'M', 900}, {U'K', 600}}};
  const TrainerState next{.lesson = 3, .leanOnWeak = true, .wpm = 24, .farnsworth = 18};
  recordLiveSession(store, scored, live, next);
  EXPECT_EQ(readTrainerState(store), next);
  EXPECT_TRUE(lessonPractised(store, "2"));
  EXPECT_FALSE(lessonPractised(store, "3"));
  EXPECT_EQ(trainerProgress(store),
            "\nLive practice: current lesson 3.\nMinutes per day:\n  2026-12-17  1.5 min\n"
            "Accuracy, oldest first: 90%\nSlowest to recognise: M 900 ms, K 500 ms\n");
}

}  // namespace
}  // namespace kc
