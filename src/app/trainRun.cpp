#include "app/trainRun.h"

#include <unistd.h>

#include <charconv>
#include <sstream>

#include "app/conditionsRecord.h"
#include "app/driver.h"
#include "app/modeTable.h"
#include "app/setUp.h"
#include "audio/device.h"
#include "core/refusal.h"
#include "output/output.h"
#include "output/practiceLength.h"
#include "score/score.h"
#include "score/scoreReport.h"
#include "score/storeSql.h"
#include "score/symbols.h"
#include "session/itemClock.h"
#include "session/progression.h"
#include "session/session.h"
#include "session/trainerStore.h"
#include "term/terminal.h"
#include "util/utf8.h"

namespace kc {

namespace {

bool lessonGiven(const Settings& s) { return !s.lesson.empty() && s.lesson != "0"; }

std::optional<ProgressStore> openStore(const Run& run) {
  if (run.settings.noLog) return std::nullopt;
  if (!run.settings.progressFile.empty())
    return ProgressStore::openForWriting(run.settings.progressFile, false);
  const Environment& env = run.env;
  return ProgressStore::openForWriting(
      defaultProgressPath(env.xdgDataHome ? env.xdgDataHome->c_str() : nullptr,
                          env.home ? env.home->c_str() : nullptr),
      true);
}

// The options the session adds to the learner's: code groups when no
// other practice is asked for, the stored lesson and speeds when none are
// given, a copy session's five minutes, and the lean on weak characters
// after a session that fell short.
std::vector<std::string> sessionOptions(const Run& run, const TrainerState& state) {
  const Settings& s = run.settings;
  std::vector<std::string> extra;
  if (!practiceMode(s).chosen(s)) extra.push_back("-codeGroups");
  if (!lessonGiven(s)) extra.push_back("-lesson=" + std::to_string(state.lesson));
  // Speeds left at their defaults take the ones earned at the last lesson.
  if (s.wpm == 20 && s.farnsworth == 0 && state.wpm) {
    extra.push_back("-wpm=" + std::to_string(*state.wpm));
    if (state.farnsworth) extra.push_back("-farnsworth=" + std::to_string(*state.farnsworth));
  }
  if (s.train == "copy" && s.minutes == 0 && s.num == 100) extra.push_back("-minutes=5");
  if (state.leanOnWeak && !s.favorWeak && run.lists.cgList.size() > 0)
    extra.push_back("-favorWeak");
  return extra;
}

// Set-up again with the session's options, quietly: its banner and notices
// were shown by the first pass. A refusal keeps its message.
void setUpAgain(Run& session, const Run& run, const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {run.programPath};
  argv.insert(argv.end(), run.args.begin(), run.args.end());
  argv.insert(argv.end(), extra.begin(), extra.end());
  setUp(session, argv);
}

struct Outcome {
  std::string report;
  Score score;
  LessonContext lesson;
};

Outcome scoreSession(const Run& run, const SessionResult& result) {
  Outcome o;
  const Settings& s = run.settings;
  const std::u32string key = toSymbols(joinItems(result.keyItems), "key");
  const std::u32string copy = toSymbols(result.copy, "copy");
  o.score = scoreCopy(key, copy);
  if (lessonGiven(s))
    o.lesson = lessonContext(s.lesson, s.lessonMin, s.lessonMax, run.lists.lessonOrder);
  return o;
}

// The lesson of the session as one number; none for a range.
std::optional<int64_t> singleLesson(const Settings& s) {
  int64_t lesson = 0;
  const auto [end, ec] =
      std::from_chars(s.lesson.data(), s.lesson.data() + s.lesson.size(), lesson);
  if (ec != std::errc() || end != s.lesson.data() + s.lesson.size()) return std::nullopt;
  return lesson;
}

SessionSetup sessionSetup(const Run& run, const Run& first, const std::string& text,
                          std::optional<ProgressStore>& store) {
  const Settings& s = run.settings;
  SessionSetup setup;
  setup.style = s.train == "echo" ? TrainStyle::kEcho : TrainStyle::kCopy;
  setup.items = splitItems(shownText(s, text));
  setup.wpm = s.wpm;
  setup.farnsworth = s.farnsworth > 0 ? s.farnsworth : s.wpm;
  setup.tone = static_cast<double>(s.tone);
  setup.colour = first.env.colour;
  setup.conditions = runConditions(s);
  setup.seed = run.runSeed;
  // A single lesson has a new character, played first until its first session is recorded.
  if (store && singleLesson(s) && static_cast<size_t>(s.lessonMax) < run.lists.lessonOrder.size() &&
      !lessonPractised(*store, s.lesson))
    setup.introduce = symbolText(run.lists.lessonOrder[static_cast<size_t>(s.lessonMax)]);
  return setup;
}

void recordSession(std::ostream& out, const Run& run, const SessionResult& result, const Outcome& o,
                   ProgressStore& store, bool passed, const TrainerState& next) {
  SessionRecord record;
  record.at = run.env.now;
  record.lesson = run.settings.lesson;
  record.wpm = result.wpm;
  record.farnsworth = result.farnsworth;
  record.seed = run.runSeed;
  record.keyHash = symbolHash(toSymbols(joinItems(result.keyItems), "key"));
  record.sent = o.score.sent;
  record.right = o.score.right;
  record.extra = o.score.extra;
  record.chars = o.score.chars;
  record.confusions = o.score.confusions;
  const LiveRecord live{.at = run.env.now,
                        .style = run.settings.train,
                        .lesson = run.settings.lesson,
                        .wpm = result.wpm,
                        .farnsworth = result.farnsworth,
                        .seconds = result.duration.count() / 1000,
                        .passed = passed,
                        .reactionsMs = result.reactionsMs};
  const int64_t id = recordLiveSession(store, record, live, next);
  // -progress then sets the session's accuracy against its conditions.
  recordConditions(store, record.keyHash, runConditions(run.settings));
  out << "Recorded as session " << id << " in " << store.path() << ".\n";
}

// The report of -score, where the learner goes next, and the record.
void finishSession(std::ostream& out, const Run& run, const SessionResult& result,
                   std::optional<ProgressStore>& store, const TrainerState& state) {
  if (result.keyItems.empty()) {
    out << "Nothing was answered, so nothing is recorded.\n";
    return;
  }
  Outcome o = scoreSession(run, result);
  const SessionVerdict verdict =
      judgeSession(result, o.score, singleLesson(run.settings).value_or(0),
                   o.lesson.nextLesson.empty(), o.lesson.newChar);
  ReportStyle style;
  style.colour = run.env.colour;
  style.verdict = !verdict.passed || enoughDone(verdict.done);
  o.report = formatReport(o.score, o.lesson, style);
  out << o.report << "\n";
  const auto [next, advice] = nextPlace(state, verdict);
  out << advice;
  if (store) {
    // A pass counts only from a session done far enough to move a learner on.
    recordSession(out, run, result, o, *store, verdict.passed && enoughDone(verdict.done), next);
  } else {
    out << "Not recorded (noLog).\n";
  }
}

}  // namespace

int runTraining(Run& first) {
  if (::isatty(STDIN_FILENO) == 0) throw Refusal{kExitFailure, kNeedsTerminal};
  if (first.settings.train != "echo" && first.settings.train != "copy")
    throw Refusal{kExitFailure,
                  "\nError: -train takes echo or copy, not <" + first.settings.train + ">.\n"};
  DeviceSink sink(DeviceOptions{.name = first.settings.device});
  std::optional<ProgressStore> store = openStore(first);
  // A file another run holds is found out now, not after the session: the
  // write lock is taken once and let go (waiting as a record would).
  if (store) Transaction(store->database(), store->path());
  const TrainerState state = store ? readTrainerState(*store) : TrainerState{};

  std::ostringstream quietOut, quietErr;
  Run run(Console{quietOut, quietErr, first.console.in, false, nullptr}, first.runSeed);
  run.env = first.env;
  try {
    setUpAgain(run, first, sessionOptions(first, state));
  } catch (...) {
    first.console.msg() << quietOut.str();
    throw;
  }
  const Settings& s = run.settings;
  first.console.err << "seed " << run.runSeed << "\n";
  first.console.err.flush();
  std::string text = practiceMode(s).generate(run.settings, run.lists, run.random, run.console);
  if (s.minutes > 0) text = cutToMinutes(text, s, run.console.err);
  const SessionSetup setup = sessionSetup(run, first, text, store);

  SignalWatch signals;
  SessionResult result;
  {
    Terminal terminal(STDIN_FILENO, signals);
    SteadyClock clock;
    Session session(setup, sink, clock, first.console.out);
    result = runSession(session, terminal, [&] { return signals.ending(); });
  }
  finishSession(first.console.out, run, result, store, state);
  first.console.out.flush();
  if (const int signal = signals.ending(); signal != 0) dieOfSignal(signal);
  return kExitOk;
}

}  // namespace kc
