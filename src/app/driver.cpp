#include "app/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <ostream>

#include "modes/callSign.h"
#include "modes/codeGroups.h"
#include "shaping/delimiters.h"
#include "options/help.h"
#include "lessons/lessonChars.h"
#include "modes/lessonlist.h"
#include "options/optfile.h"
#include "options/optionValues.h"
#include "options/options.h"
#include "output/output.h"
#include "modes/permutations.h"
#include "prosigns/prosign.h"
#include "modes/review.h"
#include "modes/sendGroups.h"
#include "modes/text.h"
#include "util/files.h"
#include "util/utf8.h"
#include "modes/words.h"

namespace kc {

namespace {

constexpr int64_t kMaxInLen = 60;
constexpr int64_t kMaxCgLen = 1000;
constexpr int64_t kMaxAffixLen = 20;
constexpr int64_t kMaxRepeat = 20;

// The modes in order of precedence; the first whose condition holds runs.
struct Mode {
  bool (*applies)(const Settings&);
  std::string (*generate)(Run&);
};

const Mode kModes[] = {
    {[](const Settings& s) { return !s.permute.empty(); }, permute},
    {[](const Settings& s) { return s.codeGroups; }, makeGroups},
    {[](const Settings& s) { return s.callSigns; }, doCallSigns},
    {[](const Settings& s) { return !s.send.empty(); }, doSendOpts},
    {[](const Settings& s) { return !s.textFile.empty(); }, textPractice},
    {[](const Settings& s) { return s.review; }, review},
    {[](const Settings& s) { return s.lessonList; }, lessonlist},
    {[](const Settings&) { return true; }, wordPractice},
};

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

void checkOutputTarget(Run& run) {
  const Settings& s = run.settings;
  const std::pair<const char*, const std::string*> inputs[] = {
      {"inFile", &s.inFile},
      {"textFile", &s.textFile},
      {"prosignFile", &s.prosignFile},
      {"optFile", &s.optFile},
  };
  for (const auto& [name, value] : inputs) {
    if (!value->empty() && sameFile(s.outFile, *value))
      fail(run, kExitFailure,
           fillIn("\nError: -outFile can't equal -%s, or the input file would be over written.\n",
                  {name}));
  }
  if (sameFile(s.outFile, std::string(kLessonFileName)))
    fail(run, kExitFailure,
         "\nError: -outFile can't equal lessonChars.txt, or the input file would be over "
         "written.\n");
}

void openOutputFile(Run& run) {
  const std::string& name = run.settings.outFile;
  checkOutputTarget(run);
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    // Offering to overwrite a folder would only end in a failed write after
    // the user said yes.
    if (S_ISDIR(st.st_mode))
      fail(run, kExitWrite, fillIn("\nError: -outFile <%s> is a folder, not a file.\n", {name}));
    run.console.out << fillIn("\nWarning: file: <%s> exists!\n\nEnter \"y\" to overwrite it: ",
                              {name});
    if (readWord(run.console) != "y") fail(run, kExitOk, "\nNo change.\n");
  }
  // The text goes to a file beside the target until it is complete, so a
  // run that fails from here on leaves the target as it was.
  errno = 0;
  if (!run.output.open(name)) fail(run, kExitWrite, systemError() + "\n");
  run.console.out << "\nWriting file: " << name << "\n";
  // Shown now: a long run writes its text only at the end.
  run.console.out.flush();
}

}  // namespace

int runProgram(Run& run, const std::vector<std::string>& argv) {
  Settings& s = run.settings;
  if (!argv.empty()) run.programPath = argv[0];
  run.args.assign(argv.begin() + (argv.empty() ? 0 : 1), argv.end());

  printBanner(run);
  setDefaults(s);
  fillValidChars(run);
  run.lessonOrder = decodeUtf8(kBuiltInLessonOrder);

  const ParseResult first = parseArgs(run, run.args);
  run.remaining = first.remaining;
  if (s.optFile.empty() && first.numSet == 0 && run.remaining.size() == 1)
    s.optFile = run.remaining[0];
  if (!s.optFile.empty()) {
    loadOptionFile(run);
    run.remaining = parseArgs(run, run.args).remaining;
  }
  if (s.inList != "A-Za-z") s.inList = toUpper(s.inList);

  std::tie(s.inLenMin, s.inLenMax) = splitLengths(run, "inLen", s.inLen, true);
  std::tie(s.cgLenMin, s.cgLenMax) = splitLengths(run, "cgLen", s.cgLen, true);
  std::tie(s.preLenMin, s.preLenMax) = splitLengths(run, "preLen", s.preLen, false);
  std::tie(s.sufLenMin, s.sufLenMax) = splitLengths(run, "sufLen", s.sufLen, false);
  std::tie(s.delimMin, s.delimMax) = splitLengths(run, "DM", s.delimiterNum, false);

  readLessonCharFile(run);

  if (!run.remaining.empty() && s.send.empty() && s.optFile.empty())
    fail(run, kExitFailure,
         "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" before an "
         "option\n   or followed a \"-\" with a space\n   or added extra input\n   or put spaces "
         "around the \"=\"\n");
  if (!s.permute.empty() && s.permute != "p" && s.permute != "t" && s.permute != "b")
    fail(run, kExitFailure,
         "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n");
  if (!s.help.empty()) doHelp(run);

  if (!s.displayFormat.empty()) {
    s.displayFormat = toUpper(s.displayFormat);
    if (s.displayFormat == "LF") {
      s.doubleSpacing = true;
    } else if (s.displayFormat == "TAB") {
      s.tabSpacing = true;
    } else if (s.displayFormat == "LF_TAB" || s.displayFormat == "TAB_LF") {
      s.doubleSpacing = s.tabSpacing = true;
    } else {
      fail(run, kExitFormat,
           fillIn("\nError: option <displayFormat> < %s > is invalid. Use: TAB, LF, LF_TAB, "
                  "TAB_LF\n",
                  {s.displayFormat}));
    }
  }
  setupDelimiters(run);

  if (s.headCopy == 1 && !s.textFile.empty())
    fail(run, kExitFailure,
         "\nError: option <headCopy=1> cannot be used with option <textFile> use <inFile>.\n");
  if (s.headCopy == 2 && s.inFile.empty() && s.textFile.empty())
    fail(run, kExitFailure,
         "\nError: option <headCopy=2> requires <inFile> or <textFile>, cannot be used with "
         "option <CodeGroups>.\n");
  if (s.inLenMax > kMaxInLen)
    fail(run, kExitFailure,
         fillIn("\nError: max in -inLen must <= <%d>, the system max.\n",
                {std::to_string(kMaxInLen)}));
  // Groups are built in memory; an absurd maximum would exhaust it.
  if (s.cgLenMax > kMaxCgLen)
    fail(run, kExitFailure,
         fillIn("\nError: max in -cgLen must <= <%d>, the system max.\n",
                {std::to_string(kMaxCgLen)}));
  if (s.mixedMode < 0 || s.mixedMode == 1 || s.mixedMode > kMaxMixedMode)
    fail(run, kExitFailure,
         fillIn("\nError: mixedMode X Where X  min=2, max=%d, default 0=off.\n",
                {std::to_string(kMaxMixedMode)}));
  const std::string numMessage =
      fillIn("\nError: number of output words desired. minimum 0, maximum %d, default 100.\n",
             {std::to_string(kMaxNum)});
  if (s.ordered) {
    if (s.num < 0 || s.num > kMaxNum)
      fail(run, kExitFailure,
           numMessage +
               "\n       num = 0 means, match the number of qualified matching words\n");
  } else if (s.num < 1 || s.num > kMaxNum) {
    fail(run, kExitFailure, numMessage);
  }
  if (s.sufLenMax > kMaxAffixLen)
    fail(run, kExitFailure,
         fillIn("\nError: sufLen, 0 = no suffix, max number of characters is %d.\n",
                {std::to_string(kMaxAffixLen)}));
  if (s.codeGroups) {
    if (s.mixedMode > 0)
      fail(run, kExitFailure, "\nError: mixedMode is mutually exclusive with codeGroups option.\n");
    s.inList.clear();
  }
  if (s.sufLenMin > 0) {
    if (s.sufList.empty())
      fail(run, kExitFailure,
           "\nError: if suffix > 0, the suflist must contain characters, its empty.\n");
    s.sufChars = ckValidListString(run, s.sufList, "suflist");
  }
  if (s.preLenMax > kMaxAffixLen)
    fail(run, kExitFailure,
         fillIn("\nError: preLen, 0=no prefix, max number of characters is %d.\n",
                {std::to_string(kMaxAffixLen)}));
  if (s.preLenMin > 0) {
    if (s.preList.empty())
      fail(run, kExitFailure,
           "\nError: if preLen > 0, the preList must contain characters, its empty.\n");
    s.preChars = ckValidListString(run, s.preList, "prelist");
  }
  if (s.random && s.sufLenMin == 0 && s.preLenMin == 0 && !s.lessonList)
    fail(run, kExitFailure,
         "\nError: random requires: either preLen > 0 or sufLen > 0, or lessonList.\n");

  s.repeat = toUpper(s.repeat);
  if (!s.repeat.empty() && s.repeat[0] == 'R' && !s.textFile.empty()) s.scrambleRepeat = true;
  s.repeat.erase(0, s.repeat.find_first_not_of('R') == std::string::npos
                        ? s.repeat.size()
                        : s.repeat.find_first_not_of('R'));
  if (!readDecimal(s.repeat, s.repeatCount)) s.repeatCount = 0;
  if (s.repeatCount < 1 || s.repeatCount > kMaxRepeat)
    fail(run, kExitFailure,
         fillIn("\nError: repeat (default 1) must be between 1 and %d.\n",
                {std::to_string(kMaxRepeat)}));
  if (s.ordered && (s.unique || s.codeGroups))
    fail(run, kExitFailure,
         "\nError: Ordered is mutually exclusive with unique and codeGroups options.\n");

  if (!s.outFile.empty()) openOutputFile(run);

  s.cgList = strRangeExpand(run, s.cgList, "cgList");
  s.inList = strRangeExpand(run, s.inList, "inList");
  if (s.codeGroups || s.mixedMode > 0 || s.lessonList) {
    if (s.cgList.empty())
      fail(run, kExitFailure,
           "\nError: options codeGroups, mixedMode, and lessonList\n        require cgList to "
           "have at least 1 character.\n");
    s.cgChars = ckValidListString(run, s.cgList, "cgList");
  }
  if (s.cc) fillConfusedPairs(run);
  if (s.inFile.empty() && s.textFile.empty() && !s.codeGroups && !s.callSigns && !s.review &&
      !s.lessonList && s.permute.empty() && s.send.empty())
    fail(run, kExitValue, kNothingToShow);
  if (!s.must.empty()) s.must = encodeUtf8(ckValidListString(run, s.must, "must"));
  if (s.favorLast) favorLastExtend(s);
  if ((s.codeGroups || !s.permute.empty()) && !s.prosignFile.empty()) readProsignFile(run);

  if (run.setupOnly) return kExitOk;
  std::string text;
  for (const Mode& mode : kModes) {
    if (mode.applies(s)) {
      text = mode.generate(run);
      break;
    }
  }
  return printStrBuf(s, run.console, run.output.stream() != nullptr ? &run.output : nullptr, text);
}

int runToExitCode(Run& run, const std::vector<std::string>& argv) {
  try {
    return runProgram(run, argv);
  } catch (const ExitRequest& request) {
    run.console.out.flush();
    run.console.err.flush();
    return request.code;
  }
}

}  // namespace kc
