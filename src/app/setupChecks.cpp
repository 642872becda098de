#include "app/setupChecks.h"

#include "options/help.h"
#include "options/optionValues.h"
#include "options/options.h"
#include "output/output.h"
#include "shaping/delimiters.h"
#include "util/utf8.h"

namespace kc {

namespace {

std::string limit(std::string_view pattern, int64_t value) {
  return fillIn(pattern, {std::to_string(value)});
}

bool knownDisplayFormat(std::string_view upper) {
  return upper == "LF" || upper == "TAB" || upper == "LF_TAB" || upper == "TAB_LF";
}

// The modes that need no word or text file; without one of these, or a
// file, there is nothing to show.
bool anyModeChosen(const Settings& s) {
  return !s.inFile.empty() || !s.textFile.empty() || s.codeGroups || s.callSigns || s.review ||
         s.lessonList || !s.permute.empty() || !s.send.empty() || !s.score.empty() || s.progress;
}

std::string numMessage() {
  return limit("\nError: number of output words desired. minimum 0, maximum %d, default 100.\n",
               kMaxNum);
}

}  // namespace

const std::vector<SetupCheck>& optionChecks() {
  using S = const Settings&;
  static const std::vector<SetupCheck> checks = {
      {.fails = [](S s) { return !s.score.empty() && s.key.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <score> needs <key>, the practice text the copy was made "
                  "from.\n"},
      {.fails = [](S s) { return !s.key.empty() && s.score.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <key> is only used with <score>, the copy to score.\n"},
      {.fails =
           [](S s) {
             return !s.permute.empty() && s.permute != "p" && s.permute != "t" && s.permute != "b";
           },
       .exitCode = kExitFailure,
       .message = "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n"},
      {.step =
           [](Run& run) {
             if (!run.settings.help.empty()) doHelp(run);
           }},
      {.fails =
           [](S s) {
             return !s.displayFormat.empty() && !knownDisplayFormat(toUpper(s.displayFormat));
           },
       .exitCode = kExitFormat,
       .message = "\nError: option <displayFormat> < %s > is invalid. Use: TAB, LF, LF_TAB, "
                  "TAB_LF\n",
       .shown = [](S s) { return toUpper(s.displayFormat); }},
      {.step = setupDelimiters},
      {.fails = [](S s) { return s.headCopy == 1 && !s.textFile.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <headCopy=1> cannot be used with option <textFile> use "
                  "<inFile>.\n"},
      {.fails = [](S s) { return s.headCopy == 2 && s.inFile.empty() && s.textFile.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <headCopy=2> requires <inFile> or <textFile>, cannot be used "
                  "with option <CodeGroups>.\n"},
      {.fails = [](S s) { return s.inLenMax > kMaxInLen; },
       .exitCode = kExitFailure,
       .message = limit("\nError: max in -inLen must <= <%d>, the system max.\n", kMaxInLen)},
      {.fails = [](S s) { return s.cgLenMax > kMaxCgLen; },
       .exitCode = kExitFailure,
       .message = limit("\nError: max in -cgLen must <= <%d>, the system max.\n", kMaxCgLen)},
      {.fails =
           [](S s) { return s.mixedMode < 0 || s.mixedMode == 1 || s.mixedMode > kMaxMixedMode; },
       .exitCode = kExitFailure,
       .message =
           limit("\nError: mixedMode X Where X  min=2, max=%d, default 0=off.\n", kMaxMixedMode)},
      {.fails = [](S s) { return s.ordered && (s.num < 0 || s.num > kMaxNum); },
       .exitCode = kExitFailure,
       .message =
           numMessage() + "\n       num = 0 means, match the number of qualified matching words\n"},
      {.fails = [](S s) { return !s.ordered && (s.num < 1 || s.num > kMaxNum); },
       .exitCode = kExitFailure,
       .message = numMessage()},
      {.fails = [](S s) { return s.sufLenMax > kMaxAffixLen; },
       .exitCode = kExitFailure,
       .message = limit("\nError: sufLen, 0 = no suffix, max number of characters is %d.\n",
                        kMaxAffixLen)},
      {.fails = [](S s) { return s.codeGroups && s.mixedMode > 0; },
       .exitCode = kExitFailure,
       .message = "\nError: mixedMode is mutually exclusive with codeGroups option.\n"},
      {.fails = [](S s) { return s.sufLenMin > 0 && s.sufList.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: if suffix > 0, the suflist must contain characters, its empty.\n"},
      {.step =
           [](Run& run) {
             Settings& s = run.settings;
             if (s.sufLenMin > 0) s.sufChars = ckValidListString(run, s.sufList, "suflist");
           }},
      {.fails = [](S s) { return s.preLenMax > kMaxAffixLen; },
       .exitCode = kExitFailure,
       .message =
           limit("\nError: preLen, 0=no prefix, max number of characters is %d.\n", kMaxAffixLen)},
      {.fails = [](S s) { return s.preLenMin > 0 && s.preList.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: if preLen > 0, the preList must contain characters, its empty.\n"},
      {.step =
           [](Run& run) {
             Settings& s = run.settings;
             if (s.preLenMin > 0) s.preChars = ckValidListString(run, s.preList, "prelist");
           }},
      {.fails =
           [](S s) { return s.random && s.sufLenMin == 0 && s.preLenMin == 0 && !s.lessonList; },
       .exitCode = kExitFailure,
       .message = "\nError: random requires: either preLen > 0 or sufLen > 0, or lessonList.\n"},
      {.fails =
           [](S s) {
             const int64_t count = repeatCountOf(s.repeat);
             return count < 1 || count > kMaxRepeat;
           },
       .exitCode = kExitFailure,
       .message = limit("\nError: repeat (default 1) must be between 1 and %d.\n", kMaxRepeat)},
      {.fails = [](S s) { return s.ordered && (s.unique || s.codeGroups); },
       .exitCode = kExitFailure,
       .message = "\nError: Ordered is mutually exclusive with unique and codeGroups options.\n"},
  };
  return checks;
}

const std::vector<SetupCheck>& listChecks() {
  using S = const Settings&;
  static const std::vector<SetupCheck> checks = {
      {.step =
           [](Run& run) {
             Settings& s = run.settings;
             // Code groups never read the word list, so its faults don't matter.
             if (s.codeGroups) s.inList.clear();
             s.cgList = strRangeExpand(run, s.cgList, "cgList");
             s.inList = strRangeExpand(run, s.inList, "inList");
           }},
      {.fails =
           [](S s) {
             return (s.codeGroups || s.mixedMode > 0 || s.lessonList) && s.cgList.empty();
           },
       .exitCode = kExitFailure,
       .message = "\nError: options codeGroups, mixedMode, and lessonList\n        require cgList "
                  "to have at least 1 character.\n"},
      {.step =
           [](Run& run) {
             Settings& s = run.settings;
             if (s.codeGroups || s.mixedMode > 0 || s.lessonList)
               s.cgChars = ckValidListString(run, s.cgList, "cgList");
           }},
      {.fails = [](S s) { return !anyModeChosen(s); },
       .exitCode = kExitValue,
       .message = std::string(kNothingToShow)},
      {.step =
           [](Run& run) {
             Settings& s = run.settings;
             if (!s.must.empty()) s.must = encodeUtf8(ckValidListString(run, s.must, "must"));
           }},
  };
  return checks;
}

void runChecks(Run& run, const std::vector<SetupCheck>& checks) {
  for (const SetupCheck& check : checks) {
    if (check.step != nullptr) {
      check.step(run);
    } else if (check.fails(run.settings)) {
      fail(run, check.exitCode,
           check.shown == nullptr ? check.message
                                  : fillIn(check.message, {check.shown(run.settings)}));
    }
  }
}

}  // namespace kc
