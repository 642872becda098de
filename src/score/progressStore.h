// The learner's history in a SQLite file: every scored copy with its
// per-character counts and slips, and every practice text the program wrote
// (by a hash of its symbols) with the lesson, speeds, seed and options that
// made it. Each write is one transaction, so a crash, a full disk or two runs
// at once never lose or corrupt earlier sessions. Other features keep their
// own tables in the same file: progressSchema.h says how they are added,
// storeSql.h gives the statements to reach them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/score.h"

struct sqlite3;

namespace kc {

// Where the progress file lives: $XDG_DATA_HOME/keyclacker/progress.db, or
// $HOME/.local/share/keyclacker/progress.db when XDG_DATA_HOME is unset,
// empty or relative. Either argument may be null. A relative HOME is no
// place either (a file that moves with the current folder would split the
// history). Refuses (exit 4) when neither gives a folder.
std::string defaultProgressPath(const char* xdgDataHome, const char* home);

// A practice text the program wrote, keyed by symbolHash of its symbols.
struct PracticeRecord {
  std::string hash;
  std::string at;                               // local date and time, "YYYY-MM-DD HH:MM:SS"
  std::string lesson;                           // the lesson value, empty when not given
  std::optional<int64_t> lessonMin, lessonMax;  // its selection, 0-based
  std::optional<int64_t> wpm, farnsworth;
  std::optional<uint64_t> seed;
  std::string options;  // the options that repeat its mode, material and audio
  bool operator==(const PracticeRecord&) const = default;
};

// One scored copy as stored.
struct SessionRecord {
  std::string at;
  std::string lesson;
  std::optional<int64_t> wpm, farnsworth;
  std::optional<uint64_t> seed;
  std::string keyHash, copyHash;
  int sent = 0, right = 0, extra = 0;
  std::vector<CharTally> chars;
  std::vector<Confusion> confusions;
  // A recording of the learner's sending, not a typed copy; its speed is
  // the one the learner keyed at.
  bool sending = false;
};

// Counts read back from the file. A damaged or hand-edited file may hold any
// number, so each is kept within 0 .. INT32_MAX as it is read, and sums of
// them are 64-bit: a sum of counts near 2^31 neither wraps nor overflows.
// One line of the history.
struct SessionLine {
  int64_t id = 0;
  std::string at{}, lesson{};
  std::optional<int64_t> wpm{}, farnsworth{};
  int64_t sent = 0, right = 0, extra = 0;
};

// One character over its most recent sessions, oldest first.
struct CharHistory {
  char32_t symbol = 0;
  std::vector<std::pair<int64_t, int64_t>> sessions;  // (right, sent) per session
  int64_t right = 0, sent = 0;                        // over those sessions
};

// Which sessions a view takes: those whose lesson (its last lesson, for a
// range such as "3:6") lies from `from` to `to`, 1-based. All when from is 0.
struct LessonFilter {
  int64_t from = 0, to = 0;
};

// The lesson of a session (table alias s) as a number to filter by, in SQL:
// the last lesson of a range, the lesson itself otherwise, 0 when none was
// given. Every view that takes a LessonFilter compares this with it.
inline constexpr std::string_view kSessionLessonSql =
    "CAST(substr(s.lesson, instr(s.lesson, ':') + 1) AS INTEGER)";

// In SQL, that the session (table alias s) of a file of the schema is a
// recording of the learner's sending, or a typed copy: every session of a
// file older than the kind column is a copy.
std::string sessionKindSql(int schema, bool sending);

struct StoreOptions {
  // How long to wait for another run that holds the file. A write is a
  // handful of rows, done in milliseconds, but a busy machine may hold a
  // run up for seconds, and a lost record costs the learner a session.
  int busyTimeoutMs = 10000;
  // A wait longer than noticeAfterMs calls onWait once, so that the learner
  // knows why the run stands still.
  int noticeAfterMs = 500;
  std::function<void()> onWait{};
};

class ProgressStore {
 public:
  // Opens the file to record in; creates it (and, for the default place,
  // its folders, private to the user) when missing, and brings an older
  // file to this program's schema. Refuses (exit 4) when it is not a
  // regular file or not a progress file, is read-only (or its folder is),
  // locked, or of a newer schema.
  static ProgressStore openForWriting(const std::string& path, bool createFolder,
                                      const StoreOptions& options = {});
  // Opens an existing file read-only and never changes it; none when the
  // file does not exist or holds nothing yet. Refuses as above (except
  // read-only, which is fine here).
  static std::optional<ProgressStore> openForReading(const std::string& path,
                                                     const StoreOptions& options = {});

  ProgressStore(ProgressStore&& other) noexcept;
  ProgressStore& operator=(ProgressStore&&) = delete;
  ProgressStore(const ProgressStore&) = delete;
  ~ProgressStore();

  // Stores the session in one transaction and returns its id. alongside,
  // when given, runs after the rows are written and before the commit, with
  // the session's id: a feature adds its own rows there, and fault tests
  // stop the process there. Refuses (exit 4) when the write fails; nothing
  // of the session is then kept.
  int64_t recordSession(const SessionRecord& session,
                        const std::function<void(int64_t)>& alongside = {});

  // The id of a session of that kind already recorded for this copy of
  // this key.
  std::optional<int64_t> findSession(const std::string& keyHash, const std::string& copyHash,
                                     bool sending = false);

  // Stores what made a practice text. A text made again keeps the speeds of
  // its earlier record when this run has none (it was not keyed as audio
  // this time), and the earlier options when this run gives none. alongside
  // runs inside the same transaction.
  void recordPractice(const PracticeRecord& practice, const std::function<void()>& alongside = {});
  std::optional<PracticeRecord> findPractice(const std::string& hash);

  // Scored copies, oldest first; with `sending`, the scored recordings of
  // the learner's sending instead (none in a file older than that kind).
  std::vector<SessionLine> sessions(const LessonFilter& lessons, bool sending = false);
  // Per character of the scored copies taken, its latest `last` sessions
  // that sent it, oldest first. Sending sessions never count here.
  std::vector<CharHistory> charHistory(const LessonFilter& lessons, int last);

  // The version of the file's schema (see progressSchema.h): a file opened
  // read-only may be older than this program.
  int schema() const { return schema_; }
  // For features that keep their own tables in the file (storeSql.h).
  sqlite3* database() const { return db_; }
  const std::string& path() const { return path_; }

 private:
  struct BusyWait;
  ProgressStore(sqlite3* db, std::string path, const StoreOptions& options);
  sqlite3* db_;
  std::string path_;
  int schema_ = 0;
  std::unique_ptr<BusyWait> wait_;  // where SQLite's busy handler keeps its state
};

}  // namespace kc
