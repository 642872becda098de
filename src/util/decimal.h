// Whole numbers in the plain decimal form that option values such as
// min:max ranges, repeat counts and lessons are written in.
#pragma once

#include <cstdint>
#include <string_view>

namespace kc {

// A decimal integer with an optional sign and nothing else around it.
bool readDecimal(std::string_view text, int64_t& value);

}  // namespace kc
