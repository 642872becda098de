// Internal one-character codes for prosigns. Inside lists and generated
// text a prosign is a single character so that draws, group lengths and
// line counting treat it as one symbol; the output turns it back into text.
#pragma once

#include <string>
#include <string_view>

namespace kc {

// User text to internal codes: "<BT>" and "=" become "{", "<AR>" and "+"
// become ")", "Ø" becomes "0", and so on. Case-sensitive; callers upper-case.
std::string prosignToCode(std::string_view text);
// The same conversion without the "Ø" pair, for the lesson order.
std::string lessonProsignToCode(std::string_view text);
// Internal codes to output: "{" becomes "<BT>", "0" becomes "Ø", ...
std::string codeToProsign(std::string_view text);
// A list as a person reads it in a message or a listing: prosign codes
// become their text ("{" is "<BT>"); the zero stays "0".
std::string prosignText(std::string_view text);

// True for the characters that stand for a prosign (not the zero).
bool isProsignCode(char32_t c);

// Prosigns read from a file, or typed in a send string, get codes beyond
// the last Unicode character (U+10FFFF). Decoding never yields such a
// value, so no character of any input, not even one of the private-use
// planes, can be taken for a prosign.
inline constexpr char32_t kFirstFileProsignCode = 0x110000;
inline constexpr char32_t kFirstTypedProsignCode = 0x120000;

}  // namespace kc
