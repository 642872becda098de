#include "score/scoreRun.h"

#include "core/refusal.h"
#include "score/progressView.h"
#include "score/scoreInput.h"
#include "score/symbols.h"

namespace kc {

namespace {

// "Key lesson12.txt: lesson 12, 20 wpm (Farnsworth 15), seed 42, written
// 2026-12-16 15:00:01." from what is known.
std::string keyLine(const ScoreJob& job, const std::optional<PracticeRecord>& practice,
                    const LessonContext& lesson) {
  std::string line = "Key " + job.keyPath;
  std::string facts;
  auto add = [&](const std::string& fact) { facts += (facts.empty() ? ": " : ", ") + fact; };
  if (!lesson.lesson.empty()) add("lesson " + lesson.lesson);
  if (practice) {
    if (practice->wpm) {
      std::string speed = std::to_string(*practice->wpm) + " wpm";
      if (practice->farnsworth)
        speed += " (Farnsworth " + std::to_string(*practice->farnsworth) + ")";
      add(speed);
    }
    if (practice->seed) add("seed " + std::to_string(*practice->seed));
    add("written " + practice->at);
  }
  return line + facts + ".\n\n";
}

}  // namespace

ScoredCopy scoreFiles(const ScoreJob& job) {
  const std::u32string key = readScoreText(job.keyPath, "key");
  const std::u32string copy = readScoreText(job.copyPath, "copy");
  ScoredCopy scored;
  scored.keyHash = symbolHash(key);
  if (!job.progressPath.empty()) {
    try {
      if (auto store = ProgressStore::openForReading(job.progressPath)) {
        scored.practice = store->findPractice(scored.keyHash);
      }
    } catch (const Refusal&) {
      // The same fault stops recordScore with its message, after the report.
    }
  }
  if (job.lesson) {
    scored.lesson =
        lessonContext(job.lesson->text, job.lesson->min, job.lesson->max, job.lessonOrder);
  } else if (scored.practice && !scored.practice->lesson.empty() && scored.practice->lessonMin &&
             scored.practice->lessonMax) {
    scored.lesson = lessonContext(scored.practice->lesson, *scored.practice->lessonMin,
                                  *scored.practice->lessonMax, job.lessonOrder);
  }
  scored.score = scoreCopy(key, copy);
  scored.report = keyLine(job, scored.practice, scored.lesson) +
                  formatReport(scored.score, scored.lesson, job.style);
  return scored;
}

std::string recordScore(const ScoreJob& job, const ScoredCopy& scored) {
  SessionRecord r;
  r.at = job.now;
  r.lesson = scored.lesson.lesson;
  if (scored.practice) {
    r.wpm = scored.practice->wpm;
    r.farnsworth = scored.practice->farnsworth;
    r.seed = scored.practice->seed;
  }
  r.keyHash = scored.keyHash;
  r.sent = scored.score.sent;
  r.right = scored.score.right;
  r.extra = scored.score.extra;
  r.chars = scored.score.chars;
  r.confusions = scored.score.confusions;
  ProgressStore store = ProgressStore::openForWriting(job.progressPath, job.createFolder);
  const int64_t id = store.recordSession(r);
  return "Recorded as session " + std::to_string(id) + " in " + job.progressPath + ".\n";
}

LessonFilter lessonFilter(const std::optional<LessonSelection>& lesson) {
  if (!lesson) return {};
  const bool range = lesson->text.find(':') != std::string::npos;
  return {(range ? lesson->min : lesson->max) + 1, lesson->max + 1};
}

std::string progressReport(const std::string& path, const std::optional<LessonSelection>& lesson) {
  const std::string name = lesson ? lesson->text : "";
  auto store = ProgressStore::openForReading(path);
  if (!store) return formatProgress({}, {}, name);
  const LessonFilter filter = lessonFilter(lesson);
  return formatProgress(store->sessions(filter), store->charHistory(filter, kWeakWindow), name);
}

std::vector<std::pair<char32_t, int>> weakRepeats(const std::string& path,
                                                  std::u32string_view lessonChars) {
  auto store = ProgressStore::openForReading(path);
  if (!store) return {};
  return favorWeakRepeats(lessonChars, store->charHistory({}, kWeakWindow));
}

void recordPracticeText(
    const std::string& path, bool createFolder, std::string_view text, PracticeRecord practice,
    bool prosignCodes,
    const std::function<void(ProgressStore&, const std::string& hash)>& alongside) {
  const std::u32string symbols = toSymbols(text, "practice text", prosignCodes);
  if (symbols.empty()) return;
  practice.hash = symbolHash(symbols);
  ProgressStore store = ProgressStore::openForWriting(path, createFolder);
  store.recordPractice(practice, [&] {
    if (alongside) alongside(store, practice.hash);
  });
}

}  // namespace kc
