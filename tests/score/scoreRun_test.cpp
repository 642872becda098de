#include <gtest/gtest.h>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "lessons/lessonChars.h"
#include "score/scoreRun.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;

ScoreJob jobFor(const TempDir& dir, const std::string& db) {
  ScoreJob job;
  job.copyPath = dir.file("copy.txt");
  job.keyPath = dir.file("key.txt");
  job.lessonOrder = cleanLessonText(kBuiltInLessonOrder);
  job.progressPath = db;
  job.lookupPaths = {db};
  job.now = "2026-12-16 15:10:00";
  return job;
}

// A practice run records its text; the learner saves the screen (other
// layout, written prosigns and zero) and scores a copy: the report names
// the lesson, speed and seed of the run, and the session keeps the lesson.
TEST(ScoreRun, KeyKnownFromThePracticeRun) {
  TempDir dir;
  const std::string db = dir.file("data/keyclacker/progress.db");
  recordPracticeText(db, true, "KMU{R 0EKMR ",
                     {"", "2026-12-16 15:00:01", "5", 0, 4, 20, 15, 42, ""});
  dir.write("key.txt", "KMU<BT>R ØEKMR\n");
  dir.write("copy.txt", "kmu=r\n0ekmr\n");
  ScoreJob job = jobFor(dir, db);
  job.createFolder = true;
  const ScoredCopy scored = scoreFiles(job);
  EXPECT_EQ(scored.report.substr(0, scored.report.find('\n')),
            "Key " + dir.file("key.txt") +
                ": lesson 5, 20 wpm (Farnsworth 15), seed 42, written 2026-12-16 15:00:01.");
  EXPECT_EQ(scored.report.substr(scored.report.find("Verdict:")),
            "Verdict: 100.0 %, ready for the next lesson: lesson 6 adds S.\n"
            "  keyclacker -codeGroups -lesson=6 -wpm=20 -farnsworth=15 -must=S\n");
  EXPECT_EQ(recordScore(job, scored), "Recorded as session 1 in " + db + ".\n");
  EXPECT_EQ(progressReport(db, LessonSelection{"6", 0, 5}),
            "No scored copies yet for lesson 6. Score one with: keyclacker -score=COPY -key=KEY\n");
  const std::string sessions =
      "Sessions for lesson 5, oldest first (Eff.: the effective speed):\n"
      "  Date and time        Lesson   WPM  Eff.      Right  Accuracy\n"
      "  2026-12-16 15:10:00  5         20    15      10/10   100.0 %\n";
  EXPECT_EQ(progressReport(db, LessonSelection{"5", 0, 4}).substr(0, sessions.size()), sessions);

  // A lesson and speed given with the score win over the recorded ones,
  // while the key is still found and the rest of its record kept.
  job.lesson = LessonSelection{"3:6", 2, 5};
  job.wpm = 25;
  const ScoredCopy told = scoreFiles(job);
  EXPECT_EQ(told.report.substr(0, told.report.find('\n')),
            "Key " + dir.file("key.txt") +
                ": lesson 3:6, 25 wpm (Farnsworth 25), seed 42, written 2026-12-16 15:00:01.");
  EXPECT_TRUE(told.practice.has_value());

  // With nowhere to look (no progress file at all) the key is unknown.
  job.lesson.reset();
  job.wpm.reset();
  job.lookupPaths.clear();
  const ScoredCopy unknown = scoreFiles(job);
  EXPECT_EQ(unknown.report.substr(0, unknown.report.find('\n')),
            "Key " + dir.file("key.txt") + ".");
  EXPECT_FALSE(unknown.practice.has_value());
}

TEST(ScoreRun, WeakRepeatsNeedHistory) {
  TempDir dir;
  const std::string db = dir.file("progress.db");
  EXPECT_TRUE(weakRepeats(db, U"KMU").empty());
  dir.write("key.txt", "KKKK MMMM");
  dir.write("copy.txt", "KKKK MSSS");
  const ScoreJob job = jobFor(dir, db);
  recordScore(job, scoreFiles(job));
  // M: 1 of 4 right, e = 4/6, the weakest; U never seen, as much room as M;
  // K all right, e = 1/6.
  EXPECT_EQ(weakRepeats(db, U"KMU"),
            (std::vector<std::pair<char32_t, int>>{{U'K', 1}, {U'M', 4}, {U'U', 4}}));
}

// A scored recording of the learner's sending is a session of its own
// kind: it shows in its own section at the speed keyed, and its slips do
// not weigh on the characters drilled by favorWeak.
TEST(ScoreRun, SendingSessionsAreKeptApartFromCopies) {
  TempDir dir;
  const std::string db = dir.file("progress.db");
  dir.write("key.txt", "KMUR KMUR");
  dir.write("copy.txt", "KMUR KMUR");
  ScoreJob job = jobFor(dir, db);
  job.lesson = LessonSelection{"4", 0, 3};
  EXPECT_EQ(recordScore(job, scoreFiles(job)), "Recorded as session 1 in " + db + ".\n");
  const std::vector<std::pair<char32_t, int>> copied = weakRepeats(db, U"KMURS");
  dir.write("copy.txt", "KMUR KSSS");
  job.sending = true;
  job.sendingWpm = 17;
  const ScoredCopy sent = scoreFiles(job);
  EXPECT_EQ(recordScore(job, sent), "Recorded as sending session 2 in " + db + ".\n");
  EXPECT_EQ(weakRepeats(db, U"KMURS"), copied);
  EXPECT_EQ(recordScore(job, sent), "Already recorded as sending session 2 in " + db +
                                        "; the same sending of the same key is recorded once.\n");
  // The same text typed as a copy is a copy of its own, not the sending.
  job.sending = false;
  EXPECT_EQ(recordScore(job, scoreFiles(job)), "Recorded as session 3 in " + db + ".\n");

  const std::string report = progressReport(db, std::nullopt);
  const std::string copies =
      "Sessions, oldest first (Eff.: the effective speed):\n"
      "  Date and time        Lesson   WPM  Eff.      Right  Accuracy\n"
      "  2026-12-16 15:10:00  4          -     -        8/8   100.0 %\n"
      "  2026-12-16 15:10:00  4          -     -        5/8    62.5 %\n";
  EXPECT_EQ(report.substr(0, copies.size()), copies);
  const std::string sending =
      "\nSending (recordings of your keying scored against their key), oldest first:\n"
      "  Date and time        Lesson   WPM      Right  Accuracy\n"
      "  2026-12-16 15:10:00  4         17        5/8    62.5 %\n";
  ASSERT_GE(report.size(), sending.size());
  EXPECT_EQ(report.substr(report.size() - sending.size()), sending);
}

TEST(ScoreRun, BrokenProgressFileStillScoresThenRefusesToRecord) {
  TempDir dir;
  dir.write("progress.db", "just text");
  dir.write("key.txt", "KM");
  dir.write("copy.txt", "KM");
  const ScoreJob job = jobFor(dir, dir.file("progress.db"));
  const ScoredCopy scored = scoreFiles(job);
  EXPECT_EQ(scored.score.right, 2);
  EXPECT_THROW(recordScore(job, scored), Refusal);
  EXPECT_THROW(progressReport(job.progressPath, std::nullopt), Refusal);
  EXPECT_EQ(dir.read("progress.db"), "just text");
}

}  // namespace
}  // namespace kc
