/*
 * Checks headcopy2, which spells a word out one character longer each time, repeats it whole, then
 * adds delimiters and a line feed. Prefixes are counted in characters: a multi-byte character or a
 * prosign in angle brackets counts as one.
 */
#include "shaping/headcopy.h"

#include <gtest/gtest.h>

#include "shaping/wordShaping.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TestRun;

TEST(HeadCopyTest, SpellsTheWordOutGrowingByOneCharacter) {
  struct Row {
    const char* name;
    std::string word;
    int64_t repeat;
    int64_t delimiters;
    std::string text;
  };
  // For CODE with repeat 2: C, CO, COD, then CODE twice, each followed by a space. Delimiters
  // replace the last space, as in G GO ==.
  const Row rows[] = {
      {.name = "short word", .word = "GO", .repeat = 1, .delimiters = 0, .text = "G GO \n"},
      {.name = "repeat",
       .word = "CODE",
       .repeat = 2,
       .delimiters = 0,
       .text = "C CO COD CODE CODE \n"},
      {.name = "delimiters without a space",
       .word = "GO",
       .repeat = 1,
       .delimiters = 2,
       .text = "G GO ==\n"},
      {.name = "characters, not bytes",
       .word = "\xC3\x89T",
       .repeat = 1,
       .delimiters = 0,
       .text = "\xC3\x89 \xC3\x89T \n"},
      // A prosign was spelled < <S <SK <SK>, which no tutor can key.
      {.name = "prosign whole", .word = "<SK>", .repeat = 1, .delimiters = 0, .text = "<SK> \n"},
      {.name = "prosigns inside a word",
       .word = "A<BT>^AR<SOS>",
       .repeat = 1,
       .delimiters = 0,
       .text = "A A<BT> A<BT>^AR A<BT>^AR<SOS> \n"},
      {.name = "angle bracket that is no prosign",
       .word = "<X",
       .repeat = 1,
       .delimiters = 0,
       .text = "< <X \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t;
    t.run.lists.repeatCount = row.repeat;
    t.run.settings.delimMin = t.run.settings.delimMax = row.delimiters;
    t.run.lists.delimiterList = {"="};
    EXPECT_EQ(headcopy2(t.run.settings, t.run.lists, t.run.random.rng, row.word), row.text);
  }
}

TEST(HeadCopyTest, RandomDelimitersComeOrNot) {
  bool with = false;
  bool without = false;
  // With random set, one delimiter either comes or not; both outcomes must appear among the 40
  // seeds.
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    TestRun t(seed);
    t.run.settings.random = true;
    t.run.settings.delimMin = t.run.settings.delimMax = 1;
    t.run.lists.delimiterList = {"="};
    const std::string text = headcopy2(t.run.settings, t.run.lists, t.run.random.rng, "GO");
    ASSERT_TRUE(text == "G GO =\n" || text == "G GO \n") << text;
    (text == "G GO =\n" ? with : without) = true;
  }
  EXPECT_TRUE(with);
  EXPECT_TRUE(without);
}

TEST(HeadCopyTest, EachWordStartsAfterALineFeed) {
  TestRun t;
  t.run.settings.headCopy = 2;
  t.run.lists.repeatCount = 1;
  // With headCopy set, shapeWords starts each word after a line feed, leaving a space at each
  // line's start.
  EXPECT_EQ(shapeWords(t.run.settings, t.run.lists, t.run.random, {"GO", "CODE"}),
            "G GO \n C CO COD CODE \n ");
}

}  // namespace
}  // namespace kc
