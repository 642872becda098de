#include "score/scoreModes.h"

#include <cerrno>
#include <ostream>

#include "score/scoreError.h"
#include "score/scoreRun.h"

namespace kc {

namespace {

// The lesson option as the learner gave it; the default "0" (every
// lesson) means none was named.
bool lessonGiven(const Settings& s) { return !s.lesson.empty() && s.lesson != "0"; }

struct ProgressPlace {
  std::string path;
  bool isDefault = false;  // its folder is made on first use
};

// -progressFile, else the default place from the environment. Throws
// ScoreError when there is none.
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
    try {
      const ProgressPlace place = progressPlace(run);
      job.progressPath = place.path;
      job.createFolder = place.isDefault;
    } catch (const ScoreError& e) {
      fail(run, kExitProgressFile, e.what());
    }
  }
  ScoredCopy scored;
  try {
    scored = scoreFiles(job);
  } catch (const ScoreError& e) {
    fail(run, kExitScoreInput, e.what());
  }
  // The report gets a write of its own, so that errno is about it.
  run.console.out.clear();
  errno = 0;
  run.console.out << scored.report << "\n";
  if (job.progressPath.empty()) {
    run.console.out << "Not recorded (noLog).\n";
  } else {
    try {
      run.console.out << recordScore(job, scored);
    } catch (const ScoreError& e) {
      fail(run, kExitProgressFile, e.what());
    }
  }
  return flushStandardOutput(run.console);
}

int runProgress(Run& run) {
  const Settings& s = run.settings;
  run.console.out.clear();
  errno = 0;
  try {
    run.console.out << progressReport(progressPlace(run).path, lessonGiven(s) ? s.lesson : "");
  } catch (const ScoreError& e) {
    fail(run, kExitProgressFile, e.what());
  }
  return flushStandardOutput(run.console);
}

void applyFavorWeak(Run& run) {
  Settings& s = run.settings;
  if (s.cgChars.empty()) return;
  std::vector<std::pair<char32_t, int>> repeats;
  try {
    repeats = weakRepeats(progressPlace(run).path, s.cgChars);
  } catch (const ScoreError& e) {
    fail(run, kExitProgressFile, e.what());
  }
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
  } catch (const ScoreError&) {
    // The practice text is what the learner asked for; a progress file
    // that cannot take its record does not spoil it.
  }
}

}  // namespace kc
