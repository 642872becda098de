/*
 * Scores key and copy texts through scoreCopy and checks the totals, the per-character tallies and
 * the slip lines of each case. Both texts are first turned into symbols, so case, prosign
 * spellings and zero forms are settled before any comparison. The helpers render each tally and
 * each confusion as one string, so a whole case compares as two string vectors. A single table
 * holds the cases, and SCOPED_TRACE names the failing one.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "lessons/lessonChars.h"
#include "score/score.h"
#include "score/symbols.h"

namespace kc {
namespace {

// Labels the inputs "key" and "copy" for toSymbols. This lets "km =" match "KM <BT>": "=" and
// "<BT>" give the same symbol.
Score scored(std::string_view key, std::string_view copy) {
  return scoreCopy(toSymbols(key, "key"), toSymbols(copy, "copy"));
}

// A tally in one line: "H 3/1 S2 m0 w0" is H sent 3 times, right once,
// taken for S twice, never missed, never swapped.
std::string tallyText(const CharTally& t) {
  // Symbols go through symbolText, so a prosign shows in its written form, such as "<BT>", and
  // zero shows as "Ø".
  std::string out =
      symbolText(t.symbol) + " " + std::to_string(t.sent) + "/" + std::to_string(t.right);
  // Each wrong reading follows as the symbol it was taken for with its count glued on, in the
  // order held by takenFor: "H 4/1 S3" is H sent 4 times, right once, copied as S three times.
  for (const auto& [as, n] : t.takenFor) out += " " + symbolText(as) + std::to_string(n);
  return out + " m" + std::to_string(t.missed) + " w" + std::to_string(t.swapped);
}

// Keeps the order of s.chars, which the expectations give as worst first.
std::vector<std::string> tallies(const Score& s) {
  std::vector<std::string> out;
  for (const CharTally& t : s.chars) out.push_back(tallyText(t));
  return out;
}

std::vector<std::string> slips(const Score& s) {
  std::vector<std::string> out;
  for (const Confusion& c : s.confusions) out.push_back(slipText(c));
  return out;
}

// "sent" counts key characters and not gaps. In the second case "HHH5 H5S" holds four H, two 5 and
// one S, which makes 7. Only one H and the S come back right, which makes 2. Both 5s are missed.
TEST(ScoreCopy, CountsEveryKindOfSlip) {
  const struct {
    const char* name;
    const char* key;
    const char* copy;
    int sent, right, extra;
    std::vector<std::string> tallies;  // worst first
    std::vector<std::string> slips;    // most frequent first
  } cases[] = {
      {.name = "all right",
       .key = "KM <BT>",
       .copy = "km =",
       .sent = 3,
       .right = 3,
       .extra = 0,
       .tallies = {"K 1/1 m0 w0", "M 1/1 m0 w0", "<BT> 1/1 m0 w0"},
       .slips = {}},
      {.name = "H taken for S three times, 5 missed twice",
       .key = "HHH5 H5S",
       .copy = "SSS HS",
       .sent = 7,
       .right = 2,
       .extra = 0,
       .tallies = {"5 2/0 m2 w0", "H 4/1 S3 m0 w0", "S 1/1 m0 w0"},
       .slips = {"H was copied as S 3 times", "5 was missed twice"}},
      {.name = "a swapped pair and an extra character",
       .key = "KMRES",
       .copy = "KMERSX",
       .sent = 5,
       .right = 3,
       .extra = 1,
       .tallies = {"E 1/0 m0 w1", "R 1/0 m0 w1", "K 1/1 m0 w0", "M 1/1 m0 w0", "S 1/1 m0 w0"},
       .slips = {"an extra X was copied once", "R and E were swapped once"}},
      {.name = "zero and O",
       .key = "ØØ 0",
       .copy = "OØ Ø",
       .sent = 3,
       .right = 2,
       .extra = 0,
       .tallies = {"Ø 3/2 O1 m0 w0"},
       .slips = {"Ø was copied as O once"}},
      // A parenthesis copied for AR counted as right, and the report named "(" as <AS>.
      {.name = "punctuation is not a prosign",
       .key = "(5) $ <AR>",
       .copy = "+5) $ )",
       .sent = 5,
       .right = 3,
       .extra = 0,
       .tallies = {"<AR> 1/0 )1 m0 w0", "( 1/0 <AR>1 m0 w0", "5 1/1 m0 w0", "$ 1/1 m0 w0",
                   ") 1/1 m0 w0"},
       .slips = {"<AR> was copied as ) once", "( was copied as <AR> once"}},
      // A key written for cw scored <BT> as the four characters [, B, T and ].
      {.name = "a key written for cw",
       .key = "AB [BT] [AA]R0",
       .copy = "AB <BT> ÄRØ",
       .sent = 6,
       .right = 6,
       .extra = 0,
       .tallies = {"Ø 1/1 m0 w0", "A 1/1 m0 w0", "B 1/1 m0 w0", "R 1/1 m0 w0", "<BT> 1/1 m0 w0",
                   "Ä 1/1 m0 w0"},
       .slips = {}},
      {.name = "empty copy",
       .key = "AB A",
       .copy = "",
       .sent = 3,
       .right = 0,
       .extra = 0,
       .tallies = {"A 2/0 m2 w0", "B 1/0 m1 w0"},
       .slips = {"A was missed twice", "B was missed once"}},
  };
  // Each case checks the three totals first, then the tallies and slips as whole vectors, so any
  // change of order also fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Score s = scored(c.key, c.copy);
    EXPECT_EQ(s.sent, c.sent);
    EXPECT_EQ(s.right, c.right);
    EXPECT_EQ(s.extra, c.extra);
    EXPECT_EQ(tallies(s), c.tallies);
    EXPECT_EQ(slips(s), c.slips);
  }
}

}  // namespace
}  // namespace kc
