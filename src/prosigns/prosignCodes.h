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

// File prosigns get codes from the private-use plane so that they never
// equal a character the user can list.
inline constexpr char32_t kFirstFileProsignCode = 0xF0000;

}  // namespace kc
