#include "app/scoreCommands.h"

#include <cerrno>
#include <cmath>
#include <ostream>

#include "app/conditionsRecord.h"
#include "app/decodeCommand.h"
#include "app/modeTable.h"
#include "audio/conditionsOptions.h"
#include "core/refusal.h"
#include "score/scoreRun.h"
#include "session/trainerStore.h"

namespace kc {

namespace {

// The lesson option as the learner gave it; the default "0" (every
// lesson) means none was named.
bool lessonGiven(const Settings& s) { return !noLessonNamed(s); }

std::optional<LessonSelection> lessonSelection(const Settings& s) {
  if (!lessonGiven(s)) return std::nullopt;
  return LessonSelection{s.lesson, s.lessonMin, s.lessonMax};
}

// True when the command line names the option ("-wpm=25", "-wpm"): a
// speed given with -score is the learner's word for a key keyed elsewhere,
// while the default speed says nothing about it.
bool onCommandLine(const Run& run, std::string_view name) {
  for (const std::string& arg : run.args) {
    std::string_view a = arg;
    while (!a.empty() && a.front() == '-') a.remove_prefix(1);
    if (a.substr(0, name.size()) == name && (a.size() == name.size() || a[name.size()] == '='))
      return true;
  }
  return false;
}

struct ProgressPlace {
  std::string path;
  bool isDefault = false;  // its folder is made on first use
};

ProgressPlace defaultPlace(const Run& run) {
  const auto& env = run.env;
  return {defaultProgressPath(env.xdgDataHome ? env.xdgDataHome->c_str() : nullptr,
                              env.home ? env.home->c_str() : nullptr),
          true};
}

// -progressFile, else the default place from the environment. Refuses
// (exit 4) when there is none.
ProgressPlace progressPlace(const Run& run) {
  if (!run.settings.progressFile.empty()) return {run.settings.progressFile, false};
  return defaultPlace(run);
}

// Where a key may have been recorded: the progress file of this run (even
// with -noLog, which records nothing but forgets nothing), then the default
// place, where practice runs without -progressFile leave their records.
std::vector<std::string> lookupPaths(const Run& run) {
  std::vector<std::string> paths;
  if (!run.settings.progressFile.empty()) paths.push_back(run.settings.progressFile);
  try {
    const std::string fallback = defaultPlace(run).path;
    if (paths.empty() || paths[0] != fallback) paths.push_back(fallback);
  } catch (const Refusal&) {
  }
  return paths;
}

// A word as a shell reads it back: quoted when it holds anything else than
// letters, digits and a few safe marks.
std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789-_=.,/+:@%") == std::string::npos;
  if (plain) return word;
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The options that repeat the practice run's mode, material and audio,
// for the command a later score suggests: "-inFile=words.txt -audio=a.wav".
std::string repeatOptions(const Settings& s) {
  const std::string_view mode = practiceMode(s).option;
  const std::pair<std::string_view, const std::string*> withValue[] = {
      {"permute", &s.permute}, {"send", &s.send}, {"textFile", &s.textFile}, {"inFile", &s.inFile}};
  std::string out = "-" + std::string(mode);
  for (const auto& [name, value] : withValue) {
    if (name != mode) continue;
    out = value->empty() ? "" : shellWord(std::string(out).append("=").append(*value));
  }
  if (!s.audio.empty()) out += (out.empty() ? "" : " ") + shellWord("-audio=" + s.audio);
  return out;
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

// The learner is told why a run stands still waiting for another.
StoreOptions storeOptions(Run& run, const std::string& path) {
  StoreOptions options;
  options.onWait = [&run, path] {
    run.console.err << "Waiting for another run to finish with the progress file " << path
                    << " ...\n";
    run.console.err.flush();
  };
  return options;
}

}  // namespace

std::string progressFileOf(const Run& run) {
  try {
    return progressPlace(run).path;
  } catch (const Refusal&) {
    return "";  // no home folder: no default file to keep safe
  }
}

int runScore(Run& run) {
  const Settings& s = run.settings;
  ScoreJob job;
  // A recording of the learner's sending is scored as its decoded text.
  const std::unique_ptr<SentCopy> sent = sentCopy(s.score, s.key);
  job.copyPath = sent ? sent->path() : s.score;
  job.sending = sent != nullptr;
  if (sent && sent->wpm() > 0) job.sendingWpm = std::llround(sent->wpm());
  job.keyPath = s.key;
  job.lesson = lessonSelection(s);
  if (onCommandLine(run, "wpm")) job.wpm = s.wpm;
  if (job.wpm && onCommandLine(run, "farnsworth") && s.farnsworth > 0)
    job.farnsworth = s.farnsworth;
  job.lessonOrder = run.lists.lessonOrder;
  job.style.colour = run.env.colour;
  job.now = run.env.now;
  job.lookupPaths = lookupPaths(run);
  if (!s.noLog) {
    const ProgressPlace place = progressPlace(run);
    job.progressPath = place.path;
    job.createFolder = place.isDefault;
  }
  const ScoredCopy scored = scoreFiles(job);
  // The report gets a write of its own, so that errno is about it, and the
  // session is recorded only once the learner has it.
  run.console.out.clear();
  errno = 0;
  run.console.out << scored.report << "\n";
  if (sent) run.console.out << "Your fist:\n" << sent->fistText() << "\n";
  if (const int code = flushStandardOutput(run.console); code != kExitOk) return code;
  if (!run.console.out) return kExitOk;  // the reader went away: nothing seen, nothing kept
  errno = 0;
  if (job.progressPath.empty()) {
    run.console.out << "Not recorded (noLog).\n";
  } else {
    run.console.out << recordScore(job, scored);
  }
  return flushStandardOutput(run.console);
}

int runProgress(Run& run) {
  run.console.out.clear();
  errno = 0;
  const std::string path = progressPlace(run).path;
  const std::optional<LessonSelection> lesson = lessonSelection(run.settings);
  run.console.out << progressReport(path, lesson) << conditionsReport(path, lessonFilter(lesson));
  // The live trainer's lines: current lesson, minutes per day, trend, slowest characters.
  if (std::optional<ProgressStore> store = ProgressStore::openForReading(path))
    run.console.out << trainerProgress(*store);
  return flushStandardOutput(run.console);
}

std::u32string favorWeakChars(Run& run, const std::u32string& cgChars) {
  if (cgChars.empty()) return cgChars;
  const std::vector<std::pair<char32_t, int>> repeats =
      weakRepeats(progressPlace(run).path, cgChars);
  if (repeats.empty()) {
    run.console.err << "favorWeak: no scored copies of these characters yet, so each gets the "
                       "same room.\n";
    run.console.err.flush();
    return cgChars;
  }
  std::u32string chars;
  for (const auto& [c, n] : repeats) chars.append(static_cast<size_t>(n), c);
  return chars;
}

void recordPracticeRun(Run& run, std::string_view text) {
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
  practice.options = repeatOptions(s);
  ProgressPlace place;
  try {
    place = progressPlace(run);
  } catch (const Refusal&) {
    return;  // no home folder to keep a history in: nothing to record, nothing lost
  }
  try {
    // The conditions shape the audio only: without any there are none to keep.
    const Conditions conditions = s.audio.empty() && !s.play ? Conditions{} : conditionsOf(s);
    recordPracticeText(place.path, place.isDefault, text, practice, s.send.empty(),
                       storeOptions(run, place.path),
                       [&](ProgressStore& store, const std::string& hash) {
                         recordConditions(store, hash, conditions);
                       });
  } catch (const Refusal& refusal) {
    // The practice text is what the learner asked for and has got; the
    // missing record only means a later score will not know its lesson.
    std::string reason = refusal.message;
    if (reason.rfind("\nError: ", 0) == 0) reason.erase(0, 8);
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    run.console.err << "Note: this text was not recorded for a later -score: " << reason << "\n";
    run.console.err.flush();
  }
}

}  // namespace kc
