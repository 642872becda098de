// The learner's history in a SQLite file: every scored copy with its
// per-character counts and slips, and every practice text the program wrote
// (by a hash of its symbols) with the lesson, speeds and seed that made it.
// Each write is one transaction, so a crash, a full disk or two runs at once
// never lose or corrupt earlier sessions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/score.h"

struct sqlite3;

namespace kc {

// The schema this program writes; a file with a higher user_version was
// written by a newer program and is refused rather than misread.
inline constexpr int kProgressSchema = 1;

// Where the progress file lives: $XDG_DATA_HOME/keyclacker/progress.db, or
// ~/.local/share/keyclacker/progress.db when XDG_DATA_HOME is unset, empty
// or relative. Either argument may be null. Refuses (exit 4) when neither
// gives a folder.
std::string defaultProgressPath(const char* xdgDataHome, const char* home);

// A practice text the program wrote, keyed by symbolHash of its symbols.
struct PracticeRecord {
  std::string hash;
  std::string at;                               // local date and time, "YYYY-MM-DD HH:MM:SS"
  std::string lesson;                           // the lesson value, empty when not given
  std::optional<int64_t> lessonMin, lessonMax;  // its selection, 0-based
  std::optional<int64_t> wpm, farnsworth;
  std::optional<uint64_t> seed;
  bool operator==(const PracticeRecord&) const = default;
};

// One scored copy as stored.
struct SessionRecord {
  std::string at;
  std::string lesson;
  std::optional<int64_t> wpm, farnsworth;
  std::optional<uint64_t> seed;
  std::string keyHash;
  int sent = 0, right = 0, extra = 0;
  std::vector<CharTally> chars;
  std::vector<Confusion> confusions;
};

// One line of the history.
struct SessionLine {
  int64_t id = 0;
  std::string at, lesson;
  std::optional<int64_t> wpm;
  int sent = 0, right = 0;
};

// One character over its most recent sessions, oldest first.
struct CharHistory {
  char32_t symbol = 0;
  std::vector<std::pair<int, int>> sessions;  // (right, sent) per session
  int right = 0, sent = 0;                    // over those sessions
};

struct StoreOptions {
  int busyTimeoutMs = 5000;  // how long to wait for another run's write
};

class ProgressStore {
 public:
  // Opens the file to record in; creates it (and, for the default place,
  // its folder when createFolder is set) when missing. Refuses (exit 4)
  // when it is not a progress file, is read-only, locked, or of a newer schema.
  static ProgressStore openForWriting(const std::string& path, bool createFolder,
                                      const StoreOptions& options = {});
  // Opens an existing file read-only; none when the file does not exist.
  // Refuses as above (except read-only, which is fine here).
  static std::optional<ProgressStore> openForReading(const std::string& path,
                                                     const StoreOptions& options = {});

  ProgressStore(ProgressStore&& other) noexcept;
  ProgressStore& operator=(ProgressStore&&) = delete;
  ProgressStore(const ProgressStore&) = delete;
  ~ProgressStore();

  // Stores the session in one transaction and returns its id. insideWrite,
  // when given, runs after the rows are written and before the commit (fault
  // tests stop the process there). Refuses (exit 4) when the write fails;
  // nothing of the session is then kept.
  int64_t recordSession(const SessionRecord& session, void (*insideWrite)() = nullptr);

  // Stores or replaces what made a practice text.
  void recordPractice(const PracticeRecord& practice);
  std::optional<PracticeRecord> findPractice(const std::string& hash);

  // Sessions, oldest first; lesson empty for all.
  std::vector<SessionLine> sessions(const std::string& lesson);
  // Per character of the sessions shown (lesson empty for all), its last
  // `last` sessions that sent it.
  std::vector<CharHistory> charHistory(const std::string& lesson, int last);

  const std::string& path() const { return path_; }

 private:
  ProgressStore(sqlite3* db, std::string path);
  void prepareSchema(bool writing);
  sqlite3* db_;
  std::string path_;
};

// The history view: one line per session and per character its accuracy
// over the last sessions with a sparkline. lesson narrows it (empty: all).
std::string formatProgress(const std::vector<SessionLine>& sessions,
                           const std::vector<CharHistory>& chars, const std::string& lesson);

// Per-character repeat counts for a lesson's characters, from their history:
// the share of misses over the last sessions, e = (sent - right + 1) /
// (sent + 2), so a character never seen counts as half wrong; the weakest
// gets kWeakMaxRepeat copies in the draw pool and the others in proportion,
// never fewer than one (the floor: no character is ever left out). Empty
// when none of the characters has any history.
inline constexpr int kWeakMaxRepeat = 4;
inline constexpr int kWeakWindow = 10;  // sessions looked at per character
std::vector<std::pair<char32_t, int>> favorWeakRepeats(std::u32string_view lessonChars,
                                                       const std::vector<CharHistory>& history);

}  // namespace kc
