#include "app/setUp.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <tuple>

#include "app/modeTable.h"
#include "app/scoreCommands.h"
#include "app/setupChecks.h"
#include "audio/conditionsOptions.h"
#include "core/refusal.h"
#include "lessons/lessonChars.h"
#include "modes/codeGroups.h"
#include "options/help.h"
#include "options/optfile.h"
#include "options/optionValues.h"
#include "options/options.h"
#include "output/output.h"
#include "prosigns/prosign.h"
#include "shaping/delimiters.h"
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

// The parser's refusal and "-h" show the usage text. The option list is
// longer than a screen, so a complaint comes again after it.
ParseResult parseArguments(Run& run) {
  ParseResult result = parseArgs(run.settings, run.args);
  if (result.usageAsked) {
    printUsage(run.console, run.programPath);
    run.console.out.flush();
    endRun(kExitOk);
  }
  if (!result.complaint.empty()) {
    run.console.err << result.complaint;
    printUsage(run.console, run.programPath, "\n" + result.complaint);
    endRun(kExitUsage);
  }
  return result;
}

std::pair<int64_t, int64_t> splitLengths(std::string_view label, const std::string& text,
                                         bool nonNegative) {
  const auto bounds = minmaxSplit(label, text);
  // A negative length has no meaning for words or groups.
  if (nonNegative && bounds.first < 0)
    refuse(kExitValue, fillIn("\nError: invalid value for option <%s>, min must be >= 0 <%s>.\n",
                              {label, trimSpace(text)}));
  return bounds;
}

// The lesson order and the lessons selected; send groups take their
// characters from the built-in order.
void selectLessonChars(Run& run) {
  Settings& s = run.settings;
  std::optional<std::string> content;
  if (s.send.empty()) {
    content = readLessonFileContent();
    if (!content)
      run.console.msg() << "\nUsing internal koch lesson order: " << kBuiltInLessonOrder << "\n\n";
  }
  SelectedLessons selection = selectLessons(s.lesson, content ? &*content : nullptr);
  run.lists.lessonOrder = std::move(selection.order);
  run.lists.lessonChars = std::move(selection.chars);
  s.lessonMin = selection.min;
  s.lessonMax = selection.max;
}

// The prosign file, read once for a mode that draws its prosigns like
// characters. Word practice reads its own after its word file.
void loadProsignCodes(Run& run) {
  const Settings& s = run.settings;
  if (s.prosignFile.empty() || practiceMode(s).prosigns != ProsignUse::kCodes) return;
  ProsignCodes codes = assignProsignCodes(readProsignFile(s.prosignFile));
  run.lists.prosignCodeOf = std::move(codes.codeOf);
  run.lists.prosignOfCode = std::move(codes.textOf);
}

// The character lists as the checks leave them, before set-up gives the
// chosen mode its final lists.
struct CheckedLists {
  std::string cgList, inList;
  std::u32string cgChars;
  std::string must;
};

// The values set-up computes from checked options, and the lists the
// chosen mode reads; each is written here once.
void deriveValues(Run& run, CheckedLists checked) {
  const Settings& s = run.settings;
  Lists& lists = run.lists;
  lists.scrambleRepeat =
      !s.repeat.empty() && (s.repeat[0] == 'R' || s.repeat[0] == 'r') && !s.textFile.empty();
  lists.repeatCount = repeatCountOf(s.repeat);
  lists.inList = std::move(checked.inList);
  lists.must = std::move(checked.must);
  if (s.cc) lists.confusedPairs = confusedPairsOf(checked.cgList);
  lists.cgList = s.favorLast ? favorLastExtended(checked.cgList) : std::move(checked.cgList);
  lists.cgChars = s.favorWeak ? favorWeakChars(run, checked.cgChars) : std::move(checked.cgChars);
  loadProsignCodes(run);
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
      refuse(kExitFailure,
             fillIn("\nError: seed <%s> must be a whole number from 0 to 18446744073709551615.\n",
                    {escapedText(text)}));
    run.random = Random(seed, seed + 1, seed + 2);
    run.runSeed = seed;
  }
  run.random.shuffler.fixSeed(run.runSeed + 1);
}

// The option checks, with the steps whose reading later rows need, or
// whose own refusals keep their place in the order users know.
void checkOptions(Run& run) {
  const Settings& s = run.settings;
  runChecks(s, requestChecks());
  if (!s.help.empty()) endRun(showHelp(s, run.lists, run.console));
  runChecks(s, formatChecks());
  run.lists.delimiterList = delimiterListOf(s);
  runChecks(s, valueChecks());
  if (s.sufLenMin > 0) run.lists.sufChars = checkedListChars(s.sufList, "suflist");
  runChecks(s, prefixChecks());
  if (s.preLenMin > 0) run.lists.preChars = checkedListChars(s.preList, "prelist");
  runChecks(s, audioChecks());
  // Band conditions refuse a setting in their own words (a band that does
  // not fit around the tone, say).
  conditionsOf(s);
  checkAudioTarget(s, run.optionFileRead, progressFileOf(run));
}

// The lists after the output file is opened, in the order their faults
// have always been named.
CheckedLists checkLists(const Run& run) {
  const Settings& s = run.settings;
  CheckedLists checked;
  checked.cgList = expandListRanges(run.lists.lessonChars, "cgList");
  // Code groups never read the word list, so its faults don't matter.
  if (!s.codeGroups) checked.inList = expandListRanges(inListUpperCase(s.inList), "inList");
  const bool drawsGroups = s.codeGroups || s.mixedMode > 0 || s.lessonList;
  if (drawsGroups && checked.cgList.empty())
    refuse(kExitFailure,
           "\nError: options codeGroups, mixedMode, and lessonList\n        require cgList "
           "to have at least 1 character.\n");
  if (drawsGroups) checked.cgChars = checkedListChars(checked.cgList, "cgList");
  // Someone who typed the bare name is new here: point at the guides.
  if (!anyModeChosen(s))
    refuse(kExitValue,
           std::string(kNothingToShow) +
               (run.args.empty() ? "To start: keyclacker -h lists the options, keyclacker "
                                   "-help=FILES the files, and man keyclacker is the guide.\n"
                                 : ""));
  if (!s.must.empty()) checked.must = encodeUtf8(checkedListChars(s.must, "must"));
  return checked;
}

}  // namespace

void parseSettings(Run& run, const std::vector<std::string>& argv) {
  Settings& s = run.settings;
  if (!argv.empty()) run.programPath = argv[0];
  run.args.assign(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  setDefaults(s);

  const ParseResult first = parseArguments(run);
  run.lists.remaining = first.remaining;
  // A lone name is the option file a user keeps to type less.
  if (s.optFile.empty() && first.numSet == 0 && run.lists.remaining.size() == 1)
    s.optFile = run.lists.remaining[0];
  if (!s.optFile.empty()) {
    // The file may set optFile to another name; the output file must still
    // never be the one read.
    run.optionFileRead = loadOptionFile(s, run.args, run.console);
    run.lists.remaining = parseArguments(run).remaining;
  }

  std::tie(s.inLenMin, s.inLenMax) = splitLengths("inLen", s.inLen, true);
  std::tie(s.cgLenMin, s.cgLenMax) = splitLengths("cgLen", s.cgLen, true);
  std::tie(s.preLenMin, s.preLenMax) = splitLengths("preLen", s.preLen, false);
  std::tie(s.sufLenMin, s.sufLenMax) = splitLengths("sufLen", s.sufLen, false);
  std::tie(s.delimMin, s.delimMax) = splitLengths("DM", s.delimiterNum, false);

  selectLessonChars(run);

  // Send groups take their digits from the words after the options.
  if (!run.lists.remaining.empty() && s.send.empty() && s.optFile.empty())
    refuse(kExitFailure,
           "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before "
           "an option\n   or followed a \"-\" with a space\n   or added extra input\n   or put "
           "spaces around the \"=\"\n");
}

std::optional<OutputFile> setUp(Run& run, const std::vector<std::string>& argv) {
  printBanner(run);
  parseSettings(run, argv);
  applySeed(run);
  checkOptions(run);
  // The file is opened (and an existing one confirmed) before the lists
  // are checked, so its question comes where users have always seen it.
  std::optional<OutputFile> output;
  if (!run.settings.outFile.empty())
    output.emplace(run.settings, run.console, run.optionFileRead, progressFileOf(run));
  if (!run.settings.audio.empty()) confirmReplacing(run.console, run.settings.audio);
  deriveValues(run, checkLists(run));
  return output;
}

}  // namespace kc
