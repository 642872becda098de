// The small languages inside option values: min:max ranges and character
// lists with A-C ranges and prosigns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/run.h"

namespace kc {

// The pause instruction a web tutor reads as a separate word.
inline constexpr std::string_view kPauseCommand = " |S250 ";

// A decimal integer with an optional sign and nothing else around it.
bool readDecimal(std::string_view text, int64_t& value);

// repeat grammar (case ignored):  value := "R"* decimal
// Leading Rs ask for a scrambled copy first (text practice only).
// The count, or 0 when the decimal is missing or malformed.
int64_t repeatCountOf(std::string_view repeat);

// Fills validChars: A-Z, 0-9 and the fifteen punctuation characters.
void fillValidChars(Run& run);

// min:max grammar (white space trimmed at both ends first):
//   value := int [":" [int]]     int := ["+"|"-"] digit+
// One number, or a number and a colon, gives min = max. Ends the run with
// exit 99 on a malformed value or max < min.
std::pair<int64_t, int64_t> minmaxSplit(Run& run, std::string_view label, std::string_view text);

// Expands every "X-Y" range to the full run of characters from X to Y.
// Ends the run with exit 7 on a misplaced "-" or a descending range.
std::string strRangeExpand(Run& run, std::string_view text, std::string_view name);

// One range of a list option: the characters after from up to to (from
// itself is already in the list). Ends the run with exit 7 when to < from.
std::string expandIt(Run& run, char32_t from, char32_t to);

// One delimiter range field: each character from..to as a delimiter of
// its own. Ends the run with exit 7 when to < from.
std::vector<std::string> expandDelimiterRange(Run& run, char32_t from, char32_t to);

// Upper-cases, converts prosigns to codes, expands ranges and checks the
// characters of a list option. For the name "delimiter" the result (with
// each "*" as a pause command) is appended to the delimiter list.
// Ends the run with exit 7, 98 or 99 on a bad list.
std::u32string ckValidListString(Run& run, std::string_view text, std::string_view name);

}  // namespace kc
