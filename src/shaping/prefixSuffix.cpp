/*
 * Builds a random prefix or suffix from the affix's character list, picking each character on its
 * own and redrawing the length bound before each one.
 */
#include "shaping/prefixSuffix.h"

#include "util/utf8.h"

namespace kc {

std::string ixStr(const Settings& s, const Lists& lists, Rng& rng, Affix affix) {
  const bool suffix = affix == Affix::kSuffix;
  const std::u32string& chars = suffix ? lists.sufChars : lists.preChars;
  const int64_t min = suffix ? s.sufLenMin : s.preLenMin;
  const int64_t max = suffix ? s.sufLenMax : s.preLenMax;
  std::string out;
  // An empty character list gives an empty string, even with a minimum above zero.
  if (chars.empty()) return out;
  const auto size = static_cast<int64_t>(chars.size());
  if (min == max) {
    for (int64_t k = 0; k < max; ++k) appendUtf8(out, chars[static_cast<size_t>(rng.rand(size))]);
    return out;
  }
  for (int64_t k = 0;; ++k) {
    // Stops at the first k at or above this pass's bound.
    const int64_t bound = rng.rand(max - min + 1) + min;
    if (k >= bound) return out;
    appendUtf8(out, chars[static_cast<size_t>(rng.rand(size))]);
  }
}

}  // namespace kc
