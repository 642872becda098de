// Reading the key and the copy to be scored: whole text files of a sane
// size, refused with a message that says what is wrong with which file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kc {

// Far beyond any practice text (5,000 groups are about 30 kB), small
// enough to score in well under a second.
inline constexpr size_t kMaxScoreTextBytes = size_t{16} << 20;

// Reads the file named path and returns its symbols (toSymbols). `what` is
// "key" or "copy". Refuses (exit 3) when the file cannot be read, is
// larger than kMaxScoreTextBytes, is not UTF-8 text, or holds no character.
std::u32string readScoreText(const std::string& path, std::string_view what);

}  // namespace kc
