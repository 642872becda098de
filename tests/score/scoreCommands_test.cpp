#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/driver.h"
#include "score/progressStore.h"
#include "support/changeDir.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::ChangeDir;
using testing::Outcome;
using testing::TempDir;
using testing::TestRun;

// A learner's folder and home: runs of the whole program in-process, in the
// folder, with the default progress file under its own data folder and the
// clock standing at one time.
struct Learner {
  TempDir dir, data;

  Outcome run(const std::vector<std::string>& args) const {
    ChangeDir cd(dir.path());
    TestRun t(1);
    t.run.env.xdgDataHome = data.path();
    t.run.env.now = "2026-12-17 01:00:00";
    std::vector<std::string> argv = {"keyclacker"};
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome o;
    o.code = runToExitCode(t.run, argv);
    o.out = t.out.str();
    o.err = t.err.str();
    return o;
  }
  // The first line of standard output that starts with `start`.
  static std::string line(const std::string& out, const std::string& start) {
    const std::string text = "\n" + out;
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return "(none in: " + out + ")";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  }
  // A practice run of lesson 5 written to key.txt, and a copy of it.
  void practise(const std::vector<std::string>& more) const {
    std::vector<std::string> args = {"-codeGroups", "-lesson=5", "-num=3", "-seed=5",
                                     "-outFile=key.txt"};
    args.insert(args.end(), more.begin(), more.end());
    dir.write("key.txt", "");
    std::filesystem::remove(dir.file("key.txt"));
    const Outcome o = run(args);
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    dir.write("copy.txt", dir.read("key.txt"));
  }
};

TEST(ScoreCommand, WhatTheKeyLineKnows) {
  const struct {
    const char* name;
    std::vector<std::string> practice;  // more options of the practice run; none: no run
    std::vector<std::vector<std::string>> later = {};  // practice runs after it
    std::vector<std::string> score = {};               // more options of the score
    std::string keyLine;
  } rows[] = {
      // The record stored Farnsworth 0 for a key keyed at one speed.
      {.name = "keyed as audio",
       .practice = {"-wpm=20", "-audio=a.wav"},
       .keyLine = "Key key.txt: lesson 5, 20 wpm (Farnsworth 20), seed 5, written 2026-12-17 "
                  "01:00:00."},
      {.name = "keyed with Farnsworth spacing",
       .practice = {"-wpm=25", "-farnsworth=12", "-audio=a.wav"},
       .keyLine = "Key key.txt: lesson 5, 25 wpm (Farnsworth 12), seed 5, written 2026-12-17 "
                  "01:00:00."},
      // Making the same text again without audio lost the speed.
      {.name = "made again without audio keeps the speed",
       .practice = {"-wpm=20", "-audio=a.wav"},
       .later = {{"-codeGroups", "-lesson=5", "-num=3", "-seed=5"}},
       .keyLine = "Key key.txt: lesson 5, 20 wpm (Farnsworth 20), seed 5, written 2026-12-17 "
                  "01:00:00."},
      {.name = "a lesson given with the score wins",
       .practice = {"-wpm=20", "-audio=a.wav"},
       .score = {"-lesson=3"},
       .keyLine = "Key key.txt: lesson 3, 20 wpm (Farnsworth 20), seed 5, written 2026-12-17 "
                  "01:00:00."},
      {.name = "speeds given for a key keyed by another tutor",
       .practice = {},
       .score = {"-wpm=25", "-farnsworth=18"},
       .keyLine = "Key key.txt: lesson 5, 25 wpm (Farnsworth 18), seed 5, written 2026-12-17 "
                  "01:00:00."},
      // -noLog forgot the key's lesson along with the record.
      {.name = "noLog still looks the key up",
       .practice = {},
       .score = {"-noLog"},
       .keyLine = "Key key.txt: lesson 5, seed 5, written 2026-12-17 01:00:00."},
      {.name = "another progress file still finds a key of the default one",
       .practice = {},
       .score = {"-progressFile=other.db"},
       .keyLine = "Key key.txt: lesson 5, seed 5, written 2026-12-17 01:00:00."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Learner learner;
    learner.practise(row.practice);
    for (const auto& args : row.later) {
      ASSERT_EQ(learner.run(args).code, 0);
    }
    std::vector<std::string> args = {"-score=copy.txt", "-key=key.txt"};
    args.insert(args.end(), row.score.begin(), row.score.end());
    const Outcome o = learner.run(args);
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_EQ(Learner::line(o.out, "Key "), row.keyLine);
  }
}

// The speeds given with a score are recorded with the session.
TEST(ScoreCommand, SpeedsGivenAreRecorded) {
  Learner learner;
  learner.dir.write("key.txt", "KMUR");
  learner.dir.write("copy.txt", "KMUR");
  const Outcome o = learner.run(
      {"-score=copy.txt", "-key=key.txt", "-wpm=25", "-farnsworth=18", "-progressFile=p.db"});
  ASSERT_EQ(o.code, 0) << o.out;
  EXPECT_EQ(Learner::line(o.out, "Key "), "Key key.txt: 25 wpm (Farnsworth 18).");
  const Outcome view = learner.run({"-progress", "-progressFile=p.db"});
  EXPECT_EQ(Learner::line(view.out, "  2026"),
            "  2026-12-17 01:00:00  -         25    18        4/4   100.0 %");
}

// Scoring the same copy twice recorded two sessions.
TEST(ScoreCommand, TheSameCopyIsRecordedOnce) {
  Learner learner;
  learner.practise({});
  learner.dir.write("copy2.txt", "KKKKK");
  const std::vector<std::string> score = {"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"};
  EXPECT_EQ(Learner::line(learner.run(score).out, "Recorded"), "Recorded as session 1 in p.db.");
  EXPECT_EQ(Learner::line(learner.run(score).out, "Already"),
            "Already recorded as session 1 in p.db; the same copy of the same key is recorded "
            "once.");
  // Another copy of the same key is another session.
  EXPECT_EQ(
      Learner::line(learner.run({"-score=copy2.txt", "-key=key.txt", "-progressFile=p.db"}).out,
                    "Recorded"),
      "Recorded as session 2 in p.db.");
}

// The copy given as the key and the key as the copy was scored and recorded.
TEST(ScoreCommand, SwappedFilesArePointedOut) {
  Learner learner;
  learner.practise({});
  learner.dir.write("mine.txt", "KMU");
  const Outcome o = learner.run({"-score=key.txt", "-key=mine.txt", "-progressFile=p.db"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(Learner::line(o.out, "Note: "),
            "Note: the copy key.txt is a practice text this program wrote, and the key mine.txt "
            "is not: were -score and -key given the other way round? -score takes your copy, -key "
            "the practice text.");
  EXPECT_EQ(Learner::line(o.out, "Not recorded"),
            "Not recorded: give the two files the other way round.");
  EXPECT_FALSE(learner.dir.exists("p.db"));
}

// -progressFile=/dev/null left a world-writable /dev/null-journal.
TEST(ScoreCommand, AProgressFileThatIsNotARegularFile) {
  Learner learner;
  const std::string refusal =
      "the progress file /dev/null is not a regular file; it was left as it is. Name another "
      "file with -progressFile, or use -noLog.";
  const Outcome practice =
      learner.run({"-codeGroups", "-lesson=2", "-num=1", "-progressFile=/dev/null"});
  EXPECT_EQ(practice.code, 0);
  EXPECT_EQ(Learner::line(practice.err, "Note: "),
            "Note: this text was not recorded for a later -score: " + refusal);
  learner.dir.write("key.txt", "KM");
  learner.dir.write("copy.txt", "KM");
  const Outcome score = learner.run({"-score=copy.txt", "-key=key.txt", "-progressFile=/dev/null"});
  EXPECT_EQ(score.code, kExitProgressFile);
  EXPECT_EQ(score.out.substr(score.out.size() - refusal.size() - 9), "\nError: " + refusal + "\n");
  EXPECT_FALSE(std::filesystem::exists("/dev/null-journal"));
}

// -progress -lesson=3:6 found no session of lessons 3 to 6.
TEST(ScoreCommand, ProgressOfALessonRange) {
  Learner learner;
  learner.dir.write("key.txt", "KMUR");
  learner.dir.write("copy.txt", "KMUR");
  for (const char* lesson : {"-lesson=2", "-lesson=4", "-lesson=7"}) {
    learner.dir.write("copy.txt", learner.dir.read("copy.txt") + "K");
    ASSERT_EQ(learner.run({"-score=copy.txt", "-key=key.txt", lesson}).code, 0);
  }
  const Outcome view = learner.run({"-progress", "-lesson=3:6"});
  EXPECT_EQ(
      view.out.substr(view.out.find("Sessions"),
                      view.out.find("\n\n", view.out.find("Sessions")) - view.out.find("Sessions")),
      "Sessions for lessons 3 to 6, oldest first (Eff.: the effective speed):\n"
      "  Date and time        Lesson   WPM  Eff.      Right  Accuracy\n"
      "  2026-12-17 01:00:00  4          -     -        4/4    50.0 %");
}

// A report sent to a full disk was said to fail with "No such file or
// directory" (the store's own calls had overwritten the error), and the
// session was recorded although the learner never saw the report.
TEST(ScoreCommand, AReportThatCannotBeWrittenIsNotRecorded) {
  TempDir dir;
  dir.write("key.txt", "KMUR");
  dir.write("copy.txt", "KMUR");
  const std::string command = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + dir.file("data") +
                              "' " + KC_BINARY +
                              " -score=copy.txt -key=key.txt -progressFile=p.db >/dev/full "
                              "2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitWrite);
  const std::string err = dir.read("err.txt");
  EXPECT_EQ(err.substr(err.rfind('\n', err.size() - 2) + 1), "No space left on device\n");
  auto store = ProgressStore::openForReading(dir.file("p.db"));
  EXPECT_TRUE(!store || store->sessions({}).empty());
}

}  // namespace
}  // namespace kc
