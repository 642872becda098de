// The SQL layer under the progress store, open to every feature that keeps
// its own tables in the progress file (see progressSchema.h for adding
// them). Each SQLite failure becomes a refusal with exit 4 and a message
// that tells the learner what to do, so a feature's own queries fail the
// same way the store's do.
//
//   Transaction t(store.database(), store.path());
//   Statement s(store.database(), "INSERT INTO t (a, b) VALUES (?1, ?2)", store.path());
//   s.bind(1, int64_t{5}).bind(2, "text").run();
//   t.commit();  // anything thrown before this rolls the whole write back
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kc {

// Refuses (exit 4) with the message for SQLite's result code rc on the
// progress file at path; db, when open, adds SQLite's own words.
[[noreturn]] void failStore(sqlite3* db, int rc, const std::string& path);

// Runs one or more statements that return no rows. Refuses (exit 4).
void exec(sqlite3* db, std::string_view sql, const std::string& path);

// One prepared statement; finalized when it goes out of scope. Refuses
// (exit 4) when it cannot be prepared, bound or stepped. The path must
// outlive it.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, const std::string& path);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::string_view text);
  Statement& bind(int i, const char* text) { return bind(i, std::string_view(text)); }
  Statement& bind(int i, int64_t v);
  Statement& bind(int i, std::optional<int64_t> v);  // none binds NULL
  // True while there is a row.
  bool step();
  // Steps to the end and resets, for a statement run once per row bound.
  void run();
  void reset();
  int64_t integer(int i);
  std::optional<int64_t> optional(int i);  // none for NULL
  std::string text(int i);                 // "" for NULL

 private:
  void check(int rc);
  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction taken at once (BEGIN IMMEDIATE), so that two runs
// never both read and then both try to write; rolled back unless
// committed, whatever ends it. A commit that fails is rolled back too, so
// the connection is left usable.
class Transaction {
 public:
  Transaction(sqlite3* db, const std::string& path);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  sqlite3* db_;
  const std::string& path_;
  bool done_ = false;
};

}  // namespace kc
