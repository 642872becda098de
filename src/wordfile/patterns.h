// The patterns a word or text file token must fit, and the judgement of a
// token against them. A pattern is kept both as a regular expression, which
// states its meaning, and as a class test (a set of characters, a length
// range, an optional trailing question mark, the prosign shapes), which
// decides the same in a few nanoseconds; the regular expression is used
// only where the class test cannot stand in for it.
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wordfile/normalizer.h"

namespace kc {

struct TokenPattern {
  std::string regex;
  std::u32string chars;           // the character class
  int64_t min = 0, max = 0;       // how many class characters
  bool trailingQuestion = false;  // one "?" may follow
  bool prosignShapes = false;     // "<" or "^" with two ASCII letters match as well
};

// The word file pattern: the list as a character class repeated min to max
// times, with an optional trailing "?" when the list holds one (every "?" is
// removed from the list), or a supported-looking prosign shape. The list's
// characters are escaped, so each stands for itself.
TokenPattern wordPattern(std::u32string& list, int64_t min, int64_t max);
// The text file pattern: the list plus "^", "<" and ">" as a class
// repeated min to max times.
TokenPattern textPattern(std::u32string list, int64_t min, int64_t max);

enum class Verdict { kAccept, kUnmatched, kDrop };

// Judges one token: not matching the pattern is kUnmatched; a three- or
// four-character prosign shape that is no supported prosign is kDrop.
// Tokens are valid UTF-8, as the normaliser makes them.
class TokenMatcher {
 public:
  explicit TokenMatcher(const TokenPattern& pattern);
  // False when the regular expression does not compile; then no token
  // matches.
  bool ok() const { return re_->ok(); }
  Verdict classify(std::string_view token, bool tooLong) const;
  // The same judgement through the regular expression alone.
  Verdict classifyByRegex(std::string_view token, bool tooLong) const;

  // For the scan of plain ASCII tokens: whether byte b, upper-cased, is in
  // the class.
  bool asciiUpperInClass(unsigned char b) const { return upperInClass_[b] != 0; }
  // The judgement of a token of ASCII bytes (any length), given whether
  // every byte is in the class: classify() without looking at the bytes
  // again in the usual cases.
  Verdict classifyAscii(std::string_view token, bool allInClass) const {
    // Here, in line, what nearly every token needs: no prosign shape and
    // no trailing question mark to look at, only the class and the length.
    const size_t n = token.size();
    const bool shape = (n == 3 || n == 4) && (token[0] == '<' || token[0] == '^');
    if (useClassTest_ && !shape && n <= kMaxTokenChars) {
      if (allInClass) {
        const auto count = static_cast<int64_t>(n);
        return count >= min_ && count <= max_ ? Verdict::kAccept : Verdict::kUnmatched;
      }
      if (!trailingQuestion_ || token[n - 1] != '?') return Verdict::kUnmatched;
    }
    return classifyAsciiRest(token, allInClass);
  }

 private:
  Verdict classifyAsciiRest(std::string_view token, bool allInClass) const;
  bool inClass(char32_t c) const;
  bool matchesClassTest(std::string_view token) const;

  std::unique_ptr<RE2> re_;
  std::unique_ptr<RE2> shape_;
  bool useClassTest_ = false;
  uint64_t ascii_[2] = {0, 0};  // bit c: ASCII character c is in the class
  uint8_t upperInClass_[256] = {};
  std::vector<char32_t> beyondAscii_;  // sorted
  int64_t min_ = 0, max_ = 0;
  bool hasClass_ = false;
  bool trailingQuestion_ = false;
  bool prosignShapes_ = false;
};

}  // namespace kc
