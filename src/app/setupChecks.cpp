/*
 * Holds set-up's option checks as tables of rows grouped by stage: requests, formats, values,
 * prefixes and audio. Each row is a test on the settings, an exit code and a message. runChecks
 * walks one table in order and refuses at the first failing row, filling the message's placeholder
 * from the row's shown function when it has one. Each table is a function-local static, so its
 * messages are built once, on the first call. checkAudioTarget refuses an -audio path that names
 * another file the run reads or writes, names a folder, or lies in a folder that does not exist.
 */
#include "app/setupChecks.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/modeTable.h"
#include "app/scoreCommands.h"
#include "audio/conditionsOptions.h"
#include "audio/soundFile.h"
#include "core/refusal.h"
#include "lessons/lessonChars.h"
#include "util/files.h"

#include "options/help.h"
#include "options/optionValues.h"
#include "options/options.h"
#include "output/output.h"
#include "output/outputFile.h"
#include "output/tutor.h"
#include "shaping/delimiters.h"
#include "util/quote.h"
#include "util/utf8.h"

namespace kc {

namespace {

// Fills the pattern's one placeholder with the value in decimal, so the message is complete before
// any check runs.
std::string limit(std::string_view pattern, int64_t value) {
  return fillIn(pattern, {std::to_string(value)});
}

// Expects text already upper-cased, so "lf_tab" passes once toUpper has made it "LF_TAB".
bool knownDisplayFormat(std::string_view upper) {
  return upper == "LF" || upper == "TAB" || upper == "LF_TAB" || upper == "TAB_LF";
}

// Two names of one file, also when it does not exist yet (the output file
// is made later): "./a.wav" and "a.wav" are one target.
bool sameTarget(const std::string& a, const std::string& b) {
  // Names that sameFile does not match are still compared as paths, which covers an output file
  // not yet made.
  if (sameFile(a, b)) return true;
  std::error_code ea, eb;
  // A relative name whose file does not exist yet keeps no folder in
  // weakly_canonical, so both are made absolute first.
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
  // If either name cannot be resolved, the two count as different targets, so an error in the path
  // functions never causes a refusal.
  return !ea && !eb && pa == pb;
}

}  // namespace

// Returns at once when no -audio is given.
void checkAudioTarget(const Settings& s, const std::string& optionFileRead,
                      const std::string& progressFile) {
  if (s.audio.empty()) return;
  // The option file may set optFile to another name; the file read must
  // not be overwritten either.
  const std::pair<const char*, const std::string*> others[] = {
      {"inFile", &s.inFile},   {"textFile", &s.textFile},    {"prosignFile", &s.prosignFile},
      {"optFile", &s.optFile}, {"optFile", &optionFileRead}, {"outFile", &s.outFile},
  };
  // The first match refuses and names its option. For example, -audio=./words.txt with
  // -inFile=words.txt names inFile. The file actually read is listed as optFile too, so either way
  // the message says optFile.
  for (const auto& [name, value] : others) {
    if (!value->empty() && sameTarget(s.audio, *value))
      refuse(
          kExitFailure,
          fillIn("\nError: -audio can't equal -%s, or that file would be over written.\n", {name}));
  }
  // An empty progressFile means the run has no place for one, and nothing is compared.
  if (const std::string& progress = progressFile;
      !progress.empty() && sameTarget(s.audio, progress))
    refuse(kExitFailure, progressFileRefusal("audio", progress));
  // The lesson file name is compared as a path relative to the current folder.
  if (sameTarget(s.audio, std::string(kLessonFileName)))
    refuse(kExitFailure,
           "\nError: -audio can't equal lessonChars.txt, or the input file would be over "
           "written.\n");
  // A stat that fails means the file does not exist yet, which is allowed; only an existing folder
  // refuses.
  struct stat info {};
  // As with -outFile: refused at once, not after the whole text is made.
  if (::stat(s.audio.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    refuse(kExitWrite, fillIn("\nError: -audio <%s> is a folder, not a file.\n", {s.audio}));
  const size_t slash = s.audio.rfind('/');
  // The folder keeps its trailing slash: "out/a.wav" gives "out/", "/a.wav" gives "/", and "a.wav"
  // gives ".".
  const std::string folder = slash == std::string::npos ? "." : s.audio.substr(0, slash + 1);
  // Preset so that a path that exists but is no folder is reported as ENOTDIR; a stat that fails
  // sets its own errno first.
  errno = ENOTDIR;
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    refuse(kExitWrite, audioCreateFailure(s.audio, std::string(std::strerror(errno)) + "."));
}

namespace {

// Shared by both num checks below, which differ only in the lower bound and the extra note.
std::string numMessage() {
  return limit("\nError: number of output words desired. minimum 0, maximum %d, default 100.\n",
               kMaxNum);
}

}  // namespace

// Checks which options are asked for together; they run before -help is answered. The report check
// uses chosenMode, so -progress with -outFile refuses and its message names progress through
// shown.
const std::vector<SetupCheck>& requestChecks() {
  using S = const Settings&;
  // Built on the first call only; C++ makes that first initialization happen once even when calls
  // race.
  static const std::vector<SetupCheck> checks = {
      {.fails = [](S s) { return !s.score.empty() && s.key.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <score> needs <key>, the practice text the copy was made "
                  "from.\n"},
      {.fails = [](S s) { return !s.key.empty() && s.score.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: option <key> is only used with <score>, the copy to score.\n"},
      // A report goes to the screen; the output file would be asked about,
      // announced and then left as it was.
      {.fails = [](S s) { return !s.outFile.empty() && chosenMode(s).when == ModeStage::kReport; },
       .exitCode = kExitFailure,
       .message = "\nError: option <%s> prints its report on the screen and writes no <outFile>; "
                  "leave out <outFile>, or redirect the report: > file.\n",
       .shown = [](S s) { return std::string(chosenMode(s).option); }},
      {.fails =
           [](S s) {
             // Only the exact letters p, t and b pass; the comparison is case-sensitive, so "P"
             // refuses.
             return !s.permute.empty() && s.permute != "p" && s.permute != "t" && s.permute != "b";
           },
       .exitCode = kExitFailure,
       .message = "\nError: values for option <permute> are: p (pairs), t (triples), b (both).\n"},
  };
  return checks;
}

const std::vector<SetupCheck>& formatChecks() {
  using S = const Settings&;
  static const std::vector<SetupCheck> checks = {
      {.fails =
           [](S s) {
             // An empty displayFormat passes. Any other value is compared upper-cased and shown
             // upper-cased in the refusal.
             return !s.displayFormat.empty() && !knownDisplayFormat(toUpper(s.displayFormat));
           },
       .exitCode = kExitFormat,
       .message = "\nError: option <displayFormat> < %s > is invalid. Use: TAB, LF, LF_TAB, "
                  "TAB_LF\n",
       .shown = [](S s) { return toUpper(s.displayFormat); }},
      {.fails = [](S s) { return !s.tutor.empty() && findTutor(s.tutor) == nullptr; },
       .exitCode = kExitFormat,
       .message =
           "\nError: option <tutor> has no profile <%s>. The profiles are: " + tutorNames() + ".\n",
       .shown = [](S s) { return escapedText(s.tutor); }},
  };
  return checks;
}

const std::vector<SetupCheck>& valueChecks() {
  using S = const Settings&;
  // These read the min and max values that parseSettings has already split out, such as inLenMax,
  // cgLenMax and delimMin. Their order in the table is the order in which faults are named.
  static const std::vector<SetupCheck> checks = {
      // Asking for delimiters that do not exist is a mistake in the options,
      // not a reason to write anything without them, whatever the mode.
      {.fails =
           [](S s) {
             // Fails when delimiter is empty or made only of '|' characters: "||" fails, "a|b"
             // passes.
             return s.delimMin > 0 && s.delimiter.find_first_not_of('|') == std::string::npos;
           },
       .exitCode = kExitFormat,
       .message =
           "\nError: option <delimiterNum> needs at least one string in option <delimiter>.\n"},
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
  };
  return checks;
}

const std::vector<SetupCheck>& prefixChecks() {
  using S = const Settings&;
  static const std::vector<SetupCheck> checks = {
      {.fails = [](S s) { return s.preLenMax > kMaxAffixLen; },
       .exitCode = kExitFailure,
       .message =
           limit("\nError: preLen, 0=no prefix, max number of characters is %d.\n", kMaxAffixLen)},
      {.fails = [](S s) { return s.preLenMin > 0 && s.preList.empty(); },
       .exitCode = kExitFailure,
       .message = "\nError: if preLen > 0, the preList must contain characters, its empty.\n"},
  };
  return checks;
}

const std::vector<SetupCheck>& audioChecks() {
  using S = const Settings&;
  // The repeat, speed, tone and length checks. The farnsworth row compares against wpm, whose own
  // range is checked in the row before it.
  static const std::vector<SetupCheck> checks = {
      {.fails =
           [](S s) { return s.random && s.sufLenMin == 0 && s.preLenMin == 0 && !s.lessonList; },
       .exitCode = kExitFailure,
       .message = "\nError: random requires: either preLen > 0 or sufLen > 0, or lessonList.\n"},
      {.fails =
           [](S s) {
             // A count of 0 or a negative count refuses, as does one above kMaxRepeat.
             const int64_t count = repeatCountOf(s.repeat);
             return count < 1 || count > kMaxRepeat;
           },
       .exitCode = kExitFailure,
       .message = limit("\nError: repeat (default 1) must be between 1 and %d.\n", kMaxRepeat)},
      {.fails = [](S s) { return s.ordered && (s.unique || s.codeGroups); },
       .exitCode = kExitFailure,
       .message = "\nError: Ordered is mutually exclusive with unique and codeGroups options.\n"},
      {.fails = [](S s) { return s.wpm < kMinWpm || s.wpm > kMaxWpm; },
       .exitCode = kExitFailure,
       .message = fillIn("\nError: wpm, the character speed in words per minute, must be from "
                         "%d to %d (default 20).\n",
                         {std::to_string(kMinWpm), std::to_string(kMaxWpm)})},
      {.fails = [](S s) { return s.farnsworth < 0 || s.farnsworth > s.wpm; },
       .exitCode = kExitFailure,
       .message = "\nError: farnsworth, the effective speed, must be from 1 to the character "
                  "speed -wpm=%s (0, the default, keys at -wpm).\n",
       .shown = [](S s) { return std::to_string(s.wpm); }},
      {.fails = [](S s) { return s.tone < kMinTone || s.tone > kMaxTone; },
       .exitCode = kExitFailure,
       .message = fillIn("\nError: tone must be from %d to %d Hz (default 600).\n",
                         {std::to_string(kMinTone), std::to_string(kMaxTone)})},
      {.fails = [](S s) { return s.minutes < 0 || s.minutes > kMaxMinutes; },
       .exitCode = kExitFailure,
       .message = limit("\nError: minutes must be from 1 to %d (0, the default, makes no cut).\n",
                        kMaxMinutes)},
      {.fails = [](S s) { return !s.audio.empty() && soundFormatFor(s.audio) == nullptr; },
       .exitCode = kExitFailure,
       .message = audioEndingRefusal("%s"),
       .shown = [](S s) { return s.audio; }},
  };
  return checks;
}

// Evaluation stops at the first failing row, because refuse ends set-up, so later rows never run.
// A row without shown uses its message as it stands; a row with shown fills the message's
// placeholder with its result.
void runChecks(const Settings& s, const std::vector<SetupCheck>& checks) {
  for (const SetupCheck& check : checks) {
    if (check.fails(s))
      refuse(check.exitCode,
             check.shown == nullptr ? check.message : fillIn(check.message, {check.shown(s)}));
  }
}

}  // namespace kc
