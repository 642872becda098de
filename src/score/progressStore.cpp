/*
 * Opens the learner's SQLite progress file, records scored sessions and practice texts into it,
 * and reads back the history views. Each open first checks the path, then opens the handle,
 * installs a busy handler and runs prepareSchema; the version it returns is kept in schema_. The
 * queries build on schema_: sessionKindSql, findSession and findPractice each leave out columns
 * that an older file lacks. Every write runs in one Transaction, and the commit comes after the
 * caller's alongside hook. Counts read back are clamped before any view sums them.
 */
#include "score/progressStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/progressSchema.h"
#include "score/storeSql.h"
#include "score/symbols.h"

namespace kc {

namespace {

// Indexed by the slip's enum value when confusion rows are written, so each position is the text
// stored for that value, and reordering would change what existing rows mean.
constexpr std::string_view kSlipNames[] = {"copiedAs", "missed", "added", "swapped"};

// The schema step from which a session says what it scored; every session
// of an older file is a typed copy.
constexpr int kSessionKindSchema = 5;

// These are the two values of the kind column; 'copy' is also the default that step 5 gave every
// older row.
std::string_view kindName(bool sending) { return sending ? "sending" : "copy"; }

[[noreturn]] void refuse(std::string message) {
  throw Refusal{kExitProgressFile, std::move(message)};
}

// SQLite integers are signed 64-bit, so a seed above INT64_MAX is stored as a negative number
// (2^63 becomes -2^63), and seedOf casts it back to the same bits.
std::optional<int64_t> seedValue(std::optional<uint64_t> seed) {
  if (!seed) return std::nullopt;
  return static_cast<int64_t>(*seed);  // stored as its 64 bits
}

std::optional<uint64_t> seedOf(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<uint64_t>(*v);
}

// A count read back from the file, kept within what a real session holds.
int64_t countAt(Statement& s, int i) { return std::clamp<int64_t>(s.integer(i), 0, INT32_MAX); }

// sqlite3_open_v2 can hand back a handle even when it fails. The message is taken from that handle
// when there is one, and from the code otherwise. The handle is then closed before the refusal so
// that it does not leak.
sqlite3* openDatabase(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    refuse("\nError: the progress file " + path + " cannot be opened (" + reason + ").\n");
  }
  return db;
}

// Makes the missing folders of the default place, each private to the
// user: the history says what and when someone practises.
void makeFolders(const std::filesystem::path& folder) {
  // A bare file name has an empty parent, and there is then nothing to make.
  if (folder.empty()) return;
  std::filesystem::path made;
  // The path is built up part by part; "/a/b" tries "/", "/a" and "/a/b". An existing folder gives
  // EEXIST and keeps its own mode, so only the folders made here get 0700.
  for (const auto& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      refuse("\nError: cannot make the folder " + made.string() +
             " for the progress file: " + std::strerror(errno) + ".\n");
    }
  }
}

// Refuses what SQLite would misuse or blame on the file: a folder, a
// device or pipe (SQLite would make its journal beside it, in /dev), and a
// missing or writable file in a folder that is read-only (neither the file
// nor its journal can be made there).
void checkPlace(const std::string& path, bool writing) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    refuse("\nError: the progress file " + path + " is a folder.\n");
  }
  // Any other kind of file that exists (a device, pipe or socket) is refused here, before SQLite
  // touches it.
  if (exists && !S_ISREG(st.st_mode)) {
    refuse("\nError: the progress file " + path +
           " is not a regular file; it was left as it is. Name another file with "
           "-progressFile, or use -noLog.\n");
  }
  // A read-only file is refused as such once SQLite has opened it.
  if (!writing || (exists && ::access(path.c_str(), W_OK) != 0)) return;
  // A bare name such as "progress.db" has an empty parent, so the current folder is checked
  // instead.
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  // Only a denied or read-only folder is refused here; any other failure of access is left for
  // SQLite's open to report.
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
    refuse("\nError: the folder " + folder + " of the progress file " + path +
           " is read-only, so nothing can be recorded. Use -noLog, or name a file in another "
           "folder with -progressFile.\n");
  }
}

}  // namespace

// The kind is one of kindName's two literals, so it is written into the SQL directly. Before step
// 5 every session is a copy, so "1" keeps every row for copies and "0" keeps none for sending.
std::string sessionKindSql(int schema, bool sending) {
  if (schema >= kSessionKindSchema) return "s.kind = '" + std::string(kindName(sending)) + "'";
  return sending ? "0" : "1";
}

// Only absolute values count. With XDG_DATA_HOME "data" and HOME "/home/a", the result is
// "/home/a/.local/share/keyclacker/progress.db". refuse never returns, so base is never left
// empty.
std::string defaultProgressPath(const char* xdgDataHome, const char* home) {
  std::string base;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    base = xdgDataHome;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    refuse(
        "\nError: no place for the progress file: neither XDG_DATA_HOME nor HOME names a folder "
        "from the root. Name one with -progressFile, or use -noLog.\n");
  }
  return base + "/keyclacker/progress.db";
}

// One wait for the file, from SQLite's first retry: short sleeps, the
// notice once past its time, and no more retries past the timeout.
struct ProgressStore::BusyWait {
  StoreOptions options;
  std::chrono::steady_clock::time_point start;
  bool told = false;

  // SQLite passes the number of earlier calls in this wait, so attempt 0 marks the start of a new
  // wait. Returning 0 makes SQLite give up with SQLITE_BUSY. The sleeps grow by 1 ms per call up
  // to 20 ms. told is never cleared, so onWait fires at most once for the life of the store.
  static int retry(void* self, int attempt) {
    auto& w = *static_cast<BusyWait*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) w.start = now;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - w.start).count();
    if (waited >= w.options.busyTimeoutMs) return 0;
    if (!w.told && waited >= w.options.noticeAfterMs && w.options.onWait) {
      w.told = true;
      w.options.onWait();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt + 1, 20)));
    return 1;
  }
};

// SQLite keeps the raw BusyWait pointer. Holding the BusyWait on the heap keeps that address fixed
// when the store is moved.
ProgressStore::ProgressStore(sqlite3* db, std::string path, const StoreOptions& options)
    : db_(db), path_(std::move(path)), wait_(new BusyWait{options, {}, false}) {
  sqlite3_busy_handler(db_, &BusyWait::retry, wait_.get());
}

ProgressStore::ProgressStore(ProgressStore&& other) noexcept
    : db_(other.db_),
      path_(std::move(other.path_)),
      schema_(other.schema_),
      wait_(std::move(other.wait_)) {
  // The moved-from store's destructor then calls sqlite3_close(nullptr), which does nothing.
  other.db_ = nullptr;
}

// Members are destroyed after this body runs, so the handle is closed before wait_ frees the state
// its busy handler points to.
ProgressStore::~ProgressStore() { sqlite3_close(db_); }

ProgressStore ProgressStore::openForWriting(const std::string& path, bool createFolder,
                                            const StoreOptions& options) {
  // The order matters: folders first, then the place check, the open, and the schema upgrade. The
  // read-only test comes last, because SQLite can open a file without write access read-only even
  // when asked for READWRITE.
  if (createFolder) makeFolders(std::filesystem::path(path).parent_path());
  checkPlace(path, true);
  ProgressStore store(openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), path,
                      options);
  store.schema_ = prepareSchema(store.db_, path, true);
  if (sqlite3_db_readonly(store.db_, "main") == 1) failStore(store.db_, SQLITE_READONLY, path);
  return store;
}

std::optional<ProgressStore> ProgressStore::openForReading(const std::string& path,
                                                           const StoreOptions& options) {
  std::error_code ec;
  // An error from exists, held in ec, counts as a missing file here.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  checkPlace(path, false);
  ProgressStore store(openDatabase(path, SQLITE_OPEN_READONLY), path, options);
  // Refuses a newer schema or another program's database.
  store.schema_ = prepareSchema(store.db_, path, false);
  // prepareSchema has already refused version 0 with tables, so 0 here means a file with no tables
  // at all.
  if (store.schema_ == 0) return std::nullopt;  // an empty file: no history yet
  return store;
}

// The file is at the last schema step here, since openForWriting upgrades it, so the kind column
// is always there to write.
int64_t ProgressStore::recordSession(const SessionRecord& session,
                                     const std::function<void(int64_t)>& alongside) {
  Transaction t(db_, path_);
  Statement s(db_,
              "INSERT INTO session (at, lesson, wpm, farnsworth, seed, keyHash, copyHash, sent, "
              "correct, extra, kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
              path_);
  s.bind(1, session.at).bind(2, session.lesson).bind(3, session.wpm).bind(4, session.farnsworth);
  s.bind(5, seedValue(session.seed)).bind(6, session.keyHash).bind(7, session.copyHash);
  s.bind(8, int64_t{session.sent}).bind(9, int64_t{session.right});
  s.bind(10, int64_t{session.extra}).bind(11, std::string(kindName(session.sending))).run();
  // session.id is an INTEGER PRIMARY KEY, so the last rowid is the new session's id. It ties the
  // charCount and confusion rows to the session.
  const int64_t id = sqlite3_last_insert_rowid(db_);
  Statement c(db_,
              "INSERT INTO charCount (session, symbol, sent, correct, missed, swapped) VALUES "
              "(?1, ?2, ?3, ?4, ?5, ?6)",
              path_);
  for (const CharTally& tally : session.chars) {
    c.bind(1, id).bind(2, symbolText(tally.symbol, true)).bind(3, int64_t{tally.sent});
    c.bind(4, int64_t{tally.right}).bind(5, int64_t{tally.missed}).bind(6, int64_t{tally.swapped});
    c.run();
  }
  Statement f(db_,
              "INSERT INTO confusion (session, slip, sent, other, count) VALUES (?1, ?2, ?3, ?4, "
              "?5) ON CONFLICT DO UPDATE SET count = count + excluded.count",
              path_);
  // The upsert sums entries that repeat a (slip, sent, other) key instead of failing the primary
  // key. Two "missed" entries for the same pair, with counts 1 and 2, become one row with count 3.
  for (const Confusion& slip : session.confusions) {
    f.bind(1, id).bind(2, kSlipNames[static_cast<size_t>(slip.slip)]);
    // A zero symbol, meaning the slip has nothing on that side, is stored as empty text.
    f.bind(3, slip.sent == 0 ? std::string() : symbolText(slip.sent, true));
    f.bind(4, slip.other == 0 ? std::string() : symbolText(slip.other, true));
    f.bind(5, int64_t{slip.count}).run();
  }
  // alongside runs before the commit, so its rows share the session's transaction. If it throws,
  // the commit is never reached.
  if (alongside) alongside(id);
  t.commit();
  return id;
}

std::optional<int64_t> ProgressStore::findSession(const std::string& keyHash,
                                                  const std::string& copyHash, bool sending) {
  // The copyHash column only arrives with step 2, so an older file cannot hold a match.
  if (schema_ < 2) return std::nullopt;
  Statement s(db_,
              "SELECT id FROM session s WHERE keyHash = ?1 AND copyHash = ?2 AND " +
                  sessionKindSql(schema_, sending) + " ORDER BY id",
              path_);
  s.bind(1, keyHash).bind(2, copyHash);
  // Rows are ordered by id and only the first is read, so the earliest matching session wins.
  if (!s.step()) return std::nullopt;
  return s.integer(0);
}

// On a repeated hash, wpm is kept when this run gives none, and farnsworth goes with wpm. For
// example, an old 20/10 stays 20/10 when the new wpm is NULL, and becomes 25/NULL when the new
// values are wpm 25 and no farnsworth. Empty options keep the old options.
void ProgressStore::recordPractice(const PracticeRecord& practice,
                                   const std::function<void()>& alongside) {
  Transaction t(db_, path_);
  Statement s(db_,
              "INSERT INTO practice (hash, at, lesson, lessonMin, lessonMax, wpm, farnsworth, "
              "seed, options) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (hash) DO "
              "UPDATE SET at = excluded.at, lesson = excluded.lesson, lessonMin = "
              "excluded.lessonMin, lessonMax = excluded.lessonMax, seed = excluded.seed, wpm = "
              "coalesce(excluded.wpm, wpm), farnsworth = iif(excluded.wpm IS NULL, farnsworth, "
              "excluded.farnsworth), options = iif(excluded.options = '', options, "
              "excluded.options)",
              path_);
  s.bind(1, practice.hash).bind(2, practice.at).bind(3, practice.lesson);
  s.bind(4, practice.lessonMin).bind(5, practice.lessonMax).bind(6, practice.wpm);
  s.bind(7, practice.farnsworth).bind(8, seedValue(practice.seed)).bind(9, practice.options).run();
  if (alongside) alongside();
  t.commit();
}

std::optional<PracticeRecord> ProgressStore::findPractice(const std::string& hash) {
  // Before step 2 there is no options column, so '' fills column 8 and the record reads back with
  // empty options.
  Statement s(
      db_,
      std::string("SELECT hash, at, lesson, lessonMin, lessonMax, wpm, farnsworth, seed, ") +
          (schema_ >= 2 ? "options" : "''") + " FROM practice WHERE hash = ?1",
      path_);
  s.bind(1, hash);
  if (!s.step()) return std::nullopt;
  return PracticeRecord{s.text(0),     s.text(1),     s.text(2),     s.optional(3),
                        s.optional(4), s.optional(5), s.optional(6), seedOf(s.optional(7)),
                        s.text(8)};
}

std::vector<SessionLine> ProgressStore::sessions(const LessonFilter& lessons, bool sending) {
  // Binding 0 to ?1 turns the lesson filter off. The lesson number maps "3:6" to 6, "5" to 5 and
  // "" to 0, so sessions with no lesson drop out whenever a 1-based filter is on.
  Statement s(db_,
              "SELECT id, at, lesson, wpm, farnsworth, sent, correct, extra FROM session s WHERE " +
                  sessionKindSql(schema_, sending) + " AND (?1 = 0 OR " +
                  std::string(kSessionLessonSql) + " BETWEEN ?1 AND ?2) ORDER BY id",
              path_);
  s.bind(1, lessons.from).bind(2, lessons.to);
  std::vector<SessionLine> lines;
  while (s.step()) {
    SessionLine line{s.integer(0),  s.text(1),     s.text(2),     s.optional(3),
                     s.optional(4), countAt(s, 5), countAt(s, 6), countAt(s, 7)};
    // right is capped at sent so that a hand-edited row cannot show more than 100 %.
    line.right = std::min(line.right, line.sent);
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<CharHistory> ProgressStore::charHistory(const LessonFilter& lessons, int last) {
  // Per character, its latest sessions straight from the index on (symbol,
  // session): a few rows each however long the history.
  Statement symbols(db_, "SELECT DISTINCT symbol FROM charCount ORDER BY symbol", path_);
  // The inner query takes the newest `last` sessions, and the outer ORDER BY turns them back to
  // oldest first. Only copy sessions are counted, whatever the file's schema.
  Statement rows(db_,
                 "SELECT sent, correct FROM (SELECT c.session, c.sent, c.correct FROM charCount "
                 "c JOIN session s ON s.id = c.session WHERE c.symbol = ?1 AND " +
                     sessionKindSql(schema_, false) + " AND (?2 = 0 OR " +
                     std::string(kSessionLessonSql) +
                     " BETWEEN ?2 AND ?3) ORDER BY c.session DESC LIMIT ?4) ORDER BY session",
                 path_);
  std::vector<CharHistory> out;
  while (symbols.step()) {
    const std::string text = symbols.text(0);
    CharHistory h;
    h.symbol = symbolFromText(text);
    rows.bind(1, text).bind(2, lessons.from).bind(3, lessons.to).bind(4, int64_t{last});
    while (rows.step()) {
      const int64_t sent = countAt(rows, 0);
      const int64_t right = std::min(countAt(rows, 1), sent);
      h.sessions.emplace_back(right, sent);
      h.sent += sent;
      h.right += right;
    }
    // The statement is reset so that it can be bound again for the next symbol.
    rows.reset();
    // Symbols whose text does not parse (giving 0) are dropped, and so are symbols with no session
    // inside the filter.
    if (h.symbol != 0 && !h.sessions.empty()) out.push_back(std::move(h));
  }
  return out;
}

}  // namespace kc
