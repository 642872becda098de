// The supported prosigns and every form each one takes, in one table: how
// it is typed, how it is written out, its one-character internal code and
// its send-group code. Every prosign lookup of the program is derived from
// this table.
#pragma once

#include <cstddef>
#include <string_view>

namespace kc {

struct ProsignRow {
  std::string_view letters;    // "BT": sent as one signal
  std::string_view angle;      // "<BT>": the usual input form, and how output writes it
  std::string_view caret;      // "^BT": for tutors that want it; passes through as typed
  char code;                   // the internal code in lists, pools and generated text
  char sendCode;               // its item in send group 7, or 0 when that group lacks it
  std::string_view alsoInput;  // a further input form converted to the code, or empty
};

// Alphabetical by letters, SOS last. The codes are ASCII punctuation that no
// list keeps as itself: a "(" in a converted list is always AS.
inline constexpr ProsignRow kProsigns[] = {
    {.letters = "AR",
     .angle = "<AR>",
     .caret = "^AR",
     .code = ')',
     .sendCode = '+',
     .alsoInput = "+"},
    {.letters = "AS",
     .angle = "<AS>",
     .caret = "^AS",
     .code = '(',
     .sendCode = 'a',
     .alsoInput = ""},
    {.letters = "BT",
     .angle = "<BT>",
     .caret = "^BT",
     .code = '{',
     .sendCode = '=',
     .alsoInput = "="},
    {.letters = "DU",
     .angle = "<DU>",
     .caret = "^DU",
     .code = '%',
     .sendCode = '-',
     .alsoInput = ""},
    {.letters = "HH",
     .angle = "<HH>",
     .caret = "^HH",
     .code = '#',
     .sendCode = 'h',
     .alsoInput = ""},
    {.letters = "KA",
     .angle = "<KA>",
     .caret = "^KA",
     .code = '}',
     .sendCode = 'k',
     .alsoInput = ""},
    {.letters = "SK",
     .angle = "<SK>",
     .caret = "^SK",
     .code = '[',
     .sendCode = 's',
     .alsoInput = ""},
    {.letters = "SN", .angle = "<SN>", .caret = "^SN", .code = ']', .sendCode = 0, .alsoInput = ""},
    {.letters = "VA", .angle = "<VA>", .caret = "^VA", .code = '!', .sendCode = 0, .alsoInput = ""},
    {.letters = "VE",
     .angle = "<VE>",
     .caret = "^VE",
     .code = '$',
     .sendCode = 'v',
     .alsoInput = ""},
    {.letters = "SOS",
     .angle = "<SOS>",
     .caret = "^SOS",
     .code = '&',
     .sendCode = 0,
     .alsoInput = ""},
};

inline constexpr size_t kProsignCount = std::size(kProsigns);

// The digit zero is written as a slashed zero, and a slashed zero typed in
// a list is the digit: not a prosign, but converted with them.
inline constexpr std::string_view kSlashedZero = "\u00D8";
inline constexpr char kZeroCode = '0';

// The row whose internal code is c, or null.
const ProsignRow* prosignByCode(char32_t c);
// The row whose send-group code is c, or null.
const ProsignRow* prosignBySendCode(char32_t c);
// The row with the angle or caret form `text` (exact, upper case), or null.
const ProsignRow* prosignByForm(std::string_view text);

}  // namespace kc
