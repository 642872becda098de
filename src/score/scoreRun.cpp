/*
 * Scores a key and copy and keeps the results. scoreFiles reads both files, hashes their symbols,
 * looks for the practice record of the key in the lookup progress files, settles the lesson and
 * speeds, scores, and builds the report. recordScore must be given that ScoredCopy: it writes the
 * session into the progress file unless it finds the files swapped or the pair already recorded.
 * progressReport and weakRepeats only read a store, and a missing one yields an empty result.
 * recordPracticeText stores the hash of a generated practice text.
 */
#include "score/scoreRun.h"

#include "core/refusal.h"
#include "score/progressView.h"
#include "score/scoreInput.h"
#include "score/symbols.h"

namespace kc {

namespace {

// "Key lesson12.txt: lesson 12, 20 wpm (Farnsworth 15), seed 42, written
// 2026-12-16 15:00:01." from what is known.
std::string keyLine(const ScoreJob& job, const ScoredCopy& scored) {
  std::string line = "Key " + job.keyPath;
  std::string facts;
  // The first fact is joined with ": " and the rest with ", ". With no facts, the line is just
  // "Key k.txt." and a blank line.
  auto add = [&](const std::string& fact) { facts += (facts.empty() ? ": " : ", ") + fact; };
  const LessonContext& lesson = scored.lesson;
  if (!lesson.lesson.empty()) add("lesson " + lesson.lesson);
  if (lesson.wpm) {
    std::string speed = std::to_string(*lesson.wpm) + " wpm";
    if (lesson.farnsworth) speed += " (Farnsworth " + std::to_string(*lesson.farnsworth) + ")";
    add(speed);
  }
  if (scored.practice) {
    if (scored.practice->seed) add("seed " + std::to_string(*scored.practice->seed));
    if (!scored.practice->at.empty()) add("written " + scored.practice->at);
  }
  std::string out = line + facts + ".\n\n";
  // The swap warning goes before the key line, so it is read first.
  if (scored.swapped) {
    out = "Note: the copy " + job.copyPath +
          " is a practice text this program wrote, and the key " + job.keyPath +
          " is not: were -score and -key given the other way round? -score takes " +
          "your copy, -key the practice text.\n\n" + out;
  }
  return out;
}

// The practice records of the key and of the copy, from the first progress
// file that knows the key. A file that cannot be read is passed over: the
// same fault stops recordScore with its message, after the report.
void lookUp(const ScoreJob& job, ScoredCopy& scored) {
  // A null store, meaning no file there, is skipped. A match on the copy's hash marks the run as
  // swapped, but the search goes on: a later file that knows the key clears that mark.
  for (const std::string& path : job.lookupPaths) {
    try {
      auto store = ProgressStore::openForReading(path);
      if (!store) continue;
      if (!scored.practice) scored.practice = store->findPractice(scored.keyHash);
      if (!scored.practice && store->findPractice(scored.copyHash)) scored.swapped = true;
      if (scored.practice) {
        scored.swapped = false;
        return;
      }
    } catch (const Refusal&) {
    }
  }
}

// The lesson and speeds given with the score win over those recorded.
LessonContext sessionContext(const ScoreJob& job, const std::optional<PracticeRecord>& practice) {
  LessonContext context;
  // A lesson given with the score wins. A recorded lesson is used only when both its bounds were
  // kept.
  if (job.lesson) {
    context = lessonContext(job.lesson->text, job.lesson->min, job.lesson->max, job.lessonOrder);
  } else if (practice && !practice->lesson.empty() && practice->lessonMin && practice->lessonMax) {
    context = lessonContext(practice->lesson, *practice->lessonMin, *practice->lessonMax,
                            job.lessonOrder);
  }
  if (practice) {
    context.options = practice->options;
    context.wpm = practice->wpm;
    context.farnsworth = practice->farnsworth;
  }
  // A speed given now replaces the recorded speeds together. With -wpm=18 and no Farnsworth, both
  // become 18, even if the record had a Farnsworth speed.
  if (job.wpm) context.wpm = job.wpm, context.farnsworth = job.farnsworth.value_or(*job.wpm);
  return context;
}

}  // namespace

ScoredCopy scoreFiles(const ScoreJob& job) {
  // Each read throws Refusal on an unreadable, oversized or empty file. The key is read first, so
  // its fault is reported first.
  const std::u32string key = readScoreText(job.keyPath, "key");
  const std::u32string copy = readScoreText(job.copyPath, "copy");
  ScoredCopy scored;
  scored.keyHash = symbolHash(key);
  scored.copyHash = symbolHash(copy);
  // Needs both hashes set, and must run before sessionContext, which reads the practice it finds.
  lookUp(job, scored);
  scored.lesson = sessionContext(job, scored.practice);
  scored.score = scoreCopy(key, copy);
  scored.report = keyLine(job, scored) + formatReport(scored.score, scored.lesson, job.style);
  return scored;
}

std::string recordScore(const ScoreJob& job, const ScoredCopy& scored) {
  // Nothing is written, so a wrongly ordered pair never enters the history.
  if (scored.swapped) return "Not recorded: give the two files the other way round.\n";
  SessionRecord r;
  r.at = job.now;
  r.lesson = scored.lesson.lesson;
  r.wpm = scored.lesson.wpm;
  r.farnsworth = scored.lesson.farnsworth;
  if (scored.practice) r.seed = scored.practice->seed;
  r.keyHash = scored.keyHash;
  r.copyHash = scored.copyHash;
  r.sent = scored.score.sent;
  r.right = scored.score.right;
  r.extra = scored.score.extra;
  r.chars = scored.score.chars;
  r.confusions = scored.score.confusions;
  if (job.sending) {
    // The key's speed is the one it was meant to be sent at; the history
    // keeps the speed the learner managed.
    r.sending = true;
    r.wpm = job.sendingWpm;
    r.farnsworth = std::nullopt;
  }
  // createFolder is true only for the default place taken from the environment.
  ProgressStore store = ProgressStore::openForWriting(job.progressPath, job.createFolder);
  const std::string kind = r.sending ? "sending session " : "session ";
  // A session is known by key hash, copy hash and sending flag. Scoring the same copy again
  // returns the earlier id, while a sending of the same pair is kept separately.
  if (const auto earlier = store.findSession(r.keyHash, r.copyHash, r.sending)) {
    return "Already recorded as " + kind + std::to_string(*earlier) + " in " + job.progressPath +
           "; the same " + (r.sending ? "sending" : "copy") +
           " of the same key is recorded once.\n";
  }
  const int64_t id = store.recordSession(r);
  return "Recorded as " + kind + std::to_string(id) + " in " + job.progressPath + ".\n";
}

LessonFilter lessonFilter(const std::optional<LessonSelection>& lesson) {
  if (!lesson) return {};
  const bool range = lesson->text.find(':') != std::string::npos;
  // For a range, both ends are taken 1-based; a single lesson gives max + 1 twice. With max 4 and
  // no colon, this gives {5, 5}; for "3:6" with min 2 and max 5, it gives {3, 6}.
  return {(range ? lesson->min : lesson->max) + 1, lesson->max + 1};
}

std::string progressReport(const std::string& path, const std::optional<LessonSelection>& lesson) {
  const std::string name = lesson ? lesson->text : "";
  auto store = ProgressStore::openForReading(path);
  // With no progress file yet, the view is empty but still names the lesson.
  if (!store) return formatProgress({}, {}, name);
  const LessonFilter filter = lessonFilter(lesson);
  return formatProgress(store->sessions(filter), store->charHistory(filter, kWeakWindow), name) +
         formatSending(store->sessions(filter, true));
}

std::vector<std::pair<char32_t, int>> weakRepeats(const std::string& path,
                                                  std::u32string_view lessonChars) {
  auto store = ProgressStore::openForReading(path);
  if (!store) return {};
  // An empty filter reads the histories of every lesson. An empty result makes applyFavorWeak
  // leave the characters evenly weighted.
  return favorWeakRepeats(lessonChars, store->charHistory({}, kWeakWindow));
}

void recordPracticeText(
    const std::string& path, bool createFolder, std::string_view text, PracticeRecord practice,
    bool prosignCodes, const StoreOptions& options,
    const std::function<void(ProgressStore&, const std::string& hash)>& alongside) {
  const std::u32string symbols = toSymbols(text, "practice text", prosignCodes);
  // Text with no symbols records nothing and never opens the store.
  if (symbols.empty()) return;
  // Hashed with symbolHash, as scoreFiles hashes a key, so that lookUp can find this record when
  // the text is scored.
  practice.hash = symbolHash(symbols);
  ProgressStore store = ProgressStore::openForWriting(path, createFolder, options);
  // Runs alongside inside recordPractice with the open store and the hash; an empty function is
  // skipped.
  store.recordPractice(practice, [&] {
    if (alongside) alongside(store, practice.hash);
  });
}

}  // namespace kc
