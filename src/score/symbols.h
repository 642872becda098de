// A key or a copy as the scorer sees it: a sequence of symbols, one per
// Morse character, with a single gap between items (groups or words).
// Everything a learner would not write down is gone: case, the layout of
// spaces, tabs and line feeds, and the pause commands of web tutors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kc {

// Stands between two items in a symbol sequence; never a Morse character.
inline constexpr char32_t kGap = U' ';

// Turns a text into its symbol sequence: upper-cased; prosigns ("<BT>",
// "^BT", "=" for BT, "+" for AR) are one symbol each, their internal code;
// every form of zero is the digit "0"; pause commands such as "|S250" and
// runs of white space are one gap; no gap at either end. `what` names the
// text in messages ("copy copy.txt"). Refuses (exit 3) when the text holds
// a NUL byte or control characters (binary) or is not valid UTF-8. With
// prosignCodes the text is the program's own, whose prosign code characters
// ("{" for BT) are prosigns; otherwise such punctuation is the character.
std::u32string toSymbols(std::string_view text, std::string_view what, bool prosignCodes = false);

// True for the forms a learner may write for the digit zero.
bool isZeroForm(char32_t c);

// How a symbol is written for the learner: "<BT>" for the BT code, "Ø" for
// zero, the character itself otherwise. With plainZero, zero is "0" (for
// command lines and the progress file).
std::string symbolText(char32_t symbol, bool plainZero = false);

// Number of terminal columns symbolText takes.
size_t symbolWidth(char32_t symbol);

// The symbols of a written symbol text (as symbolText writes them); used to
// read characters back from the progress file.
char32_t symbolFromText(std::string_view text);

// A stable 64-bit hash of a symbol sequence (FNV-1a over its UTF-8 form), so
// a practice text and the same text saved from the screen or re-laid out by
// hand find each other; written as 16 hex digits.
std::string symbolHash(std::u32string_view symbols);

}  // namespace kc
