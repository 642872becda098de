#include "app/driver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <tuple>

#include "app/liveRun.h"
#include "app/modeTable.h"
#include "app/scoreCommands.h"
#include "app/setupChecks.h"
#include "audio/soundFile.h"
#include "audio/timing.h"
#include "core/refusal.h"
#include "lessons/lessonChars.h"
#include "modes/codeGroups.h"
#include "options/optfile.h"
#include "options/optionValues.h"
#include "options/options.h"
#include "output/output.h"
#include "output/tutor.h"
#include "prosigns/prosign.h"
#include "util/quote.h"
#include "util/utf8.h"

namespace kc {

namespace {

void printBanner(Run& run) {
  run.console.err << "\n                           " << kProgramName
                  << "\n                              v " << kVersion
                  << "\n                            by AMBREL\n\n";
  run.console.err.flush();
}

std::pair<int64_t, int64_t> splitLengths(Run& run, std::string_view label, const std::string& text,
                                         bool nonNegative) {
  const auto bounds = minmaxSplit(run, label, text);
  // A negative length has no meaning for words or groups.
  if (nonNegative && bounds.first < 0)
    fail(run, kExitValue,
         fillIn("\nError: invalid value for option <%s>, min must be >= 0 <%s>.\n",
                {label, trimSpace(text)}));
  return bounds;
}

// The command line, then the option file it names (whose values the
// command line overrides), the min:max values and the lesson selection.
void parseSettings(Run& run, const std::vector<std::string>& argv) {
  Settings& s = run.settings;
  if (!argv.empty()) run.programPath = argv[0];
  run.args.assign(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  setDefaults(s);
  fillValidChars(run);
  run.lists.lessonOrder = decodeUtf8(kBuiltInLessonOrder);

  const ParseResult first = parseArgs(run, run.args);
  run.lists.remaining = first.remaining;
  // A lone name is the option file a user keeps to type less.
  if (s.optFile.empty() && first.numSet == 0 && run.lists.remaining.size() == 1)
    s.optFile = run.lists.remaining[0];
  if (!s.optFile.empty()) {
    loadOptionFile(run);
    run.lists.remaining = parseArgs(run, run.args).remaining;
  }
  if (s.inList != "A-Za-z") s.inList = toUpper(s.inList);

  std::tie(s.inLenMin, s.inLenMax) = splitLengths(run, "inLen", s.inLen, true);
  std::tie(s.cgLenMin, s.cgLenMax) = splitLengths(run, "cgLen", s.cgLen, true);
  std::tie(s.preLenMin, s.preLenMax) = splitLengths(run, "preLen", s.preLen, false);
  std::tie(s.sufLenMin, s.sufLenMax) = splitLengths(run, "sufLen", s.sufLen, false);
  std::tie(s.delimMin, s.delimMax) = splitLengths(run, "DM", s.delimiterNum, false);

  readLessonCharFile(run);

  // Send groups take their digits from the words after the options.
  if (!run.lists.remaining.empty() && s.send.empty() && s.optFile.empty())
    fail(run, kExitFailure,
         "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before an "
         "option\n   or followed a \"-\" with a space\n   or added extra input\n   or put spaces "
         "around the \"=\"\n");
}

// The prosign file, read once for the mode that uses it; the mode decides
// whether its prosigns are codes drawn like characters or words.
void loadProsignFile(Run& run) {
  const Settings& s = run.settings;
  const ProsignUse use = practiceMode(s).prosigns;
  if (s.prosignFile.empty() || use == ProsignUse::kNone) return;
  std::string message;
  std::optional<std::vector<std::string>> prosigns = readProsignFile(s.prosignFile, message);
  if (!prosigns) {
    if (use == ProsignUse::kCodes) fail(run, kExitFailure, message);
    run.lists.prosignFileError = message;
    return;
  }
  // Mixed-in code groups draw the prosigns as characters too.
  if (use == ProsignUse::kCodes || s.mixedMode > 1) {
    assignProsignCodes(*prosigns, run.lists);
  } else {
    run.lists.prosignWords = std::move(*prosigns);
  }
}

// The values set-up computes from checked options, and the lists the
// chosen mode reads.
void deriveValues(Run& run) {
  Settings& s = run.settings;
  s.displayFormat = toUpper(s.displayFormat);
  s.doubleSpacing =
      s.displayFormat == "LF" || s.displayFormat == "LF_TAB" || s.displayFormat == "TAB_LF";
  s.tabSpacing =
      s.displayFormat == "TAB" || s.displayFormat == "LF_TAB" || s.displayFormat == "TAB_LF";

  s.repeat = toUpper(s.repeat);
  s.scrambleRepeat = !s.repeat.empty() && s.repeat[0] == 'R' && !s.textFile.empty();
  s.repeatCount = repeatCountOf(s.repeat);
  s.repeat.erase(0, std::min(s.repeat.find_first_not_of('R'), s.repeat.size()));

  if (s.cc) run.lists.confusedPairs = confusedPairsOf(s.cgList);
  if (s.favorLast) favorLastExtend(s);
  if (s.favorWeak) applyFavorWeak(run);
  loadProsignFile(run);
}

// -seed makes every generator, and every later reseed, follow from one
// number; without it the run's own seed (drawn in main) does the same, so
// the seed shown repeats the run.
void applySeed(Run& run) {
  const std::string& text = run.settings.seed;
  if (!text.empty()) {
    uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (ec != std::errc() || end != text.data() + text.size())
      fail(run, kExitFailure,
           fillIn("\nError: seed <%s> must be a whole number from 0 to 18446744073709551615.\n",
                  {escapedText(text)}));
    run.random = Random(seed, seed + 1, seed + 2);
    run.runSeed = seed;
  }
  run.random.shuffler.fixSeed(run.runSeed + 1);
}

Timing audioTiming(const Settings& s) {
  return morseTiming(static_cast<double>(s.wpm),
                     static_cast<double>(s.farnsworth > 0 ? s.farnsworth : s.wpm));
}

// Items (runs of non-blank characters) in the text.
size_t countItems(std::string_view text) {
  size_t items = 0;
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const bool blank = isSpace(decodeUtf8At(text, i));
    if (!blank && !inItem) ++items;
    inItem = !blank;
  }
  return items;
}

// Progress of a render on a terminal: drawn once it has taken a second,
// and wiped when done, so that quick runs and pipes show nothing.
AudioProgress progressBar(Run& run) {
  if (!run.console.errIsTerminal) return nullptr;
  return [&err = run.console.err, start = std::chrono::steady_clock::now(), shown = false](
             int64_t done, int64_t total) mutable {
    if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
    shown = true;
    constexpr int kWidth = 40;
    const auto filled = total > 0 ? static_cast<int>(done * kWidth / total) : kWidth;
    err << "\rAudio [" << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(kWidth - filled), ' ') << "] "
        << (total > 0 ? done * 100 / total : 100) << "%";
    if (done == total) err << "\r" << std::string(kWidth + 16, ' ') << "\r";
    err.flush();
  };
}

// Keys the text as the learner reads it: prosign codes are written out
// even where the text file keeps them. A character with no code ends the
// run before the audio file, the screen or the text file get anything.
// A tutor's refusal of a character comes before any file is written, the
// audio included.
void checkTutorCanKey(Run& run, const std::string& text) {
  const TutorProfile* tutor = findTutor(run.settings.tutor);
  if (tutor == nullptr) return;
  const std::string written = renderText(layoutText(run.settings, text), false);
  if (const std::vector<std::string> chars = unkeyable(*tutor, written); !chars.empty())
    fail(run.console, kExitFormat, unkeyableMessage(*tutor, chars));
}

// The audio, complete but not yet in its file's place.
PendingFile writeAudio(Run& run, const std::string& text) {
  const Settings& s = run.settings;
  const std::string keyed = renderText(layoutText(s, text), false);
  if (const std::string refusal = unkeyableMessage(keyed); !refusal.empty())
    fail(run, kExitFailure, refusal);
  AudioSettings settings;
  settings.wpm = static_cast<double>(s.wpm);
  settings.effectiveWpm = static_cast<double>(s.farnsworth > 0 ? s.farnsworth : s.wpm);
  settings.frequency = static_cast<double>(s.tone);
  return prepareMorseAudio(s.audio, keyed, settings, progressBar(run));
}

}  // namespace

// The text cut at the end of the item where its audio reaches -minutes.
// Codes become what is keyed first; that keeps every item and every gap.
std::string cutToMinutes(Run& run, const std::string& text) {
  const Settings& s = run.settings;
  const std::string keyed = renderText(text, false);
  const double seconds = static_cast<double>(s.minutes) * 60;
  const size_t cut = cutAtSeconds(keyed, audioTiming(s), seconds);
  if (cut == keyed.size()) {
    const double lasts = keyedSeconds(keyed, audioTiming(s));
    if (lasts < seconds) {
      char minutes[32];
      std::snprintf(minutes, sizeof minutes, "%.1f", lasts / 60);
      run.console.err << "Note: the text lasts only " << minutes
                      << " minutes; raise -num for a longer session.\n";
    }
    return text;
  }
  size_t keep = countItems(std::string_view(keyed).substr(0, cut));
  bool inItem = false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const bool blank = isSpace(decodeUtf8At(text, i));
    if (blank && inItem && keep == 0) return text.substr(0, at);
    if (!blank && !inItem) --keep;
    inItem = !blank;
  }
  return text;
}

std::optional<OutputFile> setUp(Run& run, const std::vector<std::string>& argv) {
  printBanner(run);
  parseSettings(run, argv);
  applySeed(run);
  runChecks(run, optionChecks());
  // The file is opened (and an existing one confirmed) before the lists
  // are checked, so its question comes where users have always seen it.
  std::optional<OutputFile> output;
  if (!run.settings.outFile.empty()) output.emplace(run.settings, run.console, run.optionFileRead);
  runChecks(run, listChecks());
  deriveValues(run);
  return output;
}

int runProgram(Run& run, const std::vector<std::string>& argv) {
  std::optional<OutputFile> output = setUp(run, argv);
  if (listDevicesIfAsked(run)) return kExitOk;
  const ModeRow& mode = chosenMode(run.settings);
  // Scoring and the history print reports, not practice text.
  if (mode.when == ModeStage::kReport) return mode.report(run);
  if (mode.when == ModeStage::kInteractive) return mode.session(run);
  run.console.err << "seed " << run.runSeed << "\n";
  run.console.err.flush();
  std::string text = mode.generate(run.settings, run.lists, run.random, run.console);
  if (run.settings.minutes > 0) text = cutToMinutes(run, text);
  std::optional<PendingFile> audio;
  if (!run.settings.audio.empty()) {
    checkTutorCanKey(run, text);
    audio.emplace(writeAudio(run, text));
  }
  // The sound card is opened before anything is written, so a run without
  // one leaves no file and no record behind.
  std::optional<LivePlayback> live;
  if (run.settings.play) live.emplace(run);
  const bool shown = live && live->showsText();
  const int code =
      shown ? live->play(text)
            : printStrBuf(run.settings, run.console, output ? &output->stream() : nullptr, text);
  const int closed = output ? output->commit(run.console) : kExitOk;
  if (code != kExitOk || closed != kExitOk) return code != kExitOk ? code : closed;
  // Only a run whose text got through replaces the audio file: a failed
  // one leaves the old audio as it leaves the old text.
  if (audio && !audio->commit()) {
    const std::string error = systemError();
    fail(run, kExitWrite, audioWriteFailure(run.settings.audio, error + "."));
  }
  if (live && !shown)
    if (const int stopped = live->play(text); stopped != kExitOk) return stopped;
  recordPracticeRun(run, text);
  return kExitOk;
}

int runToExitCode(Run& run, const std::vector<std::string>& argv) {
  try {
    return runProgram(run, argv);
  } catch (const ExitRequest& request) {
    run.console.out.flush();
    run.console.err.flush();
    return request.code;
  } catch (const Refusal& refusal) {
    run.console.msg() << refusal.message;
    run.console.out.flush();
    run.console.msg().flush();
    run.console.err.flush();
    return refusal.exitCode;
  }
}

}  // namespace kc
