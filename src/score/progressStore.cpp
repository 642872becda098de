#include "score/progressStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/symbols.h"

namespace kc {

namespace {

constexpr std::string_view kSchema = R"sql(
CREATE TABLE session (
  id INTEGER PRIMARY KEY,
  at TEXT NOT NULL,
  lesson TEXT NOT NULL DEFAULT '',
  wpm INTEGER,
  farnsworth INTEGER,
  seed INTEGER,
  keyHash TEXT NOT NULL DEFAULT '',
  sent INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  extra INTEGER NOT NULL
);
CREATE INDEX sessionByLesson ON session (lesson, id);
CREATE TABLE charCount (
  session INTEGER NOT NULL REFERENCES session (id) ON DELETE CASCADE,
  symbol TEXT NOT NULL,
  sent INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  missed INTEGER NOT NULL,
  swapped INTEGER NOT NULL,
  PRIMARY KEY (session, symbol)
) WITHOUT ROWID;
CREATE INDEX charCountBySymbol ON charCount (symbol, session);
CREATE TABLE confusion (
  session INTEGER NOT NULL REFERENCES session (id) ON DELETE CASCADE,
  slip TEXT NOT NULL,
  sent TEXT NOT NULL,
  other TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (session, slip, sent, other)
) WITHOUT ROWID;
CREATE TABLE practice (
  hash TEXT PRIMARY KEY,
  at TEXT NOT NULL,
  lesson TEXT NOT NULL DEFAULT '',
  lessonMin INTEGER,
  lessonMax INTEGER,
  wpm INTEGER,
  farnsworth INTEGER,
  seed INTEGER
) WITHOUT ROWID;
)sql";

constexpr std::string_view kSlipNames[] = {"copiedAs", "missed", "added", "swapped"};
constexpr std::string_view kSpark[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

[[noreturn]] void failStore(sqlite3* db, int rc, const std::string& path) {
  const std::string file = "the progress file " + path;
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
      throw Refusal{kExitProgressFile,
                    "\nError: " + file +
                        " is not a progress database; it was left as it is. Name another file "
                        "with -progressFile.\n"};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      // A reader (-progress, -favorWeak) had nothing to record.
      if (db != nullptr && sqlite3_db_readonly(db, "main") == 1) {
        throw Refusal{kExitProgressFile,
                      "\nError: " + file + " is locked by another run. Try again in a moment.\n"};
      }
      throw Refusal{kExitProgressFile,
                    "\nError: " + file +
                        " is locked by another run; nothing was recorded. Try again in a "
                        "moment.\n"};
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      throw Refusal{kExitProgressFile,
                    "\nError: " + file +
                        " is read-only; nothing was recorded. Use -noLog, or name another file "
                        "with -progressFile.\n"};
    case SQLITE_FULL:
      throw Refusal{kExitProgressFile, "\nError: the disk is full; nothing was recorded in " +
                                           path + ", and the earlier sessions are kept.\n"};
    case SQLITE_CORRUPT:
      throw Refusal{kExitProgressFile,
                    "\nError: " + file +
                        " is damaged; it was left as it is. Name another file with "
                        "-progressFile.\n"};
    case SQLITE_CANTOPEN:
      throw Refusal{kExitProgressFile,
                    "\nError: " + file + " cannot be opened or written beside (" +
                        (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ").\n"};
    default:
      throw Refusal{kExitProgressFile,
                    "\nError: " + file + " cannot be used: " +
                        (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ".\n"};
  }
}

// One prepared statement; finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql, const std::string& path) : db_(db), path_(path) {
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) failStore(db, rc, path);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::string_view text) {
    check(
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int i, int64_t v) {
    check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& bind(int i, std::optional<int64_t> v) {
    check(v ? sqlite3_bind_int64(stmt_, i, *v) : sqlite3_bind_null(stmt_, i));
    return *this;
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    failStore(db_, rc, path_);
  }
  void run() {
    while (step()) {
    }
    reset();
  }
  void reset() { sqlite3_reset(stmt_); }
  int64_t integer(int i) { return sqlite3_column_int64(stmt_, i); }
  std::optional<int64_t> optional(int i) {
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL) return std::nullopt;
    return integer(i);
  }
  std::string text(int i) {
    const auto* p = sqlite3_column_text(stmt_, i);
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p));
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) failStore(db_, rc, path_);
  }
  sqlite3* db_;
  const std::string& path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, std::string_view sql, const std::string& path) {
  const std::string text(sql);
  const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) failStore(db, rc, path);
}

// Rolls the transaction back unless it was committed, whatever ends it.
class Transaction {
 public:
  Transaction(sqlite3* db, const std::string& path) : db_(db), path_(path) {
    exec(db, "BEGIN IMMEDIATE", path);
  }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    exec(db_, "COMMIT", path_);
    done_ = true;
  }

 private:
  sqlite3* db_;
  const std::string& path_;
  bool done_ = false;
};

std::optional<int64_t> seedValue(std::optional<uint64_t> seed) {
  if (!seed) return std::nullopt;
  return static_cast<int64_t>(*seed);  // stored as its 64 bits
}

std::optional<uint64_t> seedOf(std::optional<int64_t> v) {
  if (!v) return std::nullopt;
  return static_cast<uint64_t>(*v);
}

sqlite3* openDatabase(const std::string& path, int flags, const StoreOptions& options) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw Refusal{kExitProgressFile,
                  "\nError: the progress file " + path + " cannot be opened (" + reason + ").\n"};
  }
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  return db;
}

}  // namespace

std::string defaultProgressPath(const char* xdgDataHome, const char* home) {
  std::string base;
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    base = xdgDataHome;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    throw Refusal{
        kExitProgressFile,
        "\nError: no place for the progress file: neither XDG_DATA_HOME nor HOME is set. Name "
        "one with -progressFile, or use -noLog.\n"};
  }
  return base + "/keyclacker/progress.db";
}

ProgressStore::ProgressStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

ProgressStore::ProgressStore(ProgressStore&& other) noexcept
    : db_(other.db_), path_(std::move(other.path_)) {
  other.db_ = nullptr;
}

ProgressStore::~ProgressStore() { sqlite3_close(db_); }

ProgressStore ProgressStore::openForWriting(const std::string& path, bool createFolder,
                                            const StoreOptions& options) {
  if (createFolder) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
      throw Refusal{kExitProgressFile, "\nError: cannot make the folder " + folder.string() +
                                           " for the progress file: " + ec.message() + ".\n"};
    }
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw Refusal{kExitProgressFile, "\nError: the progress file " + path + " is a folder.\n"};
  }
  ProgressStore store(openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options),
                      path);
  store.prepareSchema(true);
  if (sqlite3_db_readonly(store.db_, "main") == 1) failStore(store.db_, SQLITE_READONLY, path);
  return store;
}

std::optional<ProgressStore> ProgressStore::openForReading(const std::string& path,
                                                           const StoreOptions& options) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  if (std::filesystem::is_directory(path, ec)) {
    throw Refusal{kExitProgressFile, "\nError: the progress file " + path + " is a folder.\n"};
  }
  ProgressStore store(openDatabase(path, SQLITE_OPEN_READONLY, options), path);
  store.prepareSchema(false);  // refuses a newer schema or another program's database
  Statement s(store.db_, "PRAGMA user_version", path);
  if (!s.step() || s.integer(0) == 0) return std::nullopt;  // an empty file: no history yet
  return store;
}

void ProgressStore::prepareSchema(bool writing) {
  // Version and tables in one statement, so that both are read from the
  // same state even while another run is making the schema.
  auto state = [&] {
    Statement s(db_,
                "SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM "
                "sqlite_schema)",
                path_);
    s.step();
    return std::pair<int, int64_t>(static_cast<int>(s.integer(0)), s.integer(1));
  };
  auto [version, tables] = state();
  if (version > kProgressSchema) {
    throw Refusal{kExitProgressFile, "\nError: the progress file " + path_ +
                                         " was written by a newer keyclacker (schema " +
                                         std::to_string(version) + "; this one knows " +
                                         std::to_string(kProgressSchema) +
                                         "); it was left as it is.\n"};
  }
  if (version == kProgressSchema) return;
  if (tables > 0) {
    throw Refusal{kExitProgressFile,
                  "\nError: the progress file " + path_ +
                      " is a database of another program; it was left as it is. Name another "
                      "file with -progressFile.\n"};
  }
  if (!writing) return;
  Transaction t(db_, path_);
  // Another run may have made the schema while this one waited for the lock.
  std::tie(version, tables) = state();
  if (version == kProgressSchema) return;
  if (version != 0 || tables > 0) failStore(db_, SQLITE_NOTADB, path_);
  exec(db_, kSchema, path_);
  exec(db_, "PRAGMA user_version = " + std::to_string(kProgressSchema), path_);
  t.commit();
}

int64_t ProgressStore::recordSession(const SessionRecord& session, void (*insideWrite)()) {
  Transaction t(db_, path_);
  Statement s(db_,
              "INSERT INTO session (at, lesson, wpm, farnsworth, seed, keyHash, sent, correct, "
              "extra) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
              path_);
  s.bind(1, session.at).bind(2, session.lesson).bind(3, session.wpm).bind(4, session.farnsworth);
  s.bind(5, seedValue(session.seed)).bind(6, session.keyHash).bind(7, int64_t{session.sent});
  s.bind(8, int64_t{session.right}).bind(9, int64_t{session.extra}).run();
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
  for (const Confusion& slip : session.confusions) {
    f.bind(1, id).bind(2, kSlipNames[static_cast<size_t>(slip.slip)]);
    f.bind(3, slip.sent == 0 ? std::string() : symbolText(slip.sent, true));
    f.bind(4, slip.other == 0 ? std::string() : symbolText(slip.other, true));
    f.bind(5, int64_t{slip.count}).run();
  }
  if (insideWrite != nullptr) insideWrite();
  t.commit();
  return id;
}

void ProgressStore::recordPractice(const PracticeRecord& practice) {
  Transaction t(db_, path_);
  Statement s(db_,
              "INSERT OR REPLACE INTO practice (hash, at, lesson, lessonMin, lessonMax, wpm, "
              "farnsworth, seed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
              path_);
  s.bind(1, practice.hash).bind(2, practice.at).bind(3, practice.lesson);
  s.bind(4, practice.lessonMin).bind(5, practice.lessonMax).bind(6, practice.wpm);
  s.bind(7, practice.farnsworth).bind(8, seedValue(practice.seed)).run();
  t.commit();
}

std::optional<PracticeRecord> ProgressStore::findPractice(const std::string& hash) {
  Statement s(db_,
              "SELECT hash, at, lesson, lessonMin, lessonMax, wpm, farnsworth, seed FROM practice "
              "WHERE hash = ?1",
              path_);
  s.bind(1, hash);
  if (!s.step()) return std::nullopt;
  return PracticeRecord{s.text(0),     s.text(1),     s.text(2),     s.optional(3),
                        s.optional(4), s.optional(5), s.optional(6), seedOf(s.optional(7))};
}

std::vector<SessionLine> ProgressStore::sessions(const std::string& lesson) {
  Statement s(db_,
              "SELECT id, at, lesson, wpm, sent, correct FROM session WHERE ?1 = '' OR lesson = "
              "?1 ORDER BY id",
              path_);
  s.bind(1, lesson);
  std::vector<SessionLine> lines;
  while (s.step()) {
    lines.push_back({s.integer(0), s.text(1), s.text(2), s.optional(3),
                     static_cast<int>(s.integer(4)), static_cast<int>(s.integer(5))});
  }
  return lines;
}

std::vector<CharHistory> ProgressStore::charHistory(const std::string& lesson, int last) {
  // Per character, its latest sessions straight from the index on (symbol,
  // session): a few rows each however long the history.
  Statement symbols(db_, "SELECT DISTINCT symbol FROM charCount ORDER BY symbol", path_);
  Statement rows(db_,
                 "SELECT sent, correct FROM (SELECT c.session, c.sent, c.correct FROM charCount c "
                 "JOIN session s ON s.id = c.session WHERE c.symbol = ?1 AND (?2 = '' OR s.lesson "
                 "= ?2) ORDER BY c.session DESC LIMIT ?3) ORDER BY session",
                 path_);
  std::vector<CharHistory> out;
  while (symbols.step()) {
    const std::string text = symbols.text(0);
    CharHistory h;
    h.symbol = symbolFromText(text);
    rows.bind(1, text).bind(2, lesson).bind(3, int64_t{last});
    while (rows.step()) {
      const int sent = static_cast<int>(rows.integer(0));
      const int right = static_cast<int>(rows.integer(1));
      h.sessions.emplace_back(right, sent);
      h.sent += sent;
      h.right += right;
    }
    rows.reset();
    if (h.symbol != 0 && !h.sessions.empty()) out.push_back(std::move(h));
  }
  return out;
}

std::string formatProgress(const std::vector<SessionLine>& sessions,
                           const std::vector<CharHistory>& chars, const std::string& lesson) {
  const std::string which = lesson.empty() ? "" : " for lesson " + lesson;
  if (sessions.empty()) {
    return "No scored copies yet" + which + ". Score one with: keyclacker -score=COPY -key=KEY\n";
  }
  std::string out = "Sessions" + which + ", oldest first:\n";
  out += "  Date and time        Lesson   WPM      Right  Accuracy\n";
  for (const SessionLine& s : sessions) {
    char line[160];
    const std::string right = std::to_string(s.right) + "/" + std::to_string(s.sent);
    std::snprintf(line, sizeof line, "  %-19s  %-7s %4s  %9s  %8s\n", s.at.c_str(),
                  s.lesson.empty() ? "-" : s.lesson.c_str(),
                  s.wpm ? std::to_string(*s.wpm).c_str() : "-", right.c_str(),
                  percentText(s.right, s.sent).c_str());
    out += line;
  }
  auto spark = [](int right, int sent) {
    const int level = sent > 0 ? right * 7 / sent : 0;
    return std::string(kSpark[static_cast<size_t>(std::clamp(level, 0, 7))]);
  };
  const size_t trend = std::min<size_t>(sessions.size(), 40);
  out += "\nAccuracy of the last " + std::to_string(trend) + " session" + (trend == 1 ? "" : "s") +
         ": ";
  for (size_t i = sessions.size() - trend; i < sessions.size(); ++i) {
    out += spark(sessions[i].right, sessions[i].sent);
  }
  out += "\n";
  if (chars.empty()) return out;
  std::vector<const CharHistory*> order;
  for (const CharHistory& h : chars) order.push_back(&h);
  std::stable_sort(order.begin(), order.end(), [](const CharHistory* a, const CharHistory* b) {
    return int64_t{a->right} * b->sent < int64_t{b->right} * a->sent;
  });
  out += "\nCharacters over their last sessions, weakest first (one bar per session):\n";
  for (const CharHistory* h : order) {
    std::string name = symbolText(h->symbol);
    name.append(6 - std::min<size_t>(symbolWidth(h->symbol), 5), ' ');
    std::string accuracy = percentText(h->right, h->sent);
    accuracy.insert(0, 8 - std::min<size_t>(accuracy.size(), 8), ' ');
    out += "  " + name + accuracy + "  ";
    for (const auto& [right, sent] : h->sessions) out += spark(right, sent);
    out += "\n";
  }
  return out;
}

std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history) {
  std::map<char32_t, const CharHistory*> byChar;
  for (const CharHistory& h : history) byChar[h.symbol] = &h;
  std::vector<std::pair<char32_t, double>> misses;
  bool any = false;
  for (char32_t c : lessonChars) {
    if (std::any_of(misses.begin(), misses.end(), [&](const auto& m) { return m.first == c; })) {
      continue;
    }
    int sent = 0, right = 0;
    if (auto it = byChar.find(c); it != byChar.end()) {
      any = any || it->second->sent > 0;
      sent = it->second->sent, right = it->second->right;
    }
    misses.emplace_back(c, (sent - right + 1.0) / (sent + 2.0));
  }
  if (!any) return {};
  double worst = 0;
  for (const auto& m : misses) worst = std::max(worst, m.second);
  std::vector<std::pair<char32_t, int>> repeats;
  for (const auto& [c, e] : misses) {
    const int n = static_cast<int>(std::lround(kWeakMaxRepeat * e / worst));
    repeats.emplace_back(c, std::max(1, n));
  }
  return repeats;
}

}  // namespace kc
