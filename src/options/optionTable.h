// The one table of options: each row's name, kind, default, help and the
// field of Settings it sets, with the limits of the values beside them.
// Usage, the help topics, option files, the man page and the completion
// all follow from these rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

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

// Writes every option's default into the settings.
void setDefaults(Settings& settings);

// Converts text as the command line would and assigns the field; returns
// false when the text was not valid (the field is assigned all the same:
// 0 or the nearest end of the range for integers, false for true/false).
bool setOption(Settings& settings, const OptionRow& row, std::string_view text);
// The current value as text: integers in decimal, "true"/"false".
std::string optionValueText(const Settings& settings, const OptionRow& row);

// Reads a true/false value as the command line does ("1", "t", "true",
// "0", "f", "false" and their capitals); false when it is none of them.
bool parseBool(std::string_view text, bool& value);

}  // namespace kc
