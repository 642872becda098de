/*
 * Builds the regular expressions that say which tokens a character list allows, and matches tokens
 * against them. wordPattern and textPattern turn a list and a length range into a TokenPattern.
 * TokenMatcher compiles that pattern with RE2, but when it compiled and min is not negative, it
 * answers with a hand-written class test and keeps the regex as the fallback. On either path, a
 * prosign-shaped token that fails ckProsign is dropped rather than left unmatched.
 */
#include "wordfile/patterns.h"

#include <algorithm>

#include "prosigns/prosign.h"
#include "util/utf8.h"
#include "wordfile/normalizer.h"

namespace kc {

namespace {

// Backslashes every ASCII character that is not a word character, so that ']', '-', '^' or '\'
// stay literal inside the brackets. Non-ASCII characters pass through as UTF-8.
void appendEscaped(std::string& out, char32_t c) {
  const bool word =
      (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  if (c < 0x80 && !word) out.push_back('\\');
  appendUtf8(out, c);
}

// For example, list "ab-" with 1 and 3 gives [ab\-]{1,3}.
std::string characterClass(std::u32string_view list, int64_t min, int64_t max) {
  std::string out = "[";
  for (char32_t c : list) appendEscaped(out, c);
  out += "]{" + std::to_string(min) + "," + std::to_string(max) + "}";
  return out;
}

constexpr std::string_view kProsignShape = "^<[A-Za-z]{2}>$|^\\^[A-Za-z]{2}$";

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The whole token is "<" two ASCII letters ">" or "^" two ASCII letters:
// kProsignShape without the regular expression.
bool hasProsignShapeExactly(std::string_view t) {
  if (t.size() == 4)
    return t[0] == '<' && isAsciiLetter(t[1]) && isAsciiLetter(t[2]) && t[3] == '>';
  if (t.size() == 3) return t[0] == '^' && isAsciiLetter(t[1]) && isAsciiLetter(t[2]);
  return false;
}

}  // namespace

// Removes every '?' from the caller's list, since the list is taken by reference. A '?' in the
// list becomes an optional final question mark, and the prosign shapes are always added as an
// alternative.
TokenPattern wordPattern(std::u32string& list, int64_t min, int64_t max) {
  TokenPattern p;
  p.trailingQuestion = list.find(U'?') != std::u32string::npos;
  std::erase(list, U'?');
  // An empty class would match nothing anyway; RE2 refuses to build one.
  if (!list.empty()) {
    p.regex.push_back('^');
    p.regex += characterClass(list, min, max);
    if (p.trailingQuestion) p.regex += "\\?{0,1}";
    p.regex += "$|";
  }
  p.regex += kProsignShape;
  p.chars = list;
  p.min = min;
  p.max = max;
  p.prosignShapes = true;
  return p;
}

TokenPattern textPattern(std::u32string list, int64_t min, int64_t max) {
  // Adds '^', '<' and '>' to the class itself, so prosign text passes as ordinary characters and
  // no separate shape alternative is built.
  list += U"^<>";
  TokenPattern p;
  p.regex.push_back('^');
  p.regex += characterClass(list, min, max);
  p.regex += "$";
  p.chars = std::move(list);
  p.min = min;
  p.max = max;
  return p;
}

TokenMatcher::TokenMatcher(const TokenPattern& pattern)
    : re_(std::make_unique<RE2>(pattern.regex, RE2::Quiet)),
      shape_(std::make_unique<RE2>(std::string(kProsignShape), RE2::Quiet)),
      min_(pattern.min),
      max_(pattern.max),
      hasClass_(!pattern.chars.empty()),
      trailingQuestion_(pattern.trailingQuestion),
      prosignShapes_(pattern.prosignShapes) {
  // A negative count is no repetition to the regular expression but text;
  // only the regular expression knows what it then means.
  useClassTest_ = re_->ok() && pattern.min >= 0;
  // Splits the class into two parts: ASCII goes into a 128-bit mask, and the rest into a list that
  // is sorted so inClass can use a binary search.
  for (char32_t c : pattern.chars) {
    if (c < 0x80) {
      ascii_[c >> 6] |= uint64_t{1} << (c & 63);
    } else {
      beyondAscii_.push_back(c);
    }
  }
  std::sort(beyondAscii_.begin(), beyondAscii_.end());
  // upperInClass_[b] says whether upper-cased b is in the class; for bytes other than a to z it
  // equals inClass(b).
  for (char32_t b = 0; b < 0x80; ++b)
    upperInClass_[b] = inClass(b >= 'a' && b <= 'z' ? b - 32 : b) ? 1 : 0;
}

bool TokenMatcher::inClass(char32_t c) const {
  if (c < 0x80) return ((ascii_[c >> 6] >> (c & 63)) & 1) != 0;
  return std::binary_search(beyondAscii_.begin(), beyondAscii_.end(), c);
}

bool TokenMatcher::matchesClassTest(std::string_view token) const {
  if (prosignShapes_ && hasProsignShapeExactly(token)) return true;
  if (!hasClass_) return false;
  // Characters of the class, counted, up to an optional last "?" (which is
  // never in a word class).
  int64_t count = 0;
  size_t i = 0;
  while (i < token.size()) {
    const auto b = static_cast<unsigned char>(token[i]);
    // Fast path for bytes that are not lower-case letters, where the table agrees with inClass.
    // Lower-case letters and non-ASCII go through inClass below.
    if (b < 0x80 && upperInClass_[b] != 0 && (b < 'a' || b > 'z')) {
      ++count;
      ++i;
      continue;
    }
    const char32_t c = b < 0x80 ? (++i, b) : decodeUtf8At(token, i);
    if (inClass(c)) {
      ++count;
    } else if (!(trailingQuestion_ && c == '?' && i == token.size())) {
      return false;
    }
  }
  return count >= min_ && count <= max_;
}

Verdict TokenMatcher::classify(std::string_view token, bool tooLong) const {
  if (!useClassTest_) return classifyByRegex(token, tooLong);
  // A token that was cut short is never accepted.
  if (tooLong || !matchesClassTest(token)) return Verdict::kUnmatched;
  if (hasProsignShapeExactly(token) && !ckProsign(token)) return Verdict::kDrop;
  return Verdict::kAccept;
}

// Treats the byte count as the character count, so the token must be ASCII, with allInClass
// supplied by the caller. Only prosign shapes, and tokens that may end in an allowed '?', need the
// full test.
Verdict TokenMatcher::classifyAsciiRest(std::string_view token, bool allInClass) const {
  const size_t n = token.size();
  if (n > kMaxTokenChars) return Verdict::kUnmatched;
  // A prosign shape, or a class word with its trailing question mark: the
  // whole test.
  const bool shape = (n == 3 || n == 4) && (token[0] == '<' || token[0] == '^');
  if (!useClassTest_ || shape || (!allInClass && trailingQuestion_ && token[n - 1] == '?'))
    return classify(token, false);
  const auto count = static_cast<int64_t>(n);
  return allInClass && count >= min_ && count <= max_ ? Verdict::kAccept : Verdict::kUnmatched;
}

// Used when the pattern failed to compile or min is negative. Counting characters lets the second
// regex run only on tokens of three or four characters.
Verdict TokenMatcher::classifyByRegex(std::string_view token, bool tooLong) const {
  if (tooLong || !RE2::FullMatch(token, *re_)) return Verdict::kUnmatched;
  const size_t n = countChars(token);
  if ((n == 3 || n == 4) && RE2::FullMatch(token, *shape_) && !ckProsign(token))
    return Verdict::kDrop;
  return Verdict::kAccept;
}

}  // namespace kc
