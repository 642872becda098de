/*
 * Checks how written text becomes symbols. It covers the normalising done by toSymbols and the
 * refusals it raises, the round trip through symbolText and symbolFromText, the display width, and
 * the layout-independent symbolHash. symbolsOf folds success and refusal into one string, so both
 * kinds of input share one case table.
 */
#include <gtest/gtest.h>

#include "core/exitCodes.h"
#include "core/refusal.h"
#include "score/symbols.h"
#include "util/utf8.h"

namespace kc {
namespace {

// The symbols of a text written back as UTF-8 (prosigns as internal codes,
// the gap as one space), or the message of the refusal.
std::string symbolsOf(std::string_view text) {
  // Succeeds with the symbols encoded back to UTF-8, or falls through to the refusal handler
  // below.
  try {
    return encodeUtf8(toSymbols(text, "copy c.txt"));
  } catch (const Refusal& e) {
    // Every refusal from toSymbols here must carry the score-input exit code. The message is
    // returned so the case compares its full text.
    EXPECT_EQ(e.exitCode, kExitScoreInput);
    return e.message;
  }
}

TEST(ToSymbols, WhatALearnerWritesDown) {
  const struct {
    const char* name;
    std::string text;
    std::string symbols;
  } cases[] = {
      {.name = "case and layout", .text = "  kmr\tes\n\n  Ab \r\n", .symbols = "KMR ES AB"},
      {.name = "angle prosigns", .text = "a<BT>b <ar> <SOS>", .symbols = "A{B ) &"},
      {.name = "caret prosigns", .text = "^bt ^AR^SOS", .symbols = "{ )&"},
      {.name = "equals and plus", .text = "=+ a=b", .symbols = "{) A{B"},
      {.name = "not a prosign", .text = "<KN> ^Q", .symbols = "<KN> ^Q"},
      {.name = "zero forms", .text = "0 Ø ø ∅ ⌀ O o", .symbols = "0 0 0 0 0 O O"},
      {.name = "pause commands", .text = "ABC |S250 DEF|S250GH |s1000", .symbols = "ABC DEF GH"},
      {.name = "cw combinations",
       .text = "[BT] [ar]X [AA] [KN] [SK",
       .symbols = "{ )X Ä \U0010FF5BKN\U0010FF5D \U0010FF5BSK"},
      {.name = "punctuation that is a prosign inside",
       .text = "(A) $5 & #%!{}",
       .symbols = "\U0010FF28A\U0010FF29 \U0010FF245 \U0010FF26 "
                  "\U0010FF23\U0010FF25\U0010FF21\U0010FF7B\U0010FF7D"},
      {.name = "only layout", .text = " \n\t ", .symbols = ""},
      {.name = "byte order mark",
       .text = "\xEF\xBB\xBF"
               "ab",
       .symbols = "AB"},
      {.name = "non-ASCII letters", .text = "äé", .symbols = "ÄÉ"},
      {.name = "binary",
       .text = std::string("AB\n C\0D", 7),
       .symbols = "\nError: the copy c.txt is not text (a control byte at line 2, column 3): is it "
                  "a binary file?\n"},
      {.name = "escape byte",
       .text = "A\x1b[0m",
       .symbols = "\nError: the copy c.txt is not text (a control byte at line 1, column 2): is it "
                  "a binary file?\n"},
      {.name = "invalid UTF-8",
       .text = "ÄB\nC\xC3(",
       .symbols = "\nError: the copy c.txt is not UTF-8 text (an invalid byte at line 2, column "
                  "2). Save it as UTF-8 and try again.\n"},
  };
  // The case name is traced so a failing row is identified.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(symbolsOf(c.text), c.symbols);
  }
}

// Zero is written "Ø" by default and as plain "0" when the second argument is true. symbolWidth
// counts the written form: "<SOS>" takes 5 columns.
TEST(SymbolText, WrittenFormsAndBack) {
  EXPECT_EQ(symbolText(U'{'), "<BT>");
  EXPECT_EQ(symbolText(U'&'), "<SOS>");
  EXPECT_EQ(symbolText(U'0'), "Ø");
  EXPECT_EQ(symbolText(U'0', true), "0");
  EXPECT_EQ(symbolWidth(U'&'), 5u);
  EXPECT_EQ(symbolWidth(U'0'), 1u);
  // The round trip uses the plain form, so symbolFromText must accept "0" as well as every prosign
  // spelling symbolText writes.
  for (char32_t c : std::u32string(U"K{&0Ä?")) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(symbolFromText(symbolText(c, true)), c);
  }
  // Written punctuation is shown as itself, not as the prosign it stands for inside.
  for (const std::string p : {"(", ")", "$", "&", "[", "]", "#", "%", "!", "{", "}"}) {
    SCOPED_TRACE(p);
    // Each written punctuation mark maps to its own symbol, distinct from a prosign, and prints
    // back as the single mark one column wide.
    const char32_t symbol = symbolFromText(p);
    EXPECT_EQ(symbolText(symbol), p);
    EXPECT_EQ(symbolWidth(symbol), 1u);
  }
}

TEST(SymbolHash, SameSymbolsSameHashWhateverTheLayout) {
  const std::string a = symbolHash(toSymbols("KMR ES <BT>\n", "key"));
  // 16 hex digits hold the 64-bit value.
  EXPECT_EQ(a.size(), 16u);
  // Matches because "=" becomes <BT> and every run of blanks counts as one gap.
  EXPECT_EQ(symbolHash(toSymbols("kmr\n\nes   =", "key")), a);
  EXPECT_NE(symbolHash(toSymbols("KMR ES <AR>", "key")), a);
  // Records of earlier runs are found by these values: FNV-1a (64 bits)
  // over the UTF-8 of the symbols, the prosign as its code character.
  EXPECT_EQ(symbolHash(U""), "cbf29ce484222325");
  EXPECT_EQ(a, "42019ca8890044ea");
  EXPECT_EQ(symbolHash(toSymbols("kmure", "key")), "d993c2c74d49f1d9");
}

}  // namespace
}  // namespace kc
