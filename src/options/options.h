// The options and our own command-line parser.
//
// Command-line grammar:
//   arg      := "-" name ["=" value] | "--" name ["=" value]
//   A text or integer option without "=" takes the next argument as value.
//   A true/false option alone is true; it never takes the next argument.
//   Parsing stops at the first argument that is not "-..." or is "-" alone;
//   "--" alone ends the options and is dropped. The last of repeated options
//   wins. Integers follow literal syntax: sign, then 0x / 0o / 0 / 0b prefix.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"

namespace kc {

enum class OptionKind { kText, kInt, kBool };

struct OptionRow {
  std::string_view name;
  OptionKind kind;
  std::string_view defaultValue;
  std::string help;
  std::string Settings::*text = nullptr;
  int64_t Settings::*integer = nullptr;
  bool Settings::*flag = nullptr;
};

// The limits of option values, each beside the option it bounds. Groups
// and words are built in memory, so an absurd maximum would exhaust it.
inline constexpr int64_t kMaxNum = 5000;       // num
inline constexpr int64_t kMaxMixedMode = 20;   // mixedMode
inline constexpr int64_t kMaxInLen = 60;       // inLen, the max
inline constexpr int64_t kMaxCgLen = 1000;     // cgLen, the max
inline constexpr int64_t kMaxAffixLen = 20;    // preLen and sufLen, the max
inline constexpr int64_t kMaxRepeat = 20;      // repeat
inline constexpr int64_t kMaxDelimiters = 20;  // delimiterNum, the max
inline constexpr int64_t kMinWpm = 5;          // wpm
inline constexpr int64_t kMaxWpm = 100;        // wpm
inline constexpr int64_t kMinTone = 100;       // tone, Hz
inline constexpr int64_t kMaxTone = 3000;      // tone, Hz: below half the lowest sample rate
inline constexpr int64_t kMaxMinutes = 600;    // minutes

// The options in registration order.
const std::vector<OptionRow>& optionTable();
// The options sorted by name in byte order (MMR first).
std::vector<const OptionRow*> optionsByName();
// The row of a registered option, or null.
const OptionRow* findOption(std::string_view name);
// For a name that is no option: "did you mean -num?" naming the closest
// options, each after `mark`; empty when none is close.
std::string closestNames(std::string_view name, std::string_view mark = "-");

// Writes every option's default into the settings.
void setDefaults(Settings& settings);

// Converts text as the command line would and assigns the field; returns
// false when the text was not valid (the field is assigned all the same:
// 0 or the nearest end of the range for integers, false for true/false).
bool setOption(Settings& settings, const OptionRow& row, std::string_view text);
// The current value as text: integers in decimal, "true"/"false".
std::string optionValueText(const Settings& settings, const OptionRow& row);

// Reads an integer literal; false when it is not one. outOfRange is set
// (and value clamped) when it is a number beyond 64 bits.
bool parseIntLiteral(std::string_view text, int64_t& value, bool& outOfRange);

struct ParseResult {
  int numSet = 0;  // options set by this parse
  std::vector<std::string> remaining;
};

// Parses the arguments into run.settings. A refused command line prints
// the parser's message and the usage text and ends the run with exit 2;
// "-h" prints the usage text and ends it with exit 0.
ParseResult parseArgs(Run& run, const std::vector<std::string>& args);

// "Usage of" line and closing text on standard output, the option list on
// standard error, followed there by afterList (a refusal repeated where the
// long list has not pushed it off the screen). Does not end the run.
void printUsage(Run& run, std::string_view afterList = {});

// The option list on the given stream, sorted by name.
void printOptionList(std::ostream& out);

// Quotes a text with escapes, as the parser's messages show values.
std::string quoteText(std::string_view text);
// The same escapes without the quotes, for a value shown between < and >.
std::string escapedText(std::string_view text);

}  // namespace kc
