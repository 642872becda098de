/*
 * Tests of how the progress file's place is chosen, what a ProgressStore records and reads back,
 * and how it refuses. defaultProgressPath builds the path from XDG_DATA_HOME or else HOME.
 * openForWriting creates or upgrades a file for recordSession and recordPractice, while
 * openForReading yields an empty optional for a file that does not exist and leaves the schema as
 * it found it. Refusals are checked through failureOf against the exact message, and by comparing
 * the file's bytes before and after. Permission checks run in a child forked with inChild, which
 * drops root first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "progressTestHelpers.h"
#include "score/progressSchema.h"
#include "score/progressStore.h"
#include "score/symbols.h"
#include "support/testRun.h"

namespace kc {
namespace {

using namespace kc::testing;

// An absolute XDG_DATA_HOME is used as given. An empty, relative or null one falls back to HOME
// followed by .local/share.
TEST(DefaultProgressPath, XdgDataHomeThenHome) {
  EXPECT_EQ(defaultProgressPath("/x/data", "/home/a"), "/x/data/keyclacker/progress.db");
  EXPECT_EQ(defaultProgressPath("", "/home/a"), "/home/a/.local/share/keyclacker/progress.db");
  EXPECT_EQ(defaultProgressPath("relative", "/home/a"),
            "/home/a/.local/share/keyclacker/progress.db");
  EXPECT_EQ(defaultProgressPath(nullptr, "/home/a"), "/home/a/.local/share/keyclacker/progress.db");
  // A relative HOME would put the history wherever the run happens to be.
  const std::string noPlace =
      "\nError: no place for the progress file: neither XDG_DATA_HOME nor HOME names a folder "
      "from the root. Name one with -progressFile, or use -noLog.\n";
  // "home/a" and "." are relative, and a null pair gives nothing at all; each of these ends in the
  // same refusal.
  EXPECT_EQ(failureOf([] { defaultProgressPath(nullptr, "home/a"); }), noPlace);
  EXPECT_EQ(failureOf([] { defaultProgressPath("data", "."); }), noPlace);
  EXPECT_EQ(
      failureOf([] { defaultProgressPath(nullptr, nullptr); }),
      "\nError: no place for the progress file: neither XDG_DATA_HOME nor HOME names a folder "
      "from the root. Name one with -progressFile, or use -noLog.\n");
}

TEST(ProgressStore, StoresSessionsAndPracticeRuns) {
  TempDir dir;
  // The folders data/keyclacker do not exist yet. With true as the second argument the missing
  // folders are made. With false, as the no/such/folder.db case below shows, a missing folder is
  // refused.
  const std::string path = dir.file("data/keyclacker/progress.db");
  EXPECT_FALSE(ProgressStore::openForReading(path).has_value());
  EXPECT_FALSE(dir.exists("data"));  // looking does not make the file
  {
    ProgressStore store = ProgressStore::openForWriting(path, true);
    // Spaces are not counted: the key's seven characters are K, M, U, R, E, <BT> and Ø. = and 0
    // are accepted forms of <BT> and Ø, and only E was copied wrong (as S), so 6 of 7 are right.
    EXPECT_EQ(store.recordSession(session("2026-12-01 10:00:00", "5", "KMURE <BT>Ø", "KMURS =0")),
              1);
    EXPECT_EQ(store.recordSession(session("2026-12-02 10:00:00", "6", "KMURES", "KMURES")), 2);
    // Both practice records share one id, and the second leaves its optional field empty.
    // findPractice below must return the one recorded second, std::nullopt included.
    store.recordPractice({"00000000000000aa", "2026-12-01 09:59:00", "5", 0, 4, 20, 15, 42, ""});
    store.recordPractice(
        {"00000000000000aa", "2026-12-01 10:30:00", "3:5", 2, 4, 25, std::nullopt, 43, ""});
  }
  auto store = ProgressStore::openForReading(path);
  ASSERT_TRUE(store.has_value());
  const auto lines = store->sessions({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at, "2026-12-01 10:00:00");
  EXPECT_EQ(lines[0].lesson, "5");
  EXPECT_EQ(lines[0].wpm, 20);
  EXPECT_EQ(lines[0].sent, 7);
  EXPECT_EQ(lines[0].right, 6);
  // {6, 6} is a lesson filter from 6 to 6, and only the second session matches it.
  EXPECT_EQ(store->sessions({6, 6}).size(), 1u);
  EXPECT_EQ(store->findPractice("00000000000000aa"),
            (PracticeRecord{"00000000000000aa", "2026-12-01 10:30:00", "3:5", 2, 4, 25,
                            std::nullopt, 43, ""}));
  EXPECT_FALSE(store->findPractice("00000000000000ab").has_value());

  // Every character comes back as itself, prosigns and zero included.
  std::string history;
  for (const CharHistory& h : store->charHistory({}, 10)) {
    history += symbolText(h.symbol) + ":";
    for (const auto& [right, sent] : h.sessions) {
      history += std::to_string(right) + "/" + std::to_string(sent) + " ";
    }
  }
  // E shows 0/1 for the first session, where it was copied as S, then 1/1 for the second. S, <BT>
  // and Ø appear once because only one key held them.
  EXPECT_EQ(history, "Ø:1/1 <BT>:1/1 E:0/1 1/1 K:1/1 1/1 M:1/1 1/1 R:1/1 1/1 S:1/1 U:1/1 1/1 ");
  EXPECT_EQ(integrity(path), "ok");
}

TEST(ProgressStore, FilesItMustNotTouch) {
  TempDir dir;
  // A text file with a .db name must be refused by both openers without a byte of it changed.
  const std::string text = "KMRES TTAEN\nnot a database at all, but somebody's notes\n";
  dir.write("notes.db", text);
  const std::string notDb =
      "\nError: the progress file " + dir.file("notes.db") +
      " is not a progress database; it was left as it is. Name another file with -progressFile.\n";
  EXPECT_EQ(failureOf([&] { ProgressStore::openForWriting(dir.file("notes.db"), false); }), notDb);
  EXPECT_EQ(failureOf([&] { ProgressStore::openForReading(dir.file("notes.db")); }), notDb);
  EXPECT_EQ(dir.read("notes.db"), text);

  // A real SQLite database without the progress tables gets its own message, apart from a file
  // that is not a database at all.
  sql(dir.file("other.db"), "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  const std::string other = dir.read("other.db");
  const std::string otherMessage =
      "\nError: the progress file " + dir.file("other.db") +
      " is a database of another program; it was left as it is. Name another file with "
      "-progressFile.\n";
  EXPECT_EQ(failureOf([&] { ProgressStore::openForWriting(dir.file("other.db"), false); }),
            otherMessage);
  EXPECT_EQ(failureOf([&] { ProgressStore::openForReading(dir.file("other.db")); }), otherMessage);
  EXPECT_EQ(dir.read("other.db"), other);

  {
    ProgressStore::openForWriting(dir.file("future.db"), false)
        .recordSession(session("t", "", "A", "A"));
  }
  // A schema version one above what this program knows is refused by both openers, and the message
  // names both numbers.
  const std::string newer = std::to_string(progressSchema() + 1);
  sql(dir.file("future.db"), "PRAGMA user_version = " + newer);
  const std::string future = dir.read("future.db");
  const std::string futureMessage = "\nError: the progress file " + dir.file("future.db") +
                                    " was written by a newer keyclacker (schema " + newer +
                                    "; this one knows " + std::to_string(progressSchema()) +
                                    "); it was left as it is.\n";
  EXPECT_EQ(failureOf([&] { ProgressStore::openForWriting(dir.file("future.db"), false); }),
            futureMessage);
  EXPECT_EQ(failureOf([&] { ProgressStore::openForReading(dir.file("future.db")); }),
            futureMessage);
  EXPECT_EQ(dir.read("future.db"), future);

  // Under a folder that does not exist, opening fails with SQLite's own error text in parentheses.
  // Naming the temp folder itself is refused as a folder.
  EXPECT_EQ(failureOf([&] { ProgressStore::openForWriting(dir.file("no/such/folder.db"), false); }),
            "\nError: the progress file " + dir.file("no/such/folder.db") +
                " cannot be opened (unable to open database file).\n");
  EXPECT_EQ(failureOf([&] { ProgressStore::openForWriting(dir.path(), false); }),
            "\nError: the progress file " + dir.path() + " is a folder.\n");
}

TEST(ProgressStore, ReadOnlyFileIsReadNotWritten) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  { ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KMU")); }
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(path.c_str(), 0444);
  const std::string before = dir.read("progress.db");
  // Root writes any file; the check runs as nobody in a child.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int code = inChild([&] {
    // Root would write despite the permission bits, so the child drops to uid and gid 65534 and
    // exits 4 if it cannot. setgid comes first because after setuid the process may no longer
    // change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(4);
    const std::string message = failureOf([&] { ProgressStore::openForWriting(path, false); });
    // The refusal must not stop reading: finding the one session appends "reads" to the message
    // sent up the pipe.
    const bool reads = sessionCount(path) == 1;
    const std::string all = message + (reads ? "reads" : "");
    if (::write(pipeFds[1], all.data(), all.size()) < 0) ::_exit(5);
  });
  ::close(pipeFds[1]);
  std::string got(1000, '\0');
  // One read of up to 1000 bytes collects what the child wrote. A failed read (-1) becomes an
  // empty string instead of a huge size.
  got.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(pipeFds[0], got.data(), got.size()))));
  ::close(pipeFds[0]);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(got, "\nError: the progress file " + path +
                     " is read-only; nothing was recorded. Use -noLog, or name another file with "
                     "-progressFile.\nreads");
  EXPECT_EQ(dir.read("progress.db"), before);
}

TEST(ProgressStore, LockedByAnotherRun) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  { ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KMU")); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE on a raw connection keeps every other connection from reading or writing until
  // the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The learner is told once why the run stands still, not at every retry.
  int notices = 0;
  // The store waits up to 300 ms and calls onWait once 50 ms have passed. The expected count of
  // one shows that the notice is not repeated at each retry.
  const StoreOptions briefly{
      .busyTimeoutMs = 300, .noticeAfterMs = 50, .onWait = [&] { ++notices; }};
  EXPECT_EQ(failureOf([&] {
              ProgressStore::openForWriting(path, false, briefly)
                  .recordSession(session("t", "3", "KMU", "KM"));
            }),
            "\nError: the progress file " + path +
                " is locked by another run; nothing was recorded. Try again in a moment.\n");
  EXPECT_EQ(notices, 1);
  // Reading the history records nothing, and the message must not say it lost a record.
  EXPECT_EQ(
      failureOf([&] {
        // The failure may come while opening or during sessions(), so both are inside failureOf.
        // The reader's message leaves out "nothing was recorded".
        auto store = ProgressStore::openForReading(path, {.busyTimeoutMs = 50});
        if (store) store->sessions({});
      }),
      "\nError: the progress file " + path + " is locked by another run. Try again in a moment.\n");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the lock is released, the next write succeeds as session 2.
  EXPECT_EQ(
      ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KM")), 2);
  EXPECT_EQ(sessionCount(path), 2u);
}

// Counts near 2^31 in a damaged file wrapped the sums of -progress (a
// signed overflow); a row of absurd counts is read as the most a session
// can hold, and the history still adds up.
TEST(ProgressStore, CountsOfADamagedFileDoNotOverflow) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    store.recordSession(session("t1", "5", "KM", "KM"));
    store.recordSession(session("t2", "5", "KM", "KM"));
  }
  // Direct SQL writes counts no session could hold: 2^31-1, values beyond 32 bits, and negatives.
  // The last UPDATE has no WHERE, so it changes both sessions.
  sql(path,
      "UPDATE charCount SET sent = 2147483647, correct = 2147483647 WHERE symbol = 'K';"
      "UPDATE charCount SET sent = 9000000000000000000, correct = -5 WHERE symbol = 'M';"
      "UPDATE session SET sent = 2147483647, correct = 4294967296, extra = -1");
  auto store = ProgressStore::openForReading(path);
  ASSERT_TRUE(store.has_value());
  std::string history;
  for (const CharHistory& h : store->charHistory({}, 10)) {
    history +=
        symbolText(h.symbol) + " " + std::to_string(h.right) + "/" + std::to_string(h.sent) + ";";
  }
  // Each K row is read as 2147483647, and the two sum to 4294967294 without wrapping. M's huge
  // sent is read the same way, and its negative correct as 0.
  EXPECT_EQ(history, "K 4294967294/4294967294;M 0/4294967294;");
  const std::vector<SessionLine> lines = store->sessions({});
  ASSERT_EQ(lines.size(), 2u);
  // In the session rows, a sent of 2^31-1 stays as it is, a correct of 2^32 is read as 2147483647,
  // and an extra of -1 as 0.
  EXPECT_EQ(lines[1].sent, 2147483647);
  EXPECT_EQ(lines[1].right, 2147483647);
  EXPECT_EQ(lines[1].extra, 0);
}

// The history of a character is its latest sessions, not its first ones.
TEST(ProgressStore, CharacterHistoryIsTheLatestSessions) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    for (int i = 0; i < 3; ++i) store.recordSession(session("early", "5", "K", "M"));
    for (int i = 0; i < 10; ++i) store.recordSession(session("late", "5", "K", "K"));
  }
  auto store = ProgressStore::openForReading(path);
  ASSERT_TRUE(store.has_value());
  // With a window of 10 sessions, only the ten late ones count, and K was right in all of them.
  const std::vector<CharHistory> history = store->charHistory({}, 10);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].right, 10);
  EXPECT_EQ(history[0].sent, 10);
  EXPECT_EQ(history[0].sessions.size(), 10u);
  // Widening the window to 12 takes in two early sessions, where K was copied as M: 10 right of
  // 12, with the oldest pair, {0, 1}, first.
  const std::vector<CharHistory> last12 = store->charHistory({}, 12);
  ASSERT_EQ(last12.size(), 1u);
  EXPECT_EQ(last12[0].right, 10);
  EXPECT_EQ(last12[0].sent, 12);
  EXPECT_EQ(last12[0].sessions.front(), (std::pair<int64_t, int64_t>{0, 1}));
}

// Sessions of a lesson range: each session by its (last) lesson.
TEST(ProgressStore, SessionsOfALessonRange) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    // "1:5" is filed under its last lesson, 5. The empty lesson appears only in the unfiltered
    // view.
    for (const char* lesson : {"2", "3", "4", "1:5", "6", "7", "", "12"}) {
      store.recordSession(session("t", lesson, "K", "K"));
    }
  }
  auto store = ProgressStore::openForReading(path);
  ASSERT_TRUE(store.has_value());
  const struct {
    const char* name;
    LessonFilter filter;
    std::string lessons;
  } rows[] = {
      {.name = "all", .filter = {}, .lessons = "2,3,4,1:5,6,7,,12,"},
      {.name = "one lesson", .filter = {4, 4}, .lessons = "4,"},
      {.name = "a range", .filter = {3, 6}, .lessons = "3,4,1:5,6,"},
      {.name = "two digits", .filter = {12, 12}, .lessons = "12,"},
      {.name = "none there", .filter = {8, 11}, .lessons = ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string lessons;
    for (const SessionLine& line : store->sessions(row.filter)) lessons += line.lesson + ",";
    EXPECT_EQ(lessons, row.lessons);
  }
}

// A file written before sessions had a kind is brought up to date: its
// sessions are all copies, and a sending session recorded after them stays
// out of the copies' views.
TEST(ProgressStore, OlderFileGainsSendingSessions) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  std::string older;
  // The file is built as it stood at schema 4 by running only the steps up to that version; then
  // one copy session is inserted by hand.
  for (const SchemaStep& step : schemaSteps()) {
    if (step.version <= 4) older += step.sql;
  }
  sql(path, older + "PRAGMA user_version = 4;");
  sql(path,
      "INSERT INTO session (at, lesson, keyHash, sent, correct, extra) VALUES "
      "('old', '3', 'k', 4, 3, 0); INSERT INTO charCount VALUES (1, 'K', 4, 3, 1, 0);");
  {
    auto before = ProgressStore::openForReading(path);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->schema(), 4);  // reading never upgrades
    EXPECT_EQ(before->sessions({}).size(), 1u);
    // A true second argument asks for sending sessions, and a schema 4 file read without upgrading
    // has none.
    EXPECT_TRUE(before->sessions({}, true).empty());
  }
  {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    EXPECT_EQ(store.schema(), progressSchema());
    // This sending session sent K four times and had M back, yet it stays out of charHistory. The
    // history below still shows only the old copy's 3 of 4.
    SessionRecord sending = session("new", "3", "KKKK", "MMMM");
    sending.sending = true;
    EXPECT_EQ(store.recordSession(sending), 2);
  }
  auto store = ProgressStore::openForReading(path);
  ASSERT_TRUE(store.has_value());
  const std::vector<SessionLine> copies = store->sessions({});
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].at, "old");
  const std::vector<SessionLine> sent = store->sessions({3, 3}, true);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].at, "new");
  EXPECT_EQ(sent[0].right, 0);
  const std::vector<CharHistory> history = store->charHistory({}, 10);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].symbol, U'K');
  EXPECT_EQ(history[0].sent, 4);
  EXPECT_EQ(history[0].right, 3);
  EXPECT_EQ(integrity(path), "ok");
}

// The folders made for the history are the learner's alone.
TEST(ProgressStore, NewFoldersArePrivate) {
  TempDir dir;
  { ProgressStore::openForWriting(dir.file("data/keyclacker/progress.db"), true); }
  for (const char* folder : {"data", "data/keyclacker"}) {
    SCOPED_TRACE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(folder).c_str(), &st), 0);
    // Only the owner's bits, 0700, may be set on each folder the store made.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// A writable file in a read-only folder was said to be read-only itself;
// SQLite cannot make its journal there, and the message names the folder.
TEST(ProgressStore, ReadOnlyFolderIsNamed) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string folder = dir.file("ro");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/progress.db";
  { ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KMU")); }
  ::chmod(path.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // Root writes in any folder; the check runs as nobody in a child.
  const int code = inChild([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(4);
    const std::string message = failureOf([&] {
      ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KM"));
    });
    // A file not made yet in the same folder: the folder is named too.
    const std::string fresh =
        failureOf([&] { ProgressStore::openForWriting(folder + "/new.db", false); });
    const std::string both = message + fresh;
    if (::write(pipeFds[1], both.data(), both.size()) < 0) ::_exit(5);
  });
  ::close(pipeFds[1]);
  std::string got(1000, '\0');
  got.resize(static_cast<size_t>(std::max<ssize_t>(0, ::read(pipeFds[0], got.data(), got.size()))));
  ::close(pipeFds[0]);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(code, 0);
  auto readOnly = [&](const std::string& file) {
    return "\nError: the folder " + folder + " of the progress file " + file +
           " is read-only, so nothing can be recorded. Use -noLog, or name a file in another "
           "folder with -progressFile.\n";
  };
  EXPECT_EQ(got, readOnly(path) + readOnly(folder + "/new.db"));
  // The refused write added nothing: the file still holds its one session.
  EXPECT_EQ(sessionCount(path), 1u);
}

}  // namespace
}  // namespace kc
