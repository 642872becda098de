/*
 * Checks and expands the text inside option values: min:max pairs, repeat counts and character
 * lists. A list value goes through one fixed sequence in checkedListText: upper-casing, prosign
 * names to codes, refusal of any leftover angle bracket, X-Y ranges expanded, then each character
 * checked. checkedListChars and checkedDelimiterField are thin wrappers over that sequence.
 * Malformed lists, ranges and min:max values end in refuse, with an exit code chosen per fault.
 */
#include "options/optionValues.h"

#include <algorithm>

#include "core/console.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "prosigns/prosignCodes.h"
#include "util/utf8.h"

namespace kc {

// Only upper-case letters pass, so list text is upper-cased before it reaches this check.
bool isListChar(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::u32string_view(U",./?=+@\"'()-:;*").find(c) != std::u32string_view::npos;
}

// digits is the index of the first character that is not R. For example, "rr3" becomes "RR3", the
// decimal "3" is read and 3 is returned; any readDecimal failure gives 0.
int64_t repeatCountOf(std::string_view repeat) {
  const std::string upper = toUpper(repeat);
  const size_t digits = std::min(upper.find_first_not_of('R'), upper.size());
  int64_t count = 0;
  if (!readDecimal(std::string_view(upper).substr(digits), count)) count = 0;
  return count;
}

// Upper-casing the default would give "A-ZA-Z", which loses the lower-case letters it names.
std::string inListUpperCase(std::string_view inList) {
  return inList == "A-Za-z" ? std::string(inList) : toUpper(inList);
}

// "2:5" gives (2,5); "4" and "4:" both give (4,4); "5:2" and "1:2:3" are refused.
std::pair<int64_t, int64_t> minmaxSplit(std::string_view label, std::string_view text) {
  const std::string trimmed = trimSpace(text);
  const auto fields = splitAt(trimmed, ':');
  const std::string badFormat = fillIn("\nError: invalid format for option <%s>\n", {label});
  if (fields.size() > 2) refuse(kExitValue, badFormat);
  int64_t min = 0;
  if (!readDecimal(fields[0], min)) refuse(kExitValue, badFormat);
  int64_t max = min;
  if (fields.size() == 2 && !fields[1].empty() && !readDecimal(fields[1], max))
    refuse(kExitValue, badFormat);
  if (max < min)
    refuse(kExitValue, fillIn("\nError: invalid value for option <%s>, max must be >= min <%s>.\n",
                              {label, trimmed}));
  return {min, max};
}

namespace {

void checkRangeOrder(char32_t from, char32_t to) {
  // Equal ends pass, so "A-A" adds nothing after A.
  if (to < from)
    refuse(kExitListSyntax,
           "\nError: range in an option list is not in ASCII/UTF-8 order: i.e. C-A (invalid) "
           "vs. A-C (correct) \n       Delimiters support ONLY a single range in a field. i.e. "
           "^A-D^ or ^0-3^\n");
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }  // no characters

}  // namespace

std::string charsAfterUpTo(char32_t from, char32_t to) {
  checkRangeOrder(from, to);
  std::string out;
  // Starts after from because from was already appended, so A to D appends "BCD"; surrogate code
  // points are skipped.
  for (char32_t c = from + 1; c <= to; ++c)
    if (!isSurrogate(c)) appendUtf8(out, c);
  return out;
}

std::vector<std::string> expandDelimiterRange(char32_t from, char32_t to) {
  checkRangeOrder(from, to);
  std::vector<std::string> out;
  // Unlike charsAfterUpTo, this includes from and makes each character a string of its own: A to C
  // gives "A", "B", "C".
  for (char32_t c = from; c <= to; ++c) {
    if (isSurrogate(c)) continue;
    std::string one;
    appendUtf8(one, c);
    out.push_back(std::move(one));
  }
  return out;
}

std::string expandListRanges(std::string_view text, std::string_view name) {
  if (text.empty()) return {};
  // So "-A" is refused here rather than read as a range with no start.
  if (text[0] == '-')
    refuse(kExitListSyntax,
           fillIn("\nError: \"-\" character(s) at start of list option: %s=%s\n", {name, text}));
  std::string result;
  bool pendingDash = false;
  char32_t previous = 0;
  for (char32_t c : decodeUtf8(text)) {
    // A dash only marks a pending range; in "A--C", a second dash arrives while one is pending and
    // is refused.
    if (c == '-') {
      if (pendingDash)
        refuse(
            kExitListSyntax,
            fillIn("\nError: sequencial \"-\" characters in a list option: %s=%s\n", {name, text}));
      pendingDash = true;
      continue;
    }
    if (pendingDash) {
      // The text cannot begin with "-", so a range always has a first character.
      result += charsAfterUpTo(previous, c);
      pendingDash = false;
      // A chained range (A-C-E) goes on from where the last one ended, so
      // it reads as A to E and no character is lost.
      previous = c;
    } else {
      appendUtf8(result, c);
      previous = c;
    }
  }
  // A dash with nothing after it, as in "AB-", is refused rather than dropped.
  if (pendingDash)
    refuse(kExitListSyntax,
           fillIn("\nError: trailing \"-\" characters in a list option: %s=%s\n", {name, text}));
  return result;
}

namespace {

// The characters of a list option, prosigns as codes and ranges expanded;
// each checked, the pause "*" only where a delimiter may have it.
std::string checkedListText(std::string_view text, std::string_view name, bool isDelimiter) {
  // This looks for the two-character sequence of a colon followed by a backslash anywhere in the
  // text.
  if (text.find(":\\") != std::string_view::npos)
    refuse(kExitValue,
           fillIn("\nWarning:\n\nIf you entered a single \"\\\" after an = in option <%s> this "
                  "will likely\nconfuse the operating system. Change it to \\/",
                  {name}) +
               " or use an option file.\n");
  // Upper-casing comes before range expansion, so "a-c" is read as "A-C"; any "<" or ">" still
  // present after prosign conversion is refused.
  std::string coded = prosignToCode(toUpper(text));
  if (coded.find_first_of("<>") != std::string::npos)
    refuse(kExitValue,
           fillIn("\nError: Option <%s> contains an unsupported ProSign or the character \"<\" "
                  "or\" >\".\n",
                  {name}));
  std::string expanded = expandListRanges(coded, name);
  for (char32_t c : decodeUtf8(expanded)) {
    if (!isDelimiter && c == '*') {
      std::string ch;
      appendUtf8(ch, c);
      refuse(kExitStar,
             fillIn("\nError: Invalid character <%c>, in option <%s>.\nOnly used in delimiter "
                    "option, as a special case delay for LCWO users.\n",
                    {ch, name}));
    }
    if (!(isListChar(c) || isDelimiter || c != '^'))
      refuse(kExitValue, fillIn("\nError: Invalid entry in string <%s> for option <%s>.\n",
                                {prosignText(expanded), name}));
  }
  return expanded;
}

}  // namespace

std::u32string checkedListChars(std::string_view text, std::string_view name) {
  return decodeUtf8(checkedListText(text, name, false));
}

std::string checkedDelimiterField(std::string_view text) {
  std::string withPauses;
  // Iterating bytes is enough to find "*", because no byte of a multi-byte UTF-8 character equals
  // an ASCII byte.
  for (char c : checkedListText(text, "delimiter", true)) {
    if (c == '*') {
      // A tutor only reads the pause as a word of its own.
      withPauses += kPauseCommand;
    } else {
      withPauses.push_back(c);
    }
  }
  return withPauses;
}

}  // namespace kc
