/*
 * Turns SQLite result codes into exit-4 refusals carrying a message for the learner, and wraps
 * prepared statements and write transactions so that each of their failures goes through
 * failStore. A Statement is prepared when built, bound by chained calls, then stepped or run, and
 * read column by column. A Transaction takes the write lock when built and rolls back in its
 * destructor unless commit has finished.
 */
#include "score/storeSql.h"

#include <sqlite3.h>

#include "core/exitCodes.h"
#include "core/refusal.h"

namespace kc {

namespace {

// What the learner reads for SQLite's result code rc.
std::string storeMessage(sqlite3* db, int rc, const std::string& path) {
  const std::string file = "the progress file " + path;
  // Masking keeps the primary code of an extended one: SQLITE_BUSY_SNAPSHOT (517) & 0xFF is 5,
  // SQLITE_BUSY, so it gets the locked message.
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
      return "\nError: " + file +
             " is not a progress database; it was left as it is. Name another file with "
             "-progressFile.\n";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // A reader (-progress, -favorWeak) had nothing to record.
      if (db != nullptr && sqlite3_db_readonly(db, "main") == 1) {
        return "\nError: " + file + " is locked by another run. Try again in a moment.\n";
      }
      // A writable connection, or no connection at all, was trying to record, so the message says
      // nothing was recorded.
      return "\nError: " + file +
             " is locked by another run; nothing was recorded. Try again in a moment.\n";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "\nError: " + file +
             " is read-only; nothing was recorded. Use -noLog, or name another file with "
             "-progressFile.\n";
    case SQLITE_FULL:
      return "\nError: the disk is full; nothing was recorded in " + path +
             ", and the earlier sessions are kept.\n";
    case SQLITE_CORRUPT:
      return "\nError: " + file +
             " is damaged; it was left as it is. Name another file with -progressFile.\n";
    case SQLITE_CANTOPEN:
      return "\nError: " + file + " cannot be opened or written beside (" +
             (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ").\n";
    default:
      return "\nError: " + file +
             " cannot be used: " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) +
             ".\n";
  }
}

}  // namespace

void failStore(sqlite3* db, int rc, const std::string& path) {
  throw Refusal{kExitProgressFile, storeMessage(db, rc, path)};
}

void exec(sqlite3* db, std::string_view sql, const std::string& path) {
  // sqlite3_exec reads up to a NUL, which a string_view need not end in, so the view is copied
  // into a std::string first.
  const std::string text(sql);
  const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) failStore(db, rc, path);
}

Statement::Statement(sqlite3* db, std::string_view sql, const std::string& path)
    : db_(db), path_(path) {
  // The length is passed, so the view needs no terminating NUL.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) failStore(db, rc, path);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int i, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the caller's text may go away once bind
  // returns.
  check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(int i, int64_t v) {
  check(sqlite3_bind_int64(stmt_, i, v));
  return *this;
}

Statement& Statement::bind(int i, std::optional<int64_t> v) {
  check(v ? sqlite3_bind_int64(stmt_, i, *v) : sqlite3_bind_null(stmt_, i));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  failStore(db_, rc, path_);
}

void Statement::run() {
  while (step()) {
  }
  // Resetting lets the same statement be bound and run again for the next row; sqlite3_reset keeps
  // the earlier bindings.
  reset();
}

void Statement::reset() { sqlite3_reset(stmt_); }

// Columns count from 0, while bind positions count from 1.
int64_t Statement::integer(int i) { return sqlite3_column_int64(stmt_, i); }

std::optional<int64_t> Statement::optional(int i) {
  // The type is checked first because sqlite3_column_int64 gives 0 for NULL, which could not be
  // told apart from a stored 0.
  if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
  return integer(i);
}

std::string Statement::text(int i) {
  const auto* p = sqlite3_column_text(stmt_, i);
  return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p));
}

void Statement::check(int rc) {
  if (rc != SQLITE_OK) failStore(db_, rc, path_);
}

Transaction::Transaction(sqlite3* db, const std::string& path) : db_(db), path_(path) {
  // IMMEDIATE takes the write lock at once, so a file held by another run is refused here, before
  // anything is read.
  exec(db, "BEGIN IMMEDIATE", path);
}

Transaction::~Transaction() {
  // The ROLLBACK result is not checked: the destructor may be running while a refusal unwinds, and
  // throwing there would end the program.
  if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  // A commit refused (a reader still holds the file) leaves the
  // transaction open; the destructor then discards it.
  exec(db_, "COMMIT", path_);
  // done_ is set only after exec returns, so a refused COMMIT leaves it false and the destructor
  // rolls back.
  done_ = true;
}

}  // namespace kc
