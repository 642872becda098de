/*
 * Parses a whole string as a signed 64-bit integer with an optional sign and a base prefix: 0x, 0o
 * or 0b, or a bare leading 0 for octal. It succeeds only when every character after the prefix is
 * a digit of that base. A value beyond the int64 range sets outOfRange and clamps value to the
 * nearest limit.
 */
#include "options/intLiteral.h"

#include <charconv>
#include <limits>

namespace kc {

bool parseIntLiteral(std::string_view text, int64_t& value, bool& outOfRange) {
  outOfRange = false;
  value = 0;
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // A lone 0 stays base 10, while 017 reads as octal, giving 15.
  if (s.size() >= 2 && s[0] == '0') {
    const char p = s[1];
    if (p == 'x' || p == 'X') {
      base = 16;
      s.remove_prefix(2);
    } else if (p == 'o' || p == 'O') {
      base = 8;
      s.remove_prefix(2);
    } else if (p == 'b' || p == 'B') {
      base = 2;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
  }
  if (s.empty()) return false;
  // Accumulate as unsigned so that the most negative value fits.
  uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (ptr != s.data() + s.size()) return false;
  if (s[0] == '+' || s[0] == '-') return false;
  // The magnitude 2^63 is allowed only when negative, so -9223372036854775808 parses to the int64
  // minimum.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (ec == std::errc::result_out_of_range || magnitude > limit) {
    outOfRange = true;
    value = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return false;
  }
  if (ec != std::errc()) return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace kc
