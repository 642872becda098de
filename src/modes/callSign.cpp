#include "modes/callSign.h"
#include "core/refusal.h"

#include <algorithm>
#include <vector>

#include "options/optionValues.h"
#include "prosigns/prosignCodes.h"
#include "shaping/delimiters.h"
#include "util/utf8.h"

namespace kc {

namespace {

// What a selection offers for call signs; the letters and digits keep the
// selection's order and duplicates, so a character listed twice is drawn
// twice as often.
struct CallSignChars {
  std::u32string letters;
  std::u32string digits;
  std::vector<std::string> slashSuffixes;
};

bool isLetter(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// What to type instead: the single lesson numbers that pass every check,
// from the first lesson holding a letter other than Q and a digit to the
// last lesson of the order.
std::string lessonHint(const std::u32string& order) {
  const auto letter =
      std::find_if(order.begin(), order.end(), [](char32_t c) { return isLetter(c) && c != U'Q'; });
  const auto digit = std::find_if(order.begin(), order.end(), isDigit);
  if (letter == order.end() || digit == order.end())
    return "Call signs need lesson characters with a letter other than Q and a digit.\n";
  const auto first = std::max(letter, digit) - order.begin() + 1;
  // Where Q and a digit come earlier, that lesson has a letter and a digit
  // too, and the hint must say why it is not the first.
  const auto anyLetter = std::find_if(order.begin(), order.end(), isLetter);
  const bool qFirst = std::max(anyLetter, digit) < std::max(letter, digit);
  return fillIn(
      "Call signs need one lesson number, from %d (the first lesson with a letter %sand "
      "a digit) to %d.\n",
      {std::to_string(first), qFirst ? "other than Q " : "", std::to_string(order.size())});
}

[[noreturn]] void refuseCallSigns(const Settings& s, const Lists& lists,
                                  std::string_view firstLine) {
  refuse(kExitUsage, std::string(firstLine) +
                         fillIn("\n       lesson <%s> characters are: <%s>\n",
                                {s.lesson, prosignText(lists.cgList)}) +
                         lessonHint(lists.lessonOrder));
}

// The texts that may follow a "/": portable, summit and low-power
// operation when their letters are known, then every digit.
std::vector<std::string> slashSuffixesOf(const std::u32string& selection,
                                         const std::u32string& digits) {
  const auto has = [&selection](std::u32string_view letters) {
    return std::all_of(letters.begin(), letters.end(), [&selection](char32_t c) {
      return selection.find(c) != std::u32string::npos;
    });
  };
  std::vector<std::string> list;
  if (!has(U"/")) return list;
  if (has(U"POTA")) list.emplace_back("POTA");
  if (has(U"SOTA")) list.emplace_back("SOTA");
  if (has(U"QRP")) list.emplace_back("QRP");
  if (has(U"P")) list.emplace_back("P");
  if (has(U"M")) {
    list.emplace_back("M");
    list.emplace_back("MM");
  }
  for (char32_t d : digits) list.emplace_back(1, static_cast<char>(d));
  return list;
}

CallSignChars sortSelection(const Settings& s, const Lists& lists) {
  const std::u32string selection = decodeUtf8(lists.cgList);
  CallSignChars chars;
  for (char32_t c : selection) {
    if (isLetter(c)) chars.letters.push_back(c);
    if (isDigit(c)) chars.digits.push_back(c);
  }
  if (chars.letters.empty() || chars.digits.empty())
    refuseCallSigns(
        s, lists,
        "\nError: to use callSigns, the lesson # must be high enough to contain letters and "
        "digits, your's does not.");
  // Positions count characters, so a lesson file with accented letters or
  // other multi-byte characters before them does not shift the check.
  const auto firstLetter = static_cast<int64_t>(
      std::find_if(selection.begin(), selection.end(), isLetter) - selection.begin());
  const auto firstDigit = static_cast<int64_t>(
      std::find_if(selection.begin(), selection.end(), isDigit) - selection.begin());
  int64_t lessonNumber = 0;
  if (!readDecimal(s.lesson, lessonNumber)) lessonNumber = 0;
  if (lessonNumber < firstLetter || lessonNumber < firstDigit)
    refuseCallSigns(
        s, lists,
        fillIn("\nError: to use callSigns, the lesson # must be greater than <%s> letters and "
               "digits, your's does not.",
               {std::to_string(std::max(firstLetter, firstDigit))}));
  if (chars.letters.find_first_not_of(U'Q') == std::u32string::npos)
    refuseCallSigns(
        s, lists,
        "\nError: to use callSigns, the lesson # must be high enough to contain a letter other "
        "than Q.");
  chars.slashSuffixes = slashSuffixesOf(selection, chars.digits);
  return chars;
}

char32_t pick(Rng& rng, const std::u32string& from) {
  return from[static_cast<size_t>(rng.rand(static_cast<int64_t>(from.size())))];
}

// One call sign; the draws follow a fixed order so that a seed gives the
// same call signs on every build.
std::string genCS(Rng& rng, const CallSignChars& chars) {
  std::string sign;
  const int64_t prefixLength = rng.rand(2) + 1;
  for (int64_t k = 0; k < prefixLength; ++k) {
    char32_t letter = pick(rng, chars.letters);
    // Real call signs do not start with Q: those are the Q codes.
    while (k == 0 && letter == U'Q') letter = pick(rng, chars.letters);
    sign.push_back(static_cast<char>(letter));
  }
  const auto digit = static_cast<char>(pick(rng, chars.digits));
  sign.push_back(digit);
  const int64_t suffixLength = rng.rand(3) + 1;
  for (int64_t k = 0; k < suffixLength; ++k)
    sign.push_back(static_cast<char>(pick(rng, chars.letters)));

  const auto& suffixes = chars.slashSuffixes;
  if (suffixes.empty() || rng.rand(9) != 0) return sign;
  // "/5" after a 5 would repeat the call sign's own digit; when every
  // entry starts with that digit the call sign goes without a slash part.
  const bool anyOther = std::any_of(suffixes.begin(), suffixes.end(),
                                    [digit](const std::string& e) { return e[0] != digit; });
  if (!anyOther) return sign;
  const auto count = static_cast<int64_t>(suffixes.size());
  const std::string* entry = &suffixes[static_cast<size_t>(rng.rand(count))];
  while ((*entry)[0] == digit) entry = &suffixes[static_cast<size_t>(rng.rand(count))];
  sign.push_back('/');
  sign += *entry;
  return sign;
}

}  // namespace

std::string makeCallSign(Rng& rng) {
  static const CallSignChars kAll = [] {
    CallSignChars chars{U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", U"0123456789", {}};
    chars.slashSuffixes = slashSuffixesOf(chars.letters + chars.digits + U"/", chars.digits);
    return chars;
  }();
  return genCS(rng, kAll);
}

std::string doCallSigns(const Settings& s, const Lists& lists, Random& random,
                        Console& /*console*/) {
  Rng& rng = random.rng;
  const CallSignChars chars = sortSelection(s, lists);
  std::string text;
  for (int64_t n = 0; n < s.num; ++n) {
    const std::string sign = genCS(rng, chars);
    for (int64_t r = 0; r < lists.repeatCount; ++r) {
      text += sign;
      text.push_back(' ');
    }
    // The coin is drawn after every call sign, whatever random says.
    if (s.delimMin > 0 && rng.flipFlop()) {
      appendDelimitersFresh(s, rng, lists.delimiterList, text);
      text.push_back(' ');
    }
  }
  return text;
}

}  // namespace kc
