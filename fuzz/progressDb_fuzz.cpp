// A damaged progress database: a crash, a full disk or another program can
// leave any bytes or rows in it. The first byte chooses how the damage is
// made: even, the rest of the input is the file itself (the seeds are
// databases after a week of sessions, which the fuzzer then mutates byte by
// byte); odd, the rest is a list of row edits made through SQL on a copy of
// such a database, built at start-up (values near the limits of 32 and 64
// bits, text where numbers belong, rows and tables gone, a newer schema).
// The database is then opened by -progress, by -favorWeak and by a scoring
// run. It traps unless each run is refused with the progress file's exit
// code or completes, and unless every run that reads (or refuses) leaves
// the file as it was, byte for byte.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/driver.h"
#include "app/run.h"
#include "core/exitCodes.h"
#include "fuzzChecks.h"

namespace {

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

// Moves the process into a scratch folder of its own, in memory where
// there is /dev/shm: every scoring run commits to disk, and on a real disk
// the waits for it would leave a few runs a second. The folder goes when
// the fuzzer exits.
void enterMemoryFolder() {
  static std::string folder;
  if (!folder.empty()) return;
  char inMemory[] = "/dev/shm/kc_fuzz_XXXXXX";
  char onDisk[] = "/tmp/kc_fuzz_XXXXXX";
  char* made = ::mkdtemp(inMemory);
  if (made == nullptr) made = ::mkdtemp(onDisk);
  if (made == nullptr || ::chdir(made) != 0) std::abort();
  folder = made;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

// The whole program on the command line, its output kept (a run whose
// output cannot be written fails for that alone).
int runWith(std::vector<std::string> args, const std::string& now = "2026-12-16 20:00:00") {
  args.insert(args.begin(), "keyclacker");
  std::ostringstream out, err;
  std::istringstream in;
  kc::Run run({out, err, in}, 1, 2, 3);
  run.env.now = now;
  return kc::runToExitCode(run, args);
}

// A learner's week: each day a lesson's groups are made and copied with a
// few slips, and the copy is scored into the database.
std::string weekOfSessions() {
  const std::string db = "week.db";
  std::remove(db.c_str());
  for (int day = 1; day <= 7; ++day) {
    const std::string lesson = std::to_string(2 + day / 2);
    const std::string key = "key" + std::to_string(day) + ".txt";
    std::remove(key.c_str());
    KC_CHECK(runWith({"-codeGroups", "-lesson=" + lesson, "-num=12", "-seed=" + std::to_string(day),
                      "-outFile=" + key, "-progressFile=" + db},
                     "2026-12-0" + std::to_string(day) + " 07:30:00") == kc::kExitOk);
    std::string copy = readFile(key);
    // Slips: a character copied wrong, one missed, one added.
    for (size_t i = static_cast<size_t>(day); i < copy.size(); i += 9) {
      if (copy[i] < 'A' || copy[i] > 'Z') continue;
      copy[i] = i % 3 == 0 ? 'E' : (i % 3 == 1 ? ' ' : 'T');
    }
    writeFile("copy.txt", copy);
    KC_CHECK(runWith({"-score=copy.txt", "-key=" + key, "-progressFile=" + db},
                     "2026-12-0" + std::to_string(day) + " 07:45:00") == kc::kExitOk);
  }
  return readFile(db);
}

struct Table {
  std::string name;
  std::vector<std::string> columns;
};

std::vector<Table> tablesOf(sqlite3* db) {
  std::vector<Table> tables;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), {}});
  sqlite3_finalize(st);
  for (Table& t : tables) {
    const std::string sql = "SELECT name FROM pragma_table_info('" + t.name + "')";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      t.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  return tables;
}

// A value another program or a damaged page might leave in a cell.
void bindValue(sqlite3_stmt* st, uint8_t kind, uint8_t b, const std::string& rest) {
  static const int64_t kNumbers[] = {INT32_MAX,
                                     int64_t{INT32_MAX} + 1,
                                     INT32_MIN,
                                     int64_t{INT32_MIN} - 1,
                                     INT64_MAX,
                                     INT64_MIN,
                                     -1,
                                     0,
                                     int64_t{1} << 40};
  static const char* const kTexts[] = {"",
                                       "Ø",
                                       "<BT>",
                                       "\xFF\xFE",
                                       "1e999",
                                       "-0",
                                       "12:3",
                                       "2026-13-45 99:99:99",
                                       "9999999999999999999999"};
  switch (kind % 6) {
    case 0:
      sqlite3_bind_int64(st, 1, int64_t{b} - 128);
      break;
    case 1:
      sqlite3_bind_int64(st, 1, kNumbers[b % std::size(kNumbers)]);
      break;
    case 2:
      sqlite3_bind_null(st, 1);
      break;
    case 3:
      sqlite3_bind_text(st, 1, kTexts[b % std::size(kTexts)], -1, SQLITE_TRANSIENT);
      break;
    case 4:
      sqlite3_bind_double(st, 1, b % 2 == 0 ? 1e308 : -0.5);
      break;
    default:
      sqlite3_bind_text(st, 1, rest.data(), static_cast<int>(rest.size()), SQLITE_TRANSIENT);
      break;
  }
}

// Applies the edits, six bytes each: what to do, the table, the column,
// the row, the kind of value and a byte that picks it.
std::string damagedCopy(const std::string& fixture, const uint8_t* data, size_t size) {
  writeFile("edit.db", fixture);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2("edit.db", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return fixture;
  }
  const std::vector<Table> tables = tablesOf(db);
  for (size_t at = 0; at + 6 <= size && !tables.empty(); at += 6) {
    const uint8_t* e = data + at;
    const Table& t = tables[e[1] % tables.size()];
    const std::string& column = t.columns[e[2] % t.columns.size()];
    const std::string row =
        "(SELECT rowid FROM \"" + t.name + "\" LIMIT 1 OFFSET " + std::to_string(e[3] % 32) + ")";
    std::string sql;
    switch (e[0] % 8) {
      case 0:
        sql = "DELETE FROM \"" + t.name + "\" WHERE rowid = " + row;
        break;
      case 1:
        sql = "PRAGMA user_version = " + std::to_string(static_cast<int>(e[4]) - 128);
        break;
      case 2:
        sql = e[4] == 0 ? "DROP TABLE \"" + t.name + "\"" : "DELETE FROM \"" + t.name + "\"";
        break;
      default:
        sql = "UPDATE \"" + t.name + "\" SET \"" + column + "\" = ? WHERE rowid = " + row;
        break;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      if (sqlite3_bind_parameter_count(st) == 1) {
        const size_t restSize = std::min<size_t>(size - at - 6, 24);
        bindValue(st, e[4], e[5], std::string(reinterpret_cast<const char*>(e + 6), restSize));
      }
      sqlite3_step(st);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return readFile("edit.db");
}

// Runs the command on the damaged file: it must complete or refuse with
// the progress file's exit code, and a run that only reads, or refuses,
// must leave the file as it was, byte for byte.
int runOn(const std::string& bytes, std::vector<std::string> args, bool reads) {
  const int code = runWith(std::move(args));
  KC_CHECK(code == kc::kExitOk || code == kc::kExitProgressFile);
  if (reads || code != kc::kExitOk) KC_CHECK(readFile("p.db") == bytes);
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  enterMemoryFolder();
  static const std::string fixture = weekOfSessions();
  static bool once = [] {
    writeFile("key.txt", "KMURE SNAKM <BT> URESK\n");
    writeFile("copy.txt", "KMURE SNAKN URSK\n");
    return true;
  }();
  (void)once;
  const std::string bytes = (data[0] & 1) == 0
                                ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                : damagedCopy(fixture, data + 1, size - 1);
  for (const char* name : {"p.db", "p.db-journal", "p.db-wal", "p.db-shm"}) std::remove(name);
  writeFile("p.db", bytes);
  const std::string file = "-progressFile=p.db";
  runOn(bytes, {"-progress", file}, true);
  runOn(bytes, {"-progress", "-lesson=3:6", file}, true);
  runOn(bytes, {"-codeGroups", "-lesson=5", "-favorWeak", "-noLog", "-num=3", "-seed=1", file},
        true);
  // A scoring run records the session when it can; once it has, the
  // history must still be readable. It reads its key and copy into 16 MB
  // buffers each, which costs more than all the rest: one input in four
  // gets one.
  if ((data[0] & 6) != 0) return 0;
  if (runOn(bytes, {"-score=copy.txt", "-key=key.txt", file}, false) == kc::kExitOk) {
    const std::string recorded = readFile("p.db");
    runOn(recorded, {"-progress", file}, true);
  }
  return 0;
}
