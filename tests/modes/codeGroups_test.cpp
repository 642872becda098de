/*
 * Tests the code-group mode by driving makeGroups through a seeded TestRun and reading the output
 * back as space-separated groups. setUp fills the lesson characters, the group count and the
 * length range. Each test then adjusts settings or lists before generating. The checks cover group
 * shape and count, the character pool, must and confused-pair characters, head copies, prefixes,
 * suffixes, repeats and delimiters, and a pinned seed. Two helper functions are also checked
 * directly on their own inputs.
 */
#include <gtest/gtest.h>

#include <map>

#include "modes/codeGroups.h"
#include "prosigns/prosignCodes.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

// Sets both the decoded cgChars and the raw cgList text, and forces repeatCount to 1 so each group
// is printed once; checkPlainRun's group count of num relies on that.
void setUp(TestRun& t, const char* chars, int64_t num, int64_t min, int64_t max) {
  Settings& s = t.run.settings;
  t.run.lists.cgChars = decodeUtf8(chars);
  t.run.lists.cgList = chars;
  s.num = num;
  s.cgLenMin = min;
  s.cgLenMax = max;
  t.run.lists.repeatCount = 1;
}

std::vector<std::string> groupsOf(const std::string& text) { return splitFields(text); }

// Counts code points rather than bytes and skips the separating spaces, so a two-byte character
// such as Ä counts once.
std::map<char32_t, int> countChars32(const std::string& text) {
  std::map<char32_t, int> counts;
  for (char32_t c : decodeUtf8(text))
    if (c != ' ') ++counts[c];
  return counts;
}

// Invariants of a plain code-group run: num groups, each of a length within
// cgLen, made only of code-group characters, the text ending with a space.
void checkPlainRun(const TestRun& t, const std::string& text) {
  const Settings& s = t.run.settings;
  const auto gs = groupsOf(text);
  // ASSERT stops the test here, so a wrong group count does not flood the output with per-group
  // failures.
  ASSERT_EQ(static_cast<int64_t>(gs.size()), s.num) << text;
  for (const std::string& g : gs) {
    const auto chars = decodeUtf8(g);
    // Length is measured in decoded characters; the "ÄÖÜ" case makes 3-character groups of 6 bytes
    // each.
    EXPECT_GE(static_cast<int64_t>(chars.size()), s.cgLenMin) << g;
    EXPECT_LE(static_cast<int64_t>(chars.size()), s.cgLenMax) << g;
    for (char32_t c : chars) EXPECT_NE(t.run.lists.cgChars.find(c), std::u32string::npos) << g;
  }
  EXPECT_EQ(text.back(), ' ');
}

TEST(MakeGroups, PlainRunInvariants) {
  const struct {
    const char* chars;
    int64_t num, min, max;
  } cases[] = {{"KMURE", 50, 5, 5},
               {"KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X", 100, 1, 7},
               {"Q", 3, 2, 4},
               {"ÄÖÜ", 10, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chars);
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      TestRun t(seed);
      setUp(t, c.chars, c.num, c.min, c.max);
      checkPlainRun(t, testing::generate(t, makeGroups));
    }
  }
}

// "ABC" for 2 groups of 5 needs 10 characters: the pool cycles ABC to A,B,C,A,B,C,A,B,C,A, so A
// appears 4 times and B and C 3 times, whatever the seed.
TEST(MakeGroups, PoolGivesEveryCharacterEqualShare) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    TestRun t(seed);
    setUp(t, "ABC", 2, 5, 5);
    const auto counts = countChars32(testing::generate(t, makeGroups));
    EXPECT_EQ(counts, (std::map<char32_t, int>{{U'A', 4}, {U'B', 3}, {U'C', 3}}));
  }
  TestRun t;
  setUp(t, "KMURE", 100, 5, 5);
  // 100 groups of 5 is 500 characters over 5 letters, so each letter appears exactly 100 times.
  for (const auto& [c, n] : countChars32(testing::generate(t, makeGroups))) EXPECT_EQ(n, 100);
}

TEST(BuildCharSlice, SizesAndEmptyBase) {
  TestRun t;
  setUp(t, "ABC", 2, 5, 5);
  const Pool pool = buildCharSlice(t.run.settings, t.run.lists, t.run.random.walk);
  // num 2 times length 5 gives 10 slots, filled by cycling the lesson characters in order.
  EXPECT_EQ(encodeUtf8(std::u32string(pool.begin(), pool.end())), "ABCABCABCA");
  t.run.settings.mixedMode = 3;
  t.run.settings.num = 10;
  EXPECT_EQ(buildCharSlice(t.run.settings, t.run.lists, t.run.random.walk).size(), 15u);
  t.run.settings.num = 2;
  // Even at num 2 with mixedMode 3, the slice still holds 5, the length of one group.
  EXPECT_EQ(buildCharSlice(t.run.settings, t.run.lists, t.run.random.walk).size(), 5u);
  setUp(t, "", 2, 5, 5);
  // An empty character list ends the run through the console with exit code 666 and the message
  // checked below.
  EXPECT_EQ(
      testing::exitCodeOf(t.run.console,
                          [&] { buildCharSlice(t.run.settings, t.run.lists, t.run.random.walk); }),
      666);
  EXPECT_EQ(t.out.str(), "code error codeGroups\n");
}

TEST(MakeSingleGroup, ShortPoolLeavesOneCharacter) {
  TestRun t;
  setUp(t, "ABC", 1, 5, 5);
  // Only three characters are pooled for a five-character group, so the drawer takes two and
  // leaves one behind.
  GroupDrawer drawer(t.run.settings, t.run.lists, {U'A', U'B', U'C'}, false);
  const Group g = drawer.draw(t.run.random.rng);
  EXPECT_EQ(g.drawn.size(), 2u);
  EXPECT_EQ(drawer.pool().size(), 1u);
}

// With headCopy, lengths step from cgLenMin up to cgLenMax and then restart. Seven groups give
// 2,3,4,2,3,4,2, and each restart comes after a delimiter.
TEST(MakeGroups, HeadCopyLengthsGrowAndResetWithDelimiters) {
  TestRun t;
  Settings& s = t.run.settings;
  setUp(t, "KMURE", 7, 2, 4);
  s.headCopy = 1;
  s.delimMin = s.delimMax = 1;
  t.run.lists.delimiterList = {"{"};
  const std::string text = testing::generate(t, makeGroups);
  std::vector<size_t> lengths;
  for (const std::string& g : groupsOf(text))
    if (g != "{") lengths.push_back(g.size());
  EXPECT_EQ(lengths, (std::vector<size_t>{2, 3, 4, 2, 3, 4, 2}));
  // Each group of the longest length is followed by " { ".
  size_t resets = 0;
  // Searching again from pos + 1 counts every " { " occurrence; the two 4-length groups give 2.
  for (size_t pos = text.find(" { "); pos != std::string::npos; pos = text.find(" { ", pos + 1))
    ++resets;
  EXPECT_EQ(resets, 2u);
}

TEST(MakeGroups, MustPutsOneCharacterInEveryGroup) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    TestRun t(seed);
    setUp(t, "KMURE", 40, 5, 5);
    t.run.lists.must = "5";
    const auto gs = groupsOf(testing::generate(t, makeGroups));
    ASSERT_EQ(gs.size(), 40u);
    for (const std::string& g : gs) EXPECT_NE(g.find('5'), std::string::npos) << g;
  }
}

TEST(MakeGroups, EmptyGroupsGetNoMustCharacter) {
  // A minimum of 0 made groups of no characters, where the must draw had
  // no position to choose from.
  TestRun t;
  // Lengths 0..0 yield 30 empty groups, each still followed by its space.
  setUp(t, "KM", 30, 0, 0);
  t.run.lists.must = "5";
  EXPECT_EQ(testing::generate(t, makeGroups), std::string(30, ' '));
}

TEST(MakeGroups, MustAndConfusedPairsNeverBreakFileProsigns) {
  // Replacing a position inside an expanded "<SK>" once wrote texts such
  // as "<S5>" that no tutor can read.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    TestRun t(seed);
    Settings& s = t.run.settings;
    setUp(t, "QY", 30, 4, 4);
    t.run.lists.must = "5";
    s.cc = true;
    t.run.lists.confusedPairs = {{U'Q', U'Y'}, {U'Y', U'Q'}};
    // The code is registered in both directions so that the output text shows "<SK>" rather than
    // the private code point.
    t.run.lists.prosignCodeOf["<SK>"] = kFirstFileProsignCode;
    t.run.lists.prosignOfCode[kFirstFileProsignCode] = "<SK>";
    const auto gs = groupsOf(testing::generate(t, makeGroups));
    ASSERT_EQ(gs.size(), 30u);
    for (const std::string& g : gs) {
      std::string rest = g;
      // Strips every expanded prosign, so the rest may hold only Q, Y and the must character 5.
      for (size_t p; (p = rest.find("<SK>")) != std::string::npos;) rest.erase(p, 4);
      EXPECT_EQ(rest.find_first_not_of("QY5"), std::string::npos) << g;
      // Each stripped "<SK>" counts as one character, so every group must still total 4.
      EXPECT_EQ(countChars(rest) + (g.size() - rest.size()) / 4, 4u) << g;
    }
  }
}

TEST(MakeGroups, ConfusedPairsNeedThreeCharacters) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    TestRun t(seed);
    // Groups of 2 are below the three-character threshold, so Y must never be brought in as Q's
    // partner.
    setUp(t, "QQ", 20, 2, 2);
    t.run.settings.cc = true;
    t.run.lists.confusedPairs = {{U'Q', U'Y'}, {U'Y', U'Q'}};
    const std::string text = testing::generate(t, makeGroups);
    EXPECT_EQ(groupsOf(text).size(), 20u);
    EXPECT_EQ(text.find('Y'), std::string::npos);
  }
}

// With cc, a group holding one character of a confused pair holds its
// partner as well: the partner goes to a position other than the
// character's own, from groups of three characters up.
TEST(MakeGroups, ConfusedPairsBringInThePartner) {
  // Covers two fixed lengths and a range, each run as the whole program on a lesson file of Q, Y
  // and E.
  for (const char* cgLen : {"3", "5", "3:6"}) {
    for (uint64_t seed : {1, 2, 3}) {
      SCOPED_TRACE(std::string("cgLen ") + cgLen + ", seed " + std::to_string(seed));
      TempDir dir;
      dir.write("lessonChars.txt", "QYE");
      const Outcome o = runInProcess(
          {"-codeGroups", "-cc", "-num=200", "-cgLen=" + std::string(cgLen)}, dir.path(), "", seed);
      ASSERT_EQ(o.code, 0) << o.out;
      const auto gs = groupsOf(o.out);
      ASSERT_EQ(gs.size(), 200u);
      int paired = 0;
      for (const std::string& g : gs) {
        const bool q = g.find('Q') != std::string::npos;
        EXPECT_EQ(q, g.find('Y') != std::string::npos) << g;
        paired += q;
      }
      // More than half of the 200 groups must hold the pair, so the partner rule is actually
      // exercised.
      EXPECT_GT(paired, 100);
    }
  }
}

TEST(MakeGroups, PrefixSuffixRepeatAndDelimiters) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    TestRun t(seed);
    Settings& s = t.run.settings;
    // Each group is 1 prefix + 2 lesson + 2 suffix = 5 characters, printed three times and then
    // followed by the "{" delimiter, which makes 4 fields per group.
    setUp(t, "KM", 5, 2, 2);
    s.preLenMin = s.preLenMax = 1;
    t.run.lists.preChars = U"1";
    s.sufLenMin = s.sufLenMax = 2;
    t.run.lists.sufChars = U"9";
    t.run.lists.repeatCount = 3;
    s.delimiter = "<BT>";
    s.delimMin = s.delimMax = 1;
    t.run.lists.delimiterList = {"{"};
    const auto gs = groupsOf(testing::generate(t, makeGroups));
    ASSERT_EQ(gs.size(), 5u * 4);
    for (size_t i = 0; i < gs.size(); i += 4) {
      EXPECT_EQ(gs[i].size(), 5u);
      EXPECT_EQ(gs[i].front(), '1');
      EXPECT_EQ(gs[i].substr(3), "99");
      EXPECT_EQ(gs[i + 1], gs[i]);
      EXPECT_EQ(gs[i + 2], gs[i]);
      EXPECT_EQ(gs[i + 3], "{");
    }
  }
}

TEST(MakeGroups, RandomPrefixNeedsItsMinimum) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    TestRun t(seed);
    Settings& s = t.run.settings;
    setUp(t, "KM", 40, 2, 2);
    // With random and a prefix minimum of 0, no '1' may appear. Only some of the 40 groups carry
    // the single '9', so a size of 3 marks a suffixed group.
    s.random = true;
    s.preLenMin = 0;
    s.preLenMax = 2;
    t.run.lists.preChars = U"1";
    s.sufLenMin = s.sufLenMax = 1;
    t.run.lists.sufChars = U"9";
    int suffixed = 0;
    const auto gs = groupsOf(testing::generate(t, makeGroups));
    ASSERT_EQ(gs.size(), 40u);
    for (const std::string& g : gs) {
      EXPECT_EQ(g.find('1'), std::string::npos);
      suffixed += g.size() == 3;
    }
    EXPECT_GT(suffixed, 0);
    EXPECT_LT(suffixed, 40);
  }
}

TEST(MakeGroups, FixedSeedPinsTheDrawOrder) {
  TestRun t(42);
  setUp(t, "KMURE", 4, 2, 4);
  // The exact text pins the random draw order for seed 42; any change to how draws consume the
  // generator breaks it.
  EXPECT_EQ(testing::generate(t, makeGroups), "EK MU KRRR KE ");
}

TEST(ConfusedPairs, OnlyPairsInsideTheLesson) {
  // F and A add nothing, since only the Q/Y pair has both characters in the lesson.
  EXPECT_EQ(confusedPairsOf("QYFA"),
            (std::unordered_map<char32_t, char32_t>{{U'Q', U'Y'}, {U'Y', U'Q'}}));
}

TEST(FavorLast, ExtendsTheListText) {
  // The last two characters are appended again: R 3 more times and E 6 more times. A single
  // character or empty text is returned unchanged.
  EXPECT_EQ(favorLastExtended("KMURE"), "KMURERRREEEEEE");
  EXPECT_EQ(favorLastExtended("K"), "K");
  EXPECT_EQ(favorLastExtended(""), "");
}

}  // namespace
}  // namespace kc
