// The score, progress and favorWeak features as whole operations over
// files, for the driver to call: what to read, what to print, what to keep.
// A failure is a Refusal: exit 3 for a key or copy that cannot be
// scored, exit 4 for a progress file that cannot be used; nothing here
// prints or ends the run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "score/progressStore.h"
#include "score/scoreReport.h"
#include "score/weighting.h"

namespace kc {

// A lesson value and its selection in the lesson order (0-based, inclusive).
struct LessonSelection {
  std::string text;
  int64_t min = 0, max = 0;
};

struct ScoreJob {
  std::string copyPath, keyPath;
  std::optional<LessonSelection> lesson;   // given with the score; else from the history
  std::optional<int64_t> wpm, farnsworth;  // given with the score (a key keyed elsewhere)
  std::u32string lessonOrder;
  std::string progressPath;   // empty: nothing is recorded (-noLog)
  bool createFolder = false;  // make the progress file's folder (the default place)
  // Progress files the key is looked up in, read-only, in order: a key made
  // by a run that recorded elsewhere (or a score with -noLog) is still known.
  std::vector<std::string> lookupPaths;
  ReportStyle style;
  std::string now;  // local date and time of the session
  // The copy is a recording of the learner's sending, decoded: it is kept
  // as a sending session, at the speed the learner keyed (when measured).
  bool sending = false;
  std::optional<int64_t> sendingWpm;
};

struct ScoredCopy {
  Score score;
  LessonContext lesson;
  std::optional<PracticeRecord> practice;  // what made the key, when known
  std::string keyHash, copyHash;
  // The copy is a practice text the program wrote and the key is not: the
  // two files were most likely given the other way round.
  bool swapped = false;
  std::string report;  // what the learner reads
};

// Reads and scores the copy against the key, and looks the key up among the
// recorded practice runs. Refuses (exit 3) when the key or copy cannot be
// scored; a progress file that cannot be read is left to recordScore.
ScoredCopy scoreFiles(const ScoreJob& job);

// Stores the scored copy as a session and returns the line that says so. A
// copy of the same key scored before, or one whose files seem swapped, is
// not stored again; the line says why. Refuses (exit 4) when the progress
// file cannot take it.
std::string recordScore(const ScoreJob& job, const ScoredCopy& scored);

// The sessions a lesson value names: those of a lesson inside a range
// ("3:6": lessons 3 to 6), else of the lesson itself; every one when none.
LessonFilter lessonFilter(const std::optional<LessonSelection>& lesson);

// The history view of the progress file, narrowed to the lesson when given.
std::string progressReport(const std::string& path, const std::optional<LessonSelection>& lesson);

// favorWeak repeat counts for the lesson's characters from the progress
// file; empty when there is no history for them.
std::vector<std::pair<char32_t, int>> weakRepeats(const std::string& path,
                                                  std::u32string_view lessonChars);

// Records what made a practice text (its hash is taken here), so that a
// later score of it knows the lesson, speeds and seed. prosignCodes: the
// text holds prosigns as their code characters, as generators make it
// (sending practice writes them out and keeps punctuation as it is).
// alongside writes a feature's own rows for the text's hash in the same
// transaction.
void recordPracticeText(
    const std::string& path, bool createFolder, std::string_view text, PracticeRecord practice,
    bool prosignCodes = true, const StoreOptions& options = {},
    const std::function<void(ProgressStore&, const std::string& hash)>& alongside = {});

}  // namespace kc
