// Bringing an older progress file up to this program's schema: a whole
// file is upgraded and records; a damaged one is refused before anything
// of it changes, so that "it was left as it is" stays true.
#include "score/progressSchema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "progressTestHelpers.h"
#include "score/progressStore.h"
#include "support/testRun.h"

namespace kc {
namespace {

using namespace kc::testing;

// A file as the first schema left it: a few scored sessions, version 1.
void writeFirstSchemaFile(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string text(schemaSteps()[0].sql);
  text += "PRAGMA user_version = 1;";
  for (int id = 1; id <= 3; ++id) {
    const std::string n = std::to_string(id);
    text += "INSERT INTO session (id, at, sent, correct, extra) VALUES (" + n + ", '2026-12-0" + n +
            " 07:45:00', 5, 4, 0);"
            "INSERT INTO charCount VALUES (" +
            n +
            ", 'K', 5, 4, 1, 0);"
            "INSERT INTO confusion VALUES (" +
            n + ", 'copiedAs', 'K', 'R', 1);";
  }
  ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Breaks the first page of the table's b-tree, as a crash or a bad disk
// might: its page type byte becomes one SQLite does not know.
void damageTable(const std::string& path, const std::string& table) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  const std::string query =
      "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
      "sqlite_schema WHERE name = '" +
      table + "'";
  ASSERT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  const int64_t page = sqlite3_column_int64(st, 0);
  const int64_t size = sqlite3_column_int64(st, 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp((page - 1) * size);
  file.put('\x07');
  ASSERT_TRUE(file.good());
}

int versionOf(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
  const int version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return version;
}

TEST(ProgressSchema, WholeOlderFileIsUpgradedAndRecords) {
  TempDir dir;
  const std::string path = dir.file("p.db");
  writeFirstSchemaFile(path);
  ASSERT_EQ(versionOf(path), 1);
  {
    ProgressStore store = ProgressStore::openForWriting(path, false);
    EXPECT_EQ(store.schema(), progressSchema());
    store.recordSession(session("2026-12-04 07:45:00", "4", "KMUR", "KMUR"));
  }
  EXPECT_EQ(versionOf(path), progressSchema());
  EXPECT_EQ(integrity(path), "ok");
  EXPECT_EQ(ProgressStore::openForReading(path)->sessions({}).size(), 4u);
}

// A scoring run upgraded a damaged older file, met the damage when it
// recorded, and refused saying the file was left as it is: it was not.
TEST(ProgressSchema, DamagedOlderFileIsLeftByteForByte) {
  struct Row {
    const char* name;
    std::string table;
  };
  const Row rows[] = {
      {.name = "counts per character", .table = "charCount"},
      {.name = "slips", .table = "confusion"},
      {.name = "sessions", .table = "session"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string path = dir.file("p.db");
    writeFirstSchemaFile(path);
    damageTable(path, row.table);
    const std::string before = dir.read("p.db");
    const std::string damaged = "\nError: the progress file " + path +
                                " is damaged; it was left as it is. Name another file with "
                                "-progressFile.\n";
    EXPECT_EQ(failureOf([&] {
                ProgressStore::openForWriting(path, false)
                    .recordSession(session("2026-12-04 07:45:00", "4", "KMUR", "KMUR"));
              }),
              damaged);
    EXPECT_EQ(dir.read("p.db"), before);

    // The whole run, as a learner scores a copy: the report, as a run
    // with a new file prints it before its record, then the refusal.
    dir.write("key.txt", "KMURE SNAKM <BT> URESK\n");
    dir.write("copy.txt", "KMURE SNAKN URSK\n");
    const Outcome fresh =
        runInProcess({"-score=copy.txt", "-key=key.txt", "-progressFile=new.db"}, dir.path());
    ASSERT_EQ(fresh.code, kExitOk) << fresh.out;
    const std::string recorded = "Recorded as session 1 in new.db.\n";
    ASSERT_TRUE(fresh.out.ends_with(recorded)) << fresh.out;
    const std::string report = fresh.out.substr(0, fresh.out.size() - recorded.size());
    const Outcome o =
        runInProcess({"-score=copy.txt", "-key=key.txt", "-progressFile=p.db"}, dir.path());
    EXPECT_EQ(o.code, kExitProgressFile);
    EXPECT_EQ(o.out, report +
                         "\nError: the progress file p.db is damaged; it was left as it is. Name "
                         "another file with -progressFile.\n");
    EXPECT_EQ(dir.read("p.db"), before);
  }
}

}  // namespace
}  // namespace kc
