#include "app/scoreCommands.h"

#include <cerrno>
#include <ostream>

#include "core/refusal.h"
#include "score/scoreRun.h"
#include "session/trainerStore.h"

namespace kc {

namespace {

// The lesson option as the learner gave it; the default "0" (every
// lesson) means none was named.
bool lessonGiven(const Settings& s) { return !s.lesson.empty() && s.lesson != "0"; }

struct ProgressPlace {
  std::string path;
  bool isDefault = false;  // its folder is made on first use
};

// -progressFile, else the default place from the environment. Refuses
// (exit 4) when there is none.
ProgressPlace progressPlace(const Run& run) {
  if (!run.settings.progressFile.empty()) return {run.settings.progressFile, false};
  const auto& env = run.env;
  return {defaultProgressPath(env.xdgDataHome ? env.xdgDataHome->c_str() : nullptr,
                              env.home ? env.home->c_str() : nullptr),
          true};
}

// The speeds and seed of the practice run, for its record: the seed always
// (it repeats the run), the speeds when the run keyed the text as audio.
void addSpeedsAndSeed(const Run& run, PracticeRecord& practice) {
  const Settings& s = run.settings;
  practice.seed = run.runSeed;
  if (s.audio.empty()) return;
  practice.wpm = s.wpm;
  practice.farnsworth = s.farnsworth > 0 ? s.farnsworth : s.wpm;
}

}  // namespace

int runScore(Run& run) {
  const Settings& s = run.settings;
  ScoreJob job;
  job.copyPath = s.score;
  job.keyPath = s.key;
  if (lessonGiven(s)) job.lesson = LessonSelection{s.lesson, s.lessonMin, s.lessonMax};
  job.lessonOrder = run.lists.lessonOrder;
  job.style.colour = run.env.colour;
  job.now = run.env.now;
  if (!s.noLog) {
    const ProgressPlace place = progressPlace(run);
    job.progressPath = place.path;
    job.createFolder = place.isDefault;
  }
  const ScoredCopy scored = scoreFiles(job);
  // The report gets a write of its own, so that errno is about it.
  run.console.out.clear();
  errno = 0;
  run.console.out << scored.report << "\n";
  if (job.progressPath.empty()) {
    run.console.out << "Not recorded (noLog).\n";
  } else {
    run.console.out << recordScore(job, scored);
  }
  return flushStandardOutput(run.console);
}

int runProgress(Run& run) {
  const Settings& s = run.settings;
  run.console.out.clear();
  errno = 0;
  std::optional<LessonSelection> lesson;
  if (lessonGiven(s)) lesson = LessonSelection{s.lesson, s.lessonMin, s.lessonMax};
  const std::string path = progressPlace(run).path;
  run.console.out << progressReport(path, lesson);
  // The live trainer's lines: current lesson, minutes per day, trend, slowest characters.
  if (std::optional<ProgressStore> store = ProgressStore::openForReading(path))
    run.console.out << trainerProgress(*store);
  return flushStandardOutput(run.console);
}

void applyFavorWeak(Run& run) {
  Settings& s = run.settings;
  if (s.cgChars.empty()) return;
  const std::vector<std::pair<char32_t, int>> repeats =
      weakRepeats(progressPlace(run).path, s.cgChars);
  if (repeats.empty()) {
    run.console.err << "favorWeak: no scored copies of these characters yet, so each gets the "
                       "same room.\n";
    run.console.err.flush();
    return;
  }
  std::u32string chars;
  for (const auto& [c, n] : repeats) chars.append(static_cast<size_t>(n), c);
  s.cgChars = chars;
}

void recordPracticeRun(const Run& run, std::string_view text) {
  const Settings& s = run.settings;
  if (s.noLog) return;
  PracticeRecord practice;
  practice.at = run.env.now;
  if (lessonGiven(s)) {
    practice.lesson = s.lesson;
    practice.lessonMin = s.lessonMin;
    practice.lessonMax = s.lessonMax;
  }
  addSpeedsAndSeed(run, practice);
  try {
    const ProgressPlace place = progressPlace(run);
    recordPracticeText(place.path, place.isDefault, text, practice, s.send.empty());
  } catch (const Refusal&) {
    // The practice text is what the learner asked for; a progress file
    // that cannot take its record does not spoil it.
  }
}

}  // namespace kc
