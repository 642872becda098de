#include "options/optionValues.h"

#include <algorithm>
#include <charconv>

#include "prosigns/prosignCodes.h"
#include "util/utf8.h"

namespace kc {

void fillValidChars(Run& run) {
  for (char32_t c = 'A'; c <= 'Z'; ++c) run.lists.validChars.insert(c);
  for (char32_t c = '0'; c <= '9'; ++c) run.lists.validChars.insert(c);
  for (char32_t c : U",./?=+@\"'()-:;*") run.lists.validChars.insert(c);
}

bool readDecimal(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  std::string_view digits = text;
  if (digits[0] == '+') digits.remove_prefix(1);
  // One sign at most: +-3 is not a number.
  if (digits.empty() || (text[0] == '+' && digits[0] == '-') || digits[0] == '+' ||
      digits[0] == ' ')
    return false;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && ptr == digits.data() + digits.size();
}

int64_t repeatCountOf(std::string_view repeat) {
  const std::string upper = toUpper(repeat);
  const size_t digits = std::min(upper.find_first_not_of('R'), upper.size());
  int64_t count = 0;
  if (!readDecimal(std::string_view(upper).substr(digits), count)) count = 0;
  return count;
}

std::pair<int64_t, int64_t> minmaxSplit(Run& run, std::string_view label, std::string_view text) {
  const std::string trimmed = trimSpace(text);
  const auto fields = splitAt(trimmed, ':');
  const std::string badFormat = fillIn("\nError: invalid format for option <%s>\n", {label});
  if (fields.size() > 2) fail(run, kExitValue, badFormat);
  int64_t min = 0;
  if (!readDecimal(fields[0], min)) fail(run, kExitValue, badFormat);
  int64_t max = min;
  if (fields.size() == 2 && !fields[1].empty() && !readDecimal(fields[1], max))
    fail(run, kExitValue, badFormat);
  if (max < min)
    fail(run, kExitValue,
         fillIn("\nError: invalid value for option <%s>, max must be >= min <%s>.\n",
                {label, trimmed}));
  return {min, max};
}

namespace {

void checkRangeOrder(Run& run, char32_t from, char32_t to) {
  if (to < from)
    fail(run, kExitListSyntax,
         "\nError: range in an option list is not in ASCII/UTF-8 order: i.e. C-A (invalid) "
         "vs. A-C (correct) \n       Delimiters support ONLY a single range in a field. i.e. "
         "^A-D^ or ^0-3^\n");
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }  // no characters

}  // namespace

std::string expandIt(Run& run, char32_t from, char32_t to) {
  checkRangeOrder(run, from, to);
  std::string out;
  for (char32_t c = from + 1; c <= to; ++c)
    if (!isSurrogate(c)) appendUtf8(out, c);
  return out;
}

std::vector<std::string> expandDelimiterRange(Run& run, char32_t from, char32_t to) {
  checkRangeOrder(run, from, to);
  std::vector<std::string> out;
  for (char32_t c = from; c <= to; ++c) {
    if (isSurrogate(c)) continue;
    std::string one;
    appendUtf8(one, c);
    out.push_back(std::move(one));
  }
  return out;
}

std::string strRangeExpand(Run& run, std::string_view text, std::string_view name) {
  if (text.empty()) return {};
  if (text[0] == '-')
    fail(run, kExitListSyntax,
         fillIn("\nError: \"-\" character(s) at start of list option: %s=%s\n", {name, text}));
  std::string result;
  bool pendingDash = false;
  char32_t previous = 0;
  for (char32_t c : decodeUtf8(text)) {
    if (c == '-') {
      if (pendingDash)
        fail(
            run, kExitListSyntax,
            fillIn("\nError: sequencial \"-\" characters in a list option: %s=%s\n", {name, text}));
      pendingDash = true;
      continue;
    }
    if (pendingDash) {
      // The text cannot begin with "-", so a range always has a first character.
      result += expandIt(run, previous, c);
      pendingDash = false;
      // A chained range (A-C-E) goes on from where the last one ended, so
      // it reads as A to E and no character is lost.
      previous = c;
    } else {
      appendUtf8(result, c);
      previous = c;
    }
  }
  if (pendingDash)
    fail(run, kExitListSyntax,
         fillIn("\nError: trailing \"-\" characters in a list option: %s=%s\n", {name, text}));
  return result;
}

std::u32string ckValidListString(Run& run, std::string_view text, std::string_view name) {
  if (text.find(":\\") != std::string_view::npos)
    fail(run, kExitValue,
         fillIn("\nWarning:\n\nIf you entered a single \"\\\" after an = in option <%s> this "
                "will likely\nconfuse the operating system. Change it to \\/",
                {name}) +
             " or use an option file.\n");
  std::string coded = prosignToCode(toUpper(text));
  if (coded.find_first_of("<>") != std::string::npos)
    fail(run, kExitValue,
         fillIn("\nError: Option <%s> contains an unsupported ProSign or the character \"<\" "
                "or\" >\".\n",
                {name}));
  const std::string expanded = strRangeExpand(run, coded, name);
  const bool isDelimiter = name == "delimiter";
  std::u32string chars = decodeUtf8(expanded);
  for (char32_t c : chars) {
    if (!isDelimiter && c == '*') {
      std::string ch;
      appendUtf8(ch, c);
      fail(run, kExitStar,
           fillIn("\nError: Invalid character <%c>, in option <%s>.\nOnly used in delimiter "
                  "option, as a special case delay for LCWO users.\n",
                  {ch, name}));
    }
    if (!(run.lists.validChars.count(c) != 0 || isDelimiter || c != '^'))
      fail(run, kExitValue,
           fillIn("\nError: Invalid entry in string <%s> for option <%s>.\n",
                  {prosignText(expanded), name}));
  }
  if (isDelimiter) {
    std::string withPauses;
    for (char c : expanded) {
      if (c == '*') {
        // A tutor only reads the pause as a word of its own.
        withPauses += kPauseCommand;
      } else {
        withPauses.push_back(c);
      }
    }
    run.lists.delimiterList.push_back(withPauses);
    return decodeUtf8(withPauses);
  }
  return chars;
}

}  // namespace kc
