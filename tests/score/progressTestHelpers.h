// Helpers of the progress store tests: a scored session to record, raw SQL
// on the file as another program would run it, its integrity check, the
// number of sessions a reader sees, and a child process to run a write in.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/progressStore.h"
#include "score/symbols.h"

namespace kc::testing {

// The message of the refusal f throws, or "" when it succeeds. Every
// fault of the progress file ends the run with the same exit code.
template <typename F>
std::string failureOf(F&& f) {
  try {
    f();
  } catch (const Refusal& e) {
    EXPECT_EQ(e.exitCode, kExitProgressFile) << e.message;
    return e.message;
  }
  return "";
}

inline SessionRecord session(const std::string& at, const std::string& lesson, std::string_view key,
                             std::string_view copy) {
  const Score s = scoreCopy(toSymbols(key, "key"), toSymbols(copy, "copy"));
  SessionRecord r;
  r.at = at;
  r.lesson = lesson;
  r.wpm = 20;
  r.seed = 0xFFFFFFFFFFFFFFFFULL;
  r.keyHash = symbolHash(toSymbols(key, "key"));
  r.sent = s.sent, r.right = s.right, r.extra = s.extra;
  r.chars = s.chars;
  r.confusions = s.confusions;
  return r;
}

// Runs raw SQL on the file, as another program (or a newer keyclacker) would.
inline void sql(const std::string& path, const std::string& text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
  sqlite3_close(db);
}

inline std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string result;
  sqlite3_exec(
      db, "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0];
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  return result;
}

inline size_t sessionCount(const std::string& path) {
  auto store = ProgressStore::openForReading(path);
  return store ? store->sessions({}).size() : 0;
}

// Runs f in a child process and returns its exit status (or the signal
// that ended it, negated).
template <typename F>
int inChild(F&& f) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      f();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace kc::testing
