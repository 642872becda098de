#include "wordfile/patterns.h"

#include <algorithm>

#include "prosigns/prosign.h"
#include "util/utf8.h"

namespace kc {

namespace {

void appendEscaped(std::string& out, char32_t c) {
  const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_';
  if (c < 0x80 && !word) out.push_back('\\');
  appendUtf8(out, c);
}

std::string characterClass(std::u32string_view list, int64_t min, int64_t max) {
  std::string out = "[";
  for (char32_t c : list) appendEscaped(out, c);
  out += "]{" + std::to_string(min) + "," + std::to_string(max) + "}";
  return out;
}

constexpr std::string_view kProsignShape = "^<[A-Za-z]{2}>$|^\\^[A-Za-z]{2}$";

}  // namespace

std::string wordPattern(std::u32string& list, int64_t min, int64_t max) {
  const bool question = list.find(U'?') != std::u32string::npos;
  std::erase(list, U'?');
  std::string pattern;
  // An empty class would match nothing anyway; RE2 refuses to build one.
  if (!list.empty()) {
    pattern.push_back('^');
    pattern += characterClass(list, min, max);
    if (question) pattern += "\\?{0,1}";
    pattern += "$|";
  }
  pattern += kProsignShape;
  return pattern;
}

std::string textPattern(std::u32string list, int64_t min, int64_t max) {
  list += U"^<>";
  std::string pattern(1, '^');
  pattern += characterClass(list, min, max);
  pattern += "$";
  return pattern;
}

TokenMatcher::TokenMatcher(const std::string& pattern)
    : re_(std::make_unique<RE2>(pattern, RE2::Quiet)),
      shape_(std::make_unique<RE2>(std::string(kProsignShape), RE2::Quiet)) {}

Verdict TokenMatcher::classify(std::string_view token, bool tooLong) const {
  if (tooLong || !RE2::FullMatch(token, *re_)) return Verdict::kUnmatched;
  const size_t n = countChars(token);
  if ((n == 3 || n == 4) && RE2::FullMatch(token, *shape_) && !ckProsign(token))
    return Verdict::kDrop;
  return Verdict::kAccept;
}

}  // namespace kc
