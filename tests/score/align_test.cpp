#include <gtest/gtest.h>

#include "score/align.h"
#include "score/symbols.h"

namespace kc {
namespace {

// Compact form of an alignment: a right character as itself, a gap as a
// space; "[K:S]" K copied as S, "[K-]" K missing, "[+S]" S extra, "[K~M]"
// K copied where M was sent (one half of a swapped pair), "[ -]" a gap
// missing, "[+ ]" a gap extra.
std::string compact(const std::vector<Column>& columns) {
  std::string out;
  for (const Column& c : columns) {
    const std::string k = c.key == 0 ? "" : c.key == kGap ? " " : symbolText(c.key);
    const std::string p = c.copy == 0 ? "" : c.copy == kGap ? " " : symbolText(c.copy);
    switch (c.mark) {
      case Mark::kRight:
        out += k;
        break;
      case Mark::kGap:
        out += " ";
        break;
      case Mark::kWrong:
        out += "[" + k + ":" + p + "]";
        break;
      case Mark::kMissing:
        out += "[" + k + "-]";
        break;
      case Mark::kExtra:
        out += "[+" + p + "]";
        break;
      case Mark::kSwapped:
        out += "[" + k + "~" + p + "]";
        break;
      case Mark::kGapMissing:
        out += "[ -]";
        break;
      case Mark::kGapExtra:
        out += "[+ ]";
        break;
    }
  }
  return out;
}

std::string aligned(std::string_view key, std::string_view copy) {
  return compact(alignCopy(toSymbols(key, "key"), toSymbols(copy, "copy")));
}

TEST(AlignCopy, EachSlipCostsOnlyItself) {
  const struct {
    const char* name;
    const char* key;
    const char* copy;
    const char* alignment;
  } cases[] = {
      {"all right", "KMRES TTAEN", "kmres\nttaen", "KMRES TTAEN"},
      {"a slip", "KMRES TTAEN SUNRP", "KMRSS TTAEN SUNRP", "KMR[E:S]S TTAEN SUNRP"},
      {"a character dropped", "KMRES TTAEN", "KMRS TTAEN", "KMR[E-]S TTAEN"},
      {"a character added", "KMRES TTAEN", "KMREXS TTAEN", "KMRE[+X]S TTAEN"},
      {"a skipped group", "KMRES TTAEN SUNRP", "KMRES SUNRP",
       "KMRES [T-][T-][A-][E-][N-][ -]SUNRP"},
      {"a skipped first group", "KMRES TTAEN SUNRP", "TTAEN SUNRP",
       "[K-][M-][R-][E-][S-][ -]TTAEN SUNRP"},
      {"an extra group", "KMRES TTAEN", "KMRES XYZ TTAEN", "KMRES [+X][+Y][+Z][+ ]TTAEN"},
      {"a swapped pair", "KMRES TTAEN", "KMERS TTAEN", "KM[R~E][E~R]S TTAEN"},
      {"groups run together", "KMR ES", "KMRES", "KMR[ -]ES"},
      {"a group split", "KMRES", "KM RES", "KM[+ ]RES"},
      {"all wrong", "KMR ES", "XYZ UV", "[K:X][M:Y][R:Z] [E:U][S:V]"},
      {"prosigns in every form", "AB <BT> <AR>K", "ab = +k", "AB <BT> <AR>K"},
      {"a prosign taken for another", "A<SK>", "a<SN>", "A[<SK>:<SN>]"},
      {"a prosign missed", "A<SK>B", "AB", "A[<SK>-]B"},
      {"zero forms", "5Ø0 Ø", "500 ∅", "5ØØ Ø"},
      {"O for zero", "5Ø", "5O", "5[Ø:O]"},
      {"empty copy", "KM R", "", "[K-][M-][ -][R-]"},
      {"nothing in common", "KMR", "12345", "[K:1][M:2][R:3][+4][+5]"},
      {"two slips apart", "KMRES TTAEN SUNRP", "KMRES TAEN SUNNP", "KMRES T[T-]AEN SUN[R:N]P"},
      // A repeated group is no anchor: taken as one, the copy's first group
      // was pinned to the key's last, and everything before it lost.
      {"a repeated group", "KMRES ABCDE KMRES", "KMRES ABXDE",
       "KMRES AB[C:X]DE[ -][K-][M-][R-][E-][S-]"},
      // A space one character late or early costs two gaps, less than moving a
      // character (which a dearer gap would tie with, and the walk back choose).
      {"a space one character late", "ABC DEF", "ABCD EF", "ABC[ -]D[+ ]EF"},
      {"a space one character early", "ABCD EF", "ABC DEF", "ABC[+ ]D[ -]EF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(aligned(c.key, c.copy), c.alignment);
  }
}

// A long copy that drops one group near the start and runs two groups
// together near the end keeps every other group right: the slips do not
// shift the rest out of step, and nothing in between is marked.
TEST(AlignCopy, LongCopyStaysInStep) {
  std::string key, copy;
  const std::string letters = "KMRESNAPTLWIJZFOYVGQHBCDUX";
  for (int g = 0; g < 3000; ++g) {
    std::string group;
    for (int k = 0; k < 5; ++k)
      group += letters[static_cast<size_t>((g * 7 + k * 11 + g / 26) % 26)];
    key += group + " ";
    if (g == 10) continue;  // skipped
    copy += group + (g == 2990 ? "" : " ");
  }
  const std::vector<Column> columns = alignCopy(toSymbols(key, "key"), toSymbols(copy, "copy"));
  int missing = 0, gapMissing = 0, other = 0;
  for (const Column& c : columns) {
    if (c.mark == Mark::kMissing)
      ++missing;
    else if (c.mark == Mark::kGapMissing)
      ++gapMissing;
    else if (c.mark != Mark::kRight && c.mark != Mark::kGap)
      ++other;
  }
  EXPECT_EQ(missing, 5);
  EXPECT_EQ(gapMissing, 2);
  EXPECT_EQ(other, 0);
}

// Seventeen single-letter groups copied run together, then seventeen
// letters of one group copied apart: the cheapest alignment (a gap missed or
// added for each) strays further from the diagonal than the first band
// reaches, and a band taken as proven too early kept a dearer one.
TEST(AlignCopy, ACheaperPathOutsideTheFirstBand) {
  std::string keyFront, copyFront, keyBack, copyBack;
  for (char c = 'A'; c <= 'Q'; ++c) {
    keyFront += std::string(1, c) + " ";
    copyFront += c;
    keyBack += 'S';
    copyBack += " S";
  }
  const std::vector<Column> columns = alignCopy(toSymbols(keyFront + "R" + keyBack, "key"),
                                                toSymbols(copyFront + "R" + copyBack, "copy"));
  int gapsMissing = 0, gapsAdded = 0, other = 0;
  for (const Column& c : columns) {
    gapsMissing += c.mark == Mark::kGapMissing;
    gapsAdded += c.mark == Mark::kGapExtra;
    other += c.mark != Mark::kRight && c.mark != Mark::kGapMissing && c.mark != Mark::kGapExtra;
  }
  EXPECT_EQ(gapsMissing, 17);
  EXPECT_EQ(gapsAdded, 17);
  EXPECT_EQ(other, 0);
}

// Half a copy of nothing but wrong characters, too unlike its key for one
// band: it is still aligned in step, character for character.
TEST(AlignCopy, StretchTooLargeForOneBand) {
  const std::u32string key(40000, U'K');
  const std::u32string copy(20000, U'M');
  const std::vector<Column> columns = alignCopy(key, copy);
  size_t wrong = 0, missing = 0;
  for (const Column& c : columns) {
    wrong += c.mark == Mark::kWrong;
    missing += c.mark == Mark::kMissing;
  }
  EXPECT_EQ(wrong, 20000u);
  EXPECT_EQ(missing, 20000u);
}

}  // namespace
}  // namespace kc
