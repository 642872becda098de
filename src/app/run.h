// The run context: every option value, the values derived from them, the
// two random generators, the shared lists and the console streams. One Run
// lives for one invocation; tests build their own with seeded generators
// and string streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/exitCodes.h"
#include "util/pendingFile.h"
#include "util/random.h"

namespace kc {

inline constexpr std::string_view kProgramName = "keyclacker";
inline constexpr std::string_view kVersion = "1.0";

struct Settings {
  // Option values, under the options' own names.
  std::string inLen, cgLen, repeat;
  int64_t num = 0;
  std::string sufLen, preLen;
  bool random = false;
  std::string sufList, preList, inList, inFile, textFile, outFile, optFile, prosignFile,
      delimiter;
  bool unique = false;
  std::string delimiterNum, lesson;
  int64_t mixedMode = 0;
  bool codeGroups = false, ordered = false, MMR = false;
  std::string cgList;
  int64_t headCopy = 0;
  std::string help, permute;
  bool callSigns = false;
  std::string displayFormat, must, send;
  bool favorLast = false, review = false, cc = false, lessonList = false;

  // Values derived during set-up.
  int64_t inLenMin = 0, inLenMax = 0, cgLenMin = 0, cgLenMax = 0;
  int64_t preLenMin = 0, preLenMax = 0, sufLenMin = 0, sufLenMax = 0;
  int64_t delimMin = 0, delimMax = 0;
  int64_t repeatCount = 1;
  bool scrambleRepeat = false, doubleSpacing = false, tabSpacing = false;
  std::u32string cgChars, preChars, sufChars;
  int64_t lessonMin = 0, lessonMax = 0;
};

struct Console {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
};

// Reads one white-space delimited word; end of input gives "".
std::string readWord(Console& console);

// Thrown to end the run; only main turns it into the process exit code.
struct ExitRequest {
  int code;
};

struct Run {
  Run(Console c, uint64_t seed, uint64_t shuffleSeed, uint64_t walkSeed);

  Settings settings;
  Rng rng;
  Shuffler shuffler;
  Rng walk;  // only for the visiting order of hash containers
  Console console;

  std::string programPath = std::string(kProgramName);
  std::vector<std::string> args;       // command-line arguments after the program path
  std::vector<std::string> remaining;  // arguments left after option parsing

  std::u32string lessonOrder;
  std::unordered_set<char32_t> validChars;
  std::vector<std::string> delimiterList;
  std::unordered_map<char32_t, char32_t> confusedPairs;
  std::vector<std::string> wordList;
  std::unordered_set<std::string> wordSet;
  std::vector<std::string> prosignWords;
  std::unordered_map<std::string, char32_t> prosignCodeOf;
  std::unordered_map<char32_t, std::string> prosignOfCode;

  PendingFile output;  // the output file being written (stream() null when none)
  bool setupOnly = false;  // stop before the generator runs (for exercising the set-up alone)
  int64_t headCopyCount = 0;
};

// Prints the message on the run's standard output and ends the run.
[[noreturn]] void fail(Console& console, int exitCode, std::string_view message);
[[noreturn]] inline void fail(Run& run, int exitCode, std::string_view message) {
  fail(run.console, exitCode, message);
}

// Fills each printf-style placeholder (%s, %d, %c, %v) in turn with the
// next argument, already in text form.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// The system's text for the current errno.
std::string systemError();

}  // namespace kc
