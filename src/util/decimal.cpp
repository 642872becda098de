/*
 * Parses a whole string as a signed decimal integer through std::from_chars, which accepts a
 * leading minus but no plus, so one plus is stripped by hand first.
 */
#include "util/decimal.h"

#include <charconv>

namespace kc {

bool readDecimal(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  std::string_view digits = text;
  if (digits[0] == '+') digits.remove_prefix(1);
  // One sign at most: +-3 is not a number.
  if (digits.empty() || (text[0] == '+' && digits[0] == '-') || digits[0] == '+' ||
      digits[0] == ' ')
    return false;
  // Overflow of int64_t or any trailing byte, as in "12 " or "12x", gives false.
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return ec == std::errc() && ptr == digits.data() + digits.size();
}

}  // namespace kc
