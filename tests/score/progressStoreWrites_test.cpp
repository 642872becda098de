/*
 * Tests that recording a session into the progress database holds up when a write is cut short and
 * when several processes write at once. The cases cover a write killed or thrown out of, two
 * forked writers taking turns, several first runs racing on a fresh file, and a commit refused
 * because a raw SQLite reader holds the file. Each test then checks, through helpers from
 * progressTestHelpers.h, how many sessions the file holds and that SQLite still finds it whole.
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
#include "score/progressStore.h"
#include "score/symbols.h"
#include "support/testRun.h"

namespace kc {
namespace {

using namespace kc::testing;

// A run killed inside its write, or one whose write is abandoned by an
// error, leaves the earlier sessions as they were and the file whole.
TEST(ProgressStore, WriteCutShortKeepsEarlierSessions) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  { ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KMU")); }
  // recordSession takes a callback that is given an int64_t. Raising SIGKILL from it ends the
  // child before its session lands, so inChild reports -SIGKILL and the file keeps only the first
  // session.
  const int killed = inChild([&] {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    store.recordSession(session("t", "3", "KMU KMU", "KMU"), [](int64_t) { ::raise(SIGKILL); });
  });
  EXPECT_EQ(killed, -SIGKILL);
  EXPECT_EQ(integrity(path), "ok");
  EXPECT_EQ(sessionCount(path), 1u);

  ProgressStore store = ProgressStore::openForWriting(path, false);
  // Throwing from the same callback must leave recordSession by that exception and leave the store
  // usable. The abandoned session leaves no row, so the next one is numbered 2.
  EXPECT_THROW(store.recordSession(session("t", "3", "KMU", "K"),
                                   [](int64_t) { throw std::runtime_error("power cut"); }),
               std::runtime_error);
  EXPECT_EQ(store.recordSession(session("t", "3", "KMU", "KM")), 2);
  EXPECT_EQ(sessionCount(path), 2u);
  EXPECT_EQ(integrity(path), "ok");
}

TEST(ProgressStore, TwoRunsAtOnceBothRecord) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  // Each writer opens a new store for every one of its 25 sessions, so two forked children contend
  // for the file 50 times in all. A Refusal in a child is printed to stderr and turned into exit
  // code 3, which fails the parent's check.
  auto writer = [&] {
    for (int i = 0; i < 25; ++i) {
      ProgressStore store = ProgressStore::openForWriting(path, false);
      store.recordSession(session("t", "3", "KMU KMU", "KMU KM"));
    }
  };
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        writer();
      } catch (const Refusal& e) {
        std::fputs(e.message.c_str(), stderr);
        code = 3;
      }
      ::_exit(code);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(sessionCount(path), 50u);
  EXPECT_EQ(integrity(path), "ok");
}

// Several first runs at once on a fresh file, released together: each
// waits for the others' write instead of failing on a lock upgrade.
TEST(ProgressStore, FirstRunsAtOnceOnAFreshFile) {
  // Four rounds, each in a new folder, give the race between first runs several chances to show a
  // failed lock upgrade.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const std::string path = dir.file("progress.db");
    // A pipe acts as a start gate: every child blocks in read until the parent closes the last
    // write end.
    int barrier[2];
    ASSERT_EQ(::pipe(barrier), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < 4; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(barrier[1]);
        char byte;
        // read returns 0 (end of file) only once every write end is closed, which is why the child
        // closes its own copy first. Any other result means the gate broke, and the child exits 5.
        if (::read(barrier[0], &byte, 1) != 0) ::_exit(5);
        int code = 0;
        try {
          ProgressStore::openForWriting(path, false)
              .recordSession(session("t", "3", "KMU KMU", "KMU KM"));
        } catch (const Refusal& e) {
          std::fputs(e.message.c_str(), stderr);
          code = 3;
        }
        ::_exit(code);
      }
      pids.push_back(pid);
    }
    ::close(barrier[0]);
    ::close(barrier[1]);  // releases every child at once
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(sessionCount(path), 4u);
  }
}

// A commit refused while another run reads the file leaves nothing
// behind: the session is discarded, and the next one is recorded alone.
TEST(ProgressStore, FailedCommitIsDiscarded) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  { ProgressStore::openForWriting(path, false).recordSession(session("t", "3", "KMU", "KMU")); }
  // A 50 ms busy timeout keeps the refused commit from waiting long on the reader's open
  // transaction.
  ProgressStore store = ProgressStore::openForWriting(path, false, {.busyTimeoutMs = 50});
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  // BEGIN followed by a SELECT leaves a read transaction open on this separate connection, and the
  // store's commit then runs into it.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM session;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(failureOf([&] { store.recordSession(session("t", "3", "KMU", "K")); }),
            "\nError: the progress file " + path +
                " is locked by another run; nothing was recorded. Try again in a moment.\n");
  // Ending the read transaction frees the file. The same store object must then record again, and
  // the refused session must have taken no number, so this one is 2.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  EXPECT_EQ(store.recordSession(session("t", "3", "KMU", "KM")), 2);
  EXPECT_EQ(sessionCount(path), 2u);
  EXPECT_EQ(integrity(path), "ok");
}

}  // namespace
}  // namespace kc
