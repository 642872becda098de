// The Morse code of every character the program keys, and the reader that
// turns practice text (as the learner sees it) into keyed items: characters,
// prosigns, pauses and word gaps. The table lives in morseCode.cpp, in one
// place; everything else asks it through morseOf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kc {

// The code of one character as dots and dashes (".-"), or none when the
// character has no Morse code. Lower-case letters are looked up as their
// upper-case forms; "Ø" is the slashed zero of practice text, keyed as 0.
std::optional<std::string_view> morseOf(char32_t c);

// One step of a keyed text.
struct KeyItem {
  enum class Kind {
    kSymbol,     // a character or a prosign: code holds its dots and dashes
    kWordGap,    // a run of white space
    kPause,      // "|S" and digits: pauseMs of silence
    kUnkeyable,  // a character with no code: character holds it
  };
  Kind kind = Kind::kSymbol;
  std::string code;
  uint64_t pauseMs = 0;
  char32_t character = 0;
  size_t begin = 0, end = 0;  // byte range of the item in the text
};

// Walks a practice text item by item, holding nothing but its position, so
// that a text of any length is keyed without a list of items in memory.
//
// Grammar, tried in this order at each position:
//   white space run            -> word gap (space, tab, line feed, ...)
//   "|S" digits  ("|s" too)    -> pause of that many milliseconds
//   "<" 2 or 3 letters ">"     -> prosign: the letters' codes run together
//   "^SOS" | "^" 2 letters     -> prosign, caret form, the same
//   any other character        -> its code, or unkeyable
class KeyReader {
 public:
  explicit KeyReader(std::string_view text) : text_(text) {}
  // Reads the next item; false at the end of the text.
  bool next(KeyItem& item);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// True when the text holds a character or a prosign to key; false for a
// text of blanks and pauses only, whose audio would be silence.
bool keysAnySymbol(std::string_view text);

// Every character of the text that cannot be keyed, each once, in the order
// of first appearance (empty when the whole text can be keyed).
std::u32string unkeyableChars(std::string_view text);

// Where the practice text's characters came from, for the refusal's advice.
enum class TextSource {
  kListsAndFiles,  // the lessons, lists and files of the other modes
  kSendString,     // the learner's own string of sending practice
};

// The message that refuses a text holding unkeyable characters, naming each
// once (invisible ones by code point) and saying where to leave them out,
// or "" when every character of the text has a Morse code.
std::string unkeyableMessage(std::string_view text, TextSource source = TextSource::kListsAndFiles);

}  // namespace kc
