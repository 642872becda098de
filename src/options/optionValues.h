// The small languages inside option values: min:max ranges and character
// lists with A-C ranges and prosigns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/decimal.h"

namespace kc {

// The pause instruction a web tutor reads as a separate word.
inline constexpr std::string_view kPauseCommand = " |S250 ";

// repeat grammar (case ignored):  value := "R"* decimal
// Leading Rs ask for a scrambled copy first (text practice only).
// The count, or 0 when the decimal is missing or malformed.
int64_t repeatCountOf(std::string_view repeat);

// The -inList value in upper case, as words are matched against it; the
// default A-Za-z stays as it is.
std::string inListUpperCase(std::string_view inList);

// A character a list option may name: A-Z, 0-9 and the fifteen
// punctuation characters.
bool isListChar(char32_t c);

// min:max grammar (white space trimmed at both ends first):
//   value := int [":" [int]]     int := ["+"|"-"] digit+
// One number, or a number and a colon, gives min = max. Throws Refusal
// with exit 99 on a malformed value or max < min.
std::pair<int64_t, int64_t> minmaxSplit(std::string_view label, std::string_view text);

// Expands every "X-Y" range of the list option `name` to the full run of
// characters from X to Y. Throws Refusal with exit 7 on a misplaced "-" or
// a descending range.
std::string expandListRanges(std::string_view text, std::string_view name);

// One range of a list option: the characters after from up to to (from
// itself is already in the list). Throws Refusal with exit 7 when to < from.
std::string charsAfterUpTo(char32_t from, char32_t to);

// One delimiter range field: each character from..to as a delimiter of
// its own. Throws Refusal with exit 7 when to < from.
std::vector<std::string> expandDelimiterRange(char32_t from, char32_t to);

// The characters of the list option `name`: upper-cased, prosigns as
// their codes, ranges expanded, each checked. Throws Refusal with exit 7,
// 98 or 99 on a bad list.
std::u32string checkedListChars(std::string_view text, std::string_view name);

// One plain field of the delimiter option, checked like a list, with each
// "*" as the pause command.
std::string checkedDelimiterField(std::string_view text);

}  // namespace kc
