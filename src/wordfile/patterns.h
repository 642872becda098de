// The patterns a word or text file token must fit, and the judgement of a
// token against them.
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kc {

// The word file pattern: the list as a character class repeated min to max
// times, with an optional trailing "?" when the list holds one (every "?" is
// removed from the list), or a supported-looking prosign shape. The list's
// characters are escaped, so each stands for itself.
std::string wordPattern(std::u32string& list, int64_t min, int64_t max);
// The text file pattern: the list plus "^", "<" and ">" as a class
// repeated min to max times.
std::string textPattern(std::u32string list, int64_t min, int64_t max);

enum class Verdict { kAccept, kUnmatched, kDrop };

// Judges one token: not matching the pattern is kUnmatched; a three- or
// four-character prosign shape that is no supported prosign is kDrop.
class TokenMatcher {
 public:
  explicit TokenMatcher(const std::string& pattern);
  bool ok() const { return re_->ok(); }
  Verdict classify(std::string_view token, bool tooLong) const;

 private:
  std::unique_ptr<RE2> re_;
  std::unique_ptr<RE2> shape_;
};

}  // namespace kc
