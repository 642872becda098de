// Integer option values in the literal syntax the command line accepts.
//
// Grammar:
//   literal := [sign] digits
//   sign    := "+" | "-"
//   digits  := "0x" hex+ | "0X" hex+ | "0o" oct+ | "0O" oct+ | "0b" bin+ | "0B" bin+
//            | "0" oct+ | decimal+
#pragma once

#include <cstdint>
#include <string_view>

namespace kc {

// Reads an integer literal; false when it is not one. outOfRange is set
// (and value clamped) when it is a number beyond 64 bits.
bool parseIntLiteral(std::string_view text, int64_t& value, bool& outOfRange);

}  // namespace kc
