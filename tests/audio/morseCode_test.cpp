// The Morse table and the reader of practice text: what each piece of text
// is keyed as, and which characters are refused.
#include "audio/morseCode.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace kc {
namespace {

// Items in a compact form: codes of characters, "/" for a word gap, "|250"
// for a pause, "!#" for an unkeyable "#"; separated by spaces.
std::string keyedForm(std::string_view text) {
  // keyedForm asks the reader for items until next returns false, and joins them with single
  // spaces. No space goes before the first item, so an empty text gives "" and " E " gives "/ .
  // /".
  std::string form;
  KeyReader reader(text);
  KeyItem item;
  while (reader.next(item)) {
    if (!form.empty()) form += ' ';
    switch (item.kind) {
      case KeyItem::Kind::kSymbol:
        // A prosign is one symbol item whose code is the whole run, so "<AR>" appends ".-.-." with
        // no spaces inside it.
        form += item.code;
        break;
      case KeyItem::Kind::kWordGap:
        form += '/';
        break;
      case KeyItem::Kind::kPause:
        // Only the number of milliseconds is kept, so "|S250" and "|s250" both show as "|250".
        form += "|" + std::to_string(item.pauseMs);
        break;
      case KeyItem::Kind::kUnkeyable:
        // item.character is one code point, and it is turned back into UTF-8 so that the form
        // stays readable: "#" shows as "!#".
        form += "!" + encodeUtf8(std::u32string(1, item.character));
        break;
    }
  }
  return form;
}

TEST(MorseCode, KeyedForms) {
  struct Case {
    const char* name;
    std::string text;
    std::string keyed;
  };
  // Worked readings: "A |S250 B" gives ".- / |250 / -...", because the blanks around a pause are
  // word gaps of their own. "^SKA" gives "...-.- .-", because a caret joins only two letters. A
  // pause number too long to be meant leaves "|" unkeyable, and "S" and each "9" (----.) are keyed
  // as plain characters. "Á" and "Ó" reuse the codes of "Å" and "Ö".
  const Case cases[] = {
      {.name = "letters and a word gap", .text = "CQ DE", .keyed = "-.-. --.- / -.. ."},
      {.name = "lower case as upper", .text = "cq", .keyed = "-.-. --.-"},
      {.name = "digits", .text = "1290", .keyed = ".---- ..--- ----. -----"},
      {.name = "slashed zero is zero", .text = "Ø0ø", .keyed = "----- ----- -----"},
      {.name = "punctuation",
       .text = ".,?'!/()&:;=+-_\"$@",
       .keyed = ".-.-.- --..-- ..--.. .----. -.-.-- -..-. -.--. -.--.- .-... ---... -.-.-. "
                "-...- .-.-. -....- ..--.- .-..-. ...-..- .--.-."},
      {.name = "national letters",
       .text = "ÀÅÄÆÇÉÈÑÖÜ",
       .keyed = ".--.- .--.- .-.- .-.- -.-.. ..-.. .-..- --.-- ---. ..--"},
      {.name = "acute A and O share A-ring's and O-umlaut's codes",
       .text = "ÁáÓ",
       .keyed = ".--.- .--.- ---."},
      {.name = "esperanto and nordic letters",
       .text = "ĈĜĤĴŜŬÐÞ",
       .keyed = "-.-.. --.-. ---- .---. ...-. ..-- ..--. .--.."},
      {.name = "polish letters and sharp s",
       .text = "ŁŚŹŻĄĘĆŃÓß",
       .keyed = ".-..- ...-... --..-. --..- .-.- ..-.. -.-.. --.-- ---. ...--.."},
      {.name = "angle prosigns run together",
       .text = "<AR><AS><BT><KA><SK><SN>",
       .keyed = ".-.-. .-... -...- -.-.- ...-.- ...-."},
      {.name = "more angle prosigns",
       .text = "<HH> <VE> <VA> <DU> <SOS>",
       .keyed = "........ / ...-. / ...-.- / -....- / ...---..."},
      {.name = "a prosign outside the usual list", .text = "<KN>", .keyed = "-.--."},
      {.name = "lower-case prosign", .text = "<bt>", .keyed = "-...-"},
      {.name = "caret prosigns", .text = "^SK ^sos ^AR", .keyed = "...-.- / ...---... / .-.-."},
      {.name = "caret SOS ends the text", .text = "^SOS", .keyed = "...---..."},
      {.name = "two-letter caret prosign ends the text", .text = "^SK", .keyed = "...-.-"},
      {.name = "three-letter angle prosign ends the text", .text = "<SOS>", .keyed = "...---..."},
      {.name = "caret takes two letters", .text = "^SKA", .keyed = "...-.- .-"},
      {.name = "pause", .text = "A |S250 B", .keyed = ".- / |250 / -..."},
      {.name = "pause in lower case, no space", .text = "A|s40B", .keyed = ".- |40 -..."},
      {.name = "white space runs are one gap",
       .text = "A \t\n\n  B\r\nC",
       .keyed = ".- / -... / -.-."},
      {.name = "leading and trailing space", .text = " E ", .keyed = "/ . /"},
      {.name = "broken prosigns are characters",
       .text = "<B> <ABCD> ^A",
       .keyed = "!< -... !> / !< .- -... -.-. -.. !> / !^ .-"},
      {.name = "bar without a pause", .text = "|S |X", .keyed = "!| ... / !| -..-"},
      {.name = "unkeyable characters", .text = "A#B~", .keyed = ".- !# -... !~"},
      {.name = "a pause too long to be meant",
       .text = "|S99999999999999999999",
       .keyed = "!| ... ----. ----. ----. ----. ----. ----. ----. ----. ----. ----. ----. ----. "
                "----. ----. ----. ----. ----. ----. ----. ----."},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the case's name; the later tables use it for the same
    // reason.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyedForm(c.text), c.keyed);
  }
}

TEST(MorseCode, ItemsKnowTheirPlaceInTheText) {
  // Every item carries a range [begin, end) in the text. In this text A is [0,1), B is [1,2), the
  // single blank is [2,3), <BT> is [3,7), the two blanks make one gap [7,9), and |S250 is [9,14).
  KeyReader reader("AB <BT>  |S250");
  KeyItem item;
  std::vector<std::pair<size_t, size_t>> ranges;
  while (reader.next(item)) ranges.emplace_back(item.begin, item.end);
  const std::vector<std::pair<size_t, size_t>> expected = {{0, 1}, {1, 2}, {2, 3},
                                                           {3, 7}, {7, 9}, {9, 14}};
  EXPECT_EQ(ranges, expected);
}

TEST(MorseCode, UnkeyableCharactersEachOnceInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string found;
  };
  // unkeyableChars lists each refused code point once, in the order it is first met: "#A#~B~#"
  // gives "#~". A broken prosign gives its brackets, and a byte that is not valid UTF-8 gives
  // U+FFFD.
  const Case cases[] = {
      {.name = "all keyable", .text = "CQ <BT> Ø |S250 ^SK é", .found = U""},
      {.name = "empty text", .text = "", .found = U""},
      {.name = "repeats reported once", .text = "#A#~B~#", .found = U"#~"},
      {.name = "brackets of a broken prosign", .text = "<QQQQ>", .found = U"<>"},
      {.name = "letters of other scripts", .text = "ЖAΩ", .found = U"ЖΩ"},
      {.name = "invalid UTF-8", .text = "A\xff", .found = U"\uFFFD"},
      {.name = "characters taken for prosign codes are keyed as themselves",
       .text = "({}[]%",
       .found = U"{}[]%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unkeyableChars(c.text), c.found);
  }
}

// Only a character or a prosign makes a sound: blanks and pauses alone
// would make a file of silence.
TEST(MorseCode, KeysAnySymbolOnlyForCharactersAndProsigns) {
  struct Case {
    const char* name;
    std::string text;
    bool keys;
  };
  // keysAnySymbol is true only when at least one character or prosign would be keyed. Blanks,
  // pauses and unkeyable characters alone all give false.
  const Case cases[] = {
      {.name = "empty", .text = "", .keys = false},
      {.name = "blanks and line feeds", .text = " \t\n \n", .keys = false},
      {.name = "pauses", .text = "|S250 |s1000\n", .keys = false},
      {.name = "unkeyable only", .text = "# ~", .keys = false},
      {.name = "one letter after blanks", .text = "   E", .keys = true},
      {.name = "a prosign", .text = " <SK> ", .keys = true},
      {.name = "a caret prosign after a pause", .text = "|S250 ^BT", .keys = true},
      {.name = "slashed zero", .text = "\u00D8", .keys = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keysAnySymbol(c.text), c.keys);
  }
}

// The refusal names each unkeyable character once, as a learner can read
// it: invisible and combining characters by their code point.
TEST(MorseCode, UnkeyableMessageShowsEachCharacterOnce) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;  // "" when the text can be keyed
  };
  // Printable characters appear as they are, even from another script, like U+0416. Control,
  // zero-width and combining characters, and invalid bytes, appear as "U+" with four hex digits.
  const Case cases[] = {
      {.name = "all keyable", .text = "CQ <BT> K", .shown = ""},
      {.name = "repeats once, in order", .text = "CQ # DE ~ #", .shown = "# ~"},
      {.name = "control character", .text = "A\x7f", .shown = "U+007F"},
      {.name = "zero-width space", .text = "A\u200bB", .shown = "U+200B"},
      {.name = "combining accent", .text = "A\u0301", .shown = "U+0301"},
      {.name = "invalid UTF-8", .text = "A\xff", .shown = "U+FFFD"},
      {.name = "letter of another script", .text = "\u0416", .shown = "\u0416"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A text with nothing refused gives an empty string, not a message. Otherwise the shown
    // characters are joined by single spaces inside the angle brackets.
    const std::string expected =
        c.shown.empty() ? ""
                        : "\nError: no Morse code for <" + c.shown +
                              "> in the practice text, so it can't be keyed as audio. Leave these "
                              "characters out of the lists and files the text is made from.\n";
    EXPECT_EQ(unkeyableMessage(c.text), expected);
  }
  // Sending practice keys the learner's own string: that is what to change.
  EXPECT_EQ(unkeyableMessage("([#]) {", TextSource::kSendString),
            "\nError: no Morse code for <[ # ] {> in the practice text, so it can't be keyed as "
            "audio. Leave these characters out of the string of characters to send.\n");
  // With TextSource::kSendString, "(" is keyed as itself, so "(((" gives no message. In "([#]) {"
  // only "[", "#", "]" and "{" are listed, and the advice names the string to send instead of the
  // lists and files.
  EXPECT_EQ(unkeyableMessage("(((", TextSource::kSendString), "");
}

}  // namespace
}  // namespace kc
