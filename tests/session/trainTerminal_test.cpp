// -train as a learner runs it: the real binary on a pseudo-terminal, the
// sound through a private PulseAudio null sink, the text known from -seed,
// answers typed with known slips. Checked: the marks and the report on the
// screen, the rows in the progress file, and the terminal's settings after
// the run, also when the run is killed. And the runs refused before a
// session starts, with nothing recorded.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>

#include "score/progressStore.h"
#include "score/storeSql.h"
#include "support/nullSink.h"
#include "support/ptyDriver.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::NullSink;
using testing::PtyRun;
using testing::TempDir;

#define START_NULL_SINK(sink)                                                                      \
  NullSink sink;                                                                                   \
  if (!sink.problem().empty()) {                                                                   \
    if (sink.problem().find("not installed") != std::string::npos) GTEST_SKIP() << sink.problem(); \
    FAIL() << sink.problem();                                                                      \
  }

// One value a query gives on the progress file.
std::string queryText(const std::string& path, const std::string& sql) {
  std::optional<ProgressStore> store = ProgressStore::openForReading(path);
  if (!store) return "(no file)";
  Statement s(store->database(), sql, store->path());
  std::string rows;
  while (s.step()) rows += (rows.empty() ? "" : "|") + s.text(0);
  return rows;
}

// The practice text the same options print without -train.
std::string practiceText(const std::vector<std::string>& options, const TempDir& dir) {
  std::vector<std::string> args = options;
  args.push_back("-noLog");
  return testing::runBinaryRedirected(args, dir.path()).out;
}

TEST(TrainOnATerminal, EchoMarksEachAnswerAndRecordsTheSession) {
  START_NULL_SINK(pulse);
  TempDir dir;
  // Five groups: the fewest characters a lesson moves on by.
  ASSERT_EQ(practiceText({"-codeGroups", "-lesson=2", "-num=5", "-seed=4"}, dir),
            "KKKMK MMKKK MMKKM MMKKM MMKKM \n");
  const std::string db = dir.file("p.db");
  PtyRun run({"-train=echo", "-num=5", "-seed=4", "-wpm=30", "-progressFile=" + db}, dir.path(),
             {"NO_COLOR=1"});
  // A new learner starts at lesson 2, whose new character M opens it.
  ASSERT_TRUE(run.waitFor("New character: M\r\n")) << run.screen();
  ASSERT_TRUE(run.waitFor("1/5> ")) << run.screen();
  run.type("kkkmk\r");
  ASSERT_TRUE(run.waitFor("2/5> ")) << run.screen();
  run.type("mmkxk ");
  ASSERT_TRUE(run.waitFor("2/5  MMKXK   MMKKK\r\n        ^\r\n")) << run.screen();
  for (const char* answer : {"3/5> ", "4/5> ", "5/5> "}) {
    ASSERT_TRUE(run.waitFor(answer)) << run.screen();
    run.type("mmkkm\r");
  }
  EXPECT_EQ(run.wait(), 0) << run.screen();
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
  const std::string& screen = run.screen();
  EXPECT_NE(screen.find("Right: 24 of 25 characters sent (96.0 %).\r\n"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Lesson 2 passed: your current lesson is now 3 (adds U).\r\nRecorded as "
                        "session 1 in " +
                        db + ".\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(queryText(db,
                      "SELECT style || ' ' || lesson || ' ' || wpm || ' ' || farnsworth || "
                      "' ' || passed FROM liveSession"),
            "echo 2 30 30 1");
  EXPECT_EQ(queryText(db, "SELECT value FROM setting WHERE name = 'lesson'"), "3");
  EXPECT_EQ(queryText(db, "SELECT sent || ' ' || correct FROM session"), "25 24");
  // Every character typed right has its time; the slip has none.
  EXPECT_EQ(queryText(db, "SELECT count(*) FROM liveReaction"), "24");
}

TEST(TrainOnATerminal, CopyIsScoredAfterTheSoundAndStartsAtTheStoredLesson) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string db = dir.file("p.db");
  // The learner is at lesson 3 and has had its introduction.
  {
    ProgressStore store = ProgressStore::openForWriting(db, false);
    exec(store.database(),
         "INSERT INTO setting VALUES ('lesson', '3'); INSERT INTO session (at, sent, correct, "
         "extra) VALUES ('', 1, 1, 0); INSERT INTO liveSession (session, at, style, lesson, wpm, "
         "farnsworth, seconds, passed) VALUES (1, '', 'echo', '3', 20, 20, 60, 0)",
         db);
  }
  const std::string text = practiceText({"-codeGroups", "-lesson=3", "-num=5", "-seed=9"}, dir);
  ASSERT_EQ(text, "KKMKK MKUUM MMKUM UUKKU UMKMU \n");
  PtyRun run({"-train=copy", "-num=5", "-seed=9", "-wpm=30", "-progressFile=" + db}, dir.path(),
             {"NO_COLOR=1"});
  ASSERT_TRUE(run.waitFor("Copy: 5 items at 30 wpm.")) << run.screen();
  EXPECT_EQ(run.screen().find("New character"), std::string::npos);
  run.type("kkmkk mkuum mmkum uukku umkmx");
  ASSERT_TRUE(run.waitFor("The sound has ended: Enter scores.")) << run.screen();
  run.type("\r");
  EXPECT_EQ(run.wait(), 0) << run.screen();
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
  EXPECT_NE(run.screen().find("Right: 24 of 25 characters sent (96.0 %).\r\n"), std::string::npos)
      << run.screen();
  EXPECT_EQ(queryText(db, "SELECT style || ' ' || lesson FROM liveSession WHERE id = 2"), "copy 3");
  EXPECT_EQ(queryText(db, "SELECT value FROM setting WHERE name = 'lesson'"), "4");
}

TEST(TrainOnATerminal, KilledMidSessionLeavesTheTerminalAsItWas) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string db = dir.file("p.db");
  PtyRun run({"-train=echo", "-lesson=2", "-num=5", "-seed=4", "-progressFile=" + db}, dir.path(),
             {"NO_COLOR=1"});
  const std::string text = practiceText({"-codeGroups", "-lesson=2", "-num=5", "-seed=4"}, dir);
  ASSERT_EQ(text.substr(0, 6), "KKKMK ");
  ASSERT_TRUE(run.waitFor("1/5> ")) << run.screen();
  run.type("kkkmk\r");
  ASSERT_TRUE(run.waitFor("2/5> ")) << run.screen();
  EXPECT_FALSE(testing::sameTerminalSettings(run.before(), run.now())) << "raw during the session";
  run.signal(SIGTERM);
  EXPECT_EQ(run.wait(), 128 + SIGTERM);
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
  EXPECT_NE(run.screen().find("\x1b[?25h"), std::string::npos) << "the cursor is shown";
  // What was done before the signal is kept, but one right item of five
  // does not pass the lesson (it once did).
  EXPECT_EQ(queryText(db, "SELECT sent || ' ' || correct FROM session"), "5 5") << run.screen();
  EXPECT_NE(run.screen().find(
                "The session was too short to move the lesson on: 1 of 5 items done, 5 characters "
                "sent; a session counts when at least 90 % of its items and 25 characters are "
                "done. Your current lesson stays 2: see the next session through (Esc, Ctrl-C "
                "and Ctrl-D end it early).\r\nRecorded as session 1 in " +
                db + ".\r\n"),
            std::string::npos)
      << run.screen();
  // Nor does the report above it send the learner on.
  EXPECT_EQ(run.screen().find("ready for the next lesson"), std::string::npos) << run.screen();
  EXPECT_EQ(run.screen().find("-lesson=3"), std::string::npos) << run.screen();
  EXPECT_EQ(queryText(db, "SELECT value FROM setting WHERE name = 'lesson'"), "2");
  EXPECT_EQ(queryText(db, "SELECT passed FROM liveSession"), "0");
}

TEST(TrainRefusals, NothingStartsAndNothingIsRecorded) {
  TempDir dir;
  dir.write("damaged.db", "this is not a database, it only has the name of one\n");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  const Row rows[] = {
      {.name = "standard input not a terminal",
       .args = {"-train=echo"},
       .code = 1,
       .message = "\nError: -train needs a terminal to type on: standard input is not one.\nRun "
                  "it from a terminal, or make the practice text without -train (with "
                  "-audio=FILE for the sound).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = row.args;
    args.push_back("-progressFile=" + dir.file("p.db"));
    const testing::Outcome run = testing::runBinaryRedirected(args, dir.path());
    EXPECT_EQ(run.code, row.code);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.ends_with(row.message)) << run.err;
    EXPECT_FALSE(dir.exists("p.db"));
  }
}

TEST(TrainRefusals, ADamagedProgressFileStopsTheSessionBeforeItStarts) {
  START_NULL_SINK(pulse);
  TempDir dir;
  dir.write("p.db", "this is not a database, it only has the name of one\n");
  PtyRun run({"-train=echo", "-num=3", "-progressFile=" + dir.file("p.db")}, dir.path());
  EXPECT_EQ(run.wait(), 4);
  EXPECT_EQ(run.screen().find("Echo:"), std::string::npos) << run.screen();
  EXPECT_NE(run.screen().find("\r\nError: the progress file " + dir.file("p.db")),
            std::string::npos)
      << run.screen();
  EXPECT_EQ(dir.read("p.db"), "this is not a database, it only has the name of one\n");
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
}

// Another run holding the file: the session does not start (after the
// wait any write of the file allows), rather than be lost at its end.
TEST(TrainRefusals, ALockedProgressFileStopsTheSessionBeforeItStarts) {
  START_NULL_SINK(pulse);
  TempDir dir;
  const std::string db = dir.file("p.db");
  ProgressStore::openForWriting(db, false);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  PtyRun run({"-train=echo", "-num=3", "-progressFile=" + db}, dir.path());
  EXPECT_EQ(run.wait(), 4);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(run.screen().find("Echo:"), std::string::npos) << run.screen();
  EXPECT_NE(run.screen().find("\r\nError: the progress file " + db), std::string::npos)
      << run.screen();
  EXPECT_TRUE(testing::sameTerminalSettings(run.before(), run.now()));
}

}  // namespace
}  // namespace kc
