// UTF-8 text and Unicode code points: decoding, encoding, case mapping and
// white space, shared by every reader of user text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kc {

// Decodes UTF-8; every invalid byte becomes U+FFFD, so no input is lost or
// misread as another character.
std::u32string decodeUtf8(std::string_view text);

// Decodes the character at text[i] and advances i past it; an invalid
// sequence is U+FFFD and consumes one byte.
char32_t decodeUtf8At(std::string_view text, size_t& i);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view chars);

// Number of code points in a UTF-8 text (invalid bytes count one each).
size_t countChars(std::string_view text);

// Simple per-character Unicode case mapping.
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
char32_t upperChar(char32_t c);
char32_t lowerChar(char32_t c);

// Unicode white space (the ASCII blanks, U+0085, U+00A0 and the separators).
bool isSpace(char32_t c);
// Removes white space at both ends.
std::string trimSpace(std::string_view text);
// Splits at runs of white space; no empty fields.
std::vector<std::string> splitFields(std::string_view text);
// Splits at every separator, keeping empty fields.
std::vector<std::string> splitAt(std::string_view text, char separator);

}  // namespace kc
