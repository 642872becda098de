/*
 * Tests how prepWord shapes a single word and how shapeWords lays out a list of words, all
 * starting from the settings and lists that wordSettings fills in. Each case copies a base
 * WordCase, changes a few options, and passes it to shape, which builds a fresh seeded TestRun and
 * calls prepWord. Some output depends on random draws. Those tests sweep many seeds and compare
 * the set of results, so each expectation names every form that may appear. The shapeWords tests
 * cover mixed-in code groups, the pool those groups draw from, and tilde-linked words.
 */
#include "shaping/wordShaping.h"

#include <gtest/gtest.h>

#include <set>

#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::TestRun;

using testing::wordSettings;

// Returns what splitFields gives for the shaped text; the tests use it to check how many words
// came out and what each one is.
std::vector<std::string> fields(const std::string& text) { return splitFields(text); }

// The options and what set-up derives from them, as one test case sets them.
struct WordCase {
  Settings settings;
  Lists lists;
};

WordCase wordCase() {
  WordCase setup;
  wordSettings(setup.settings, setup.lists);
  return setup;
}

// The setup is taken by value, so moving its settings and lists into the run leaves the caller's
// case intact for the next call. A new TestRun per call means one seed always yields the same
// draws. The delimiter list defaults to empty, so no delimiter can be drawn unless a caller passes
// one.
std::string shape(WordCase setup, std::string_view word, uint64_t seed = 1,
                  std::vector<std::string> delimiters = {}) {
  TestRun t(seed);
  t.run.settings = std::move(setup.settings);
  t.run.lists = std::move(setup.lists);
  t.run.lists.delimiterList = std::move(delimiters);
  return prepWord(t.run.settings, t.run.lists, t.run.random, word, 1, nullptr);
}

TEST(PrepWordTest, ExactShapes) {
  // Every variant is a copy of base with one option changed. Row holds a reference to it, so these
  // locals must outlive rows.
  const WordCase base = wordCase();
  WordCase repeat = base;
  repeat.lists.repeatCount = 3;
  WordCase prefix = base;
  prefix.settings.preLenMin = prefix.settings.preLenMax = 2;
  prefix.lists.preChars = U"Q";
  WordCase suffix = base;
  suffix.settings.sufLenMin = suffix.settings.sufLenMax = 1;
  suffix.lists.sufChars = U"{";
  WordCase delims = base;
  delims.settings.delimMin = delims.settings.delimMax = 2;
  // headCopy1 starts from delims, so two delimiters are set and "=" is passed in. Its expected
  // "CAT " still has none: headCopy 1 drops them.
  WordCase headCopy1 = delims;
  headCopy1.settings.headCopy = 1;
  struct Row {
    const char* name;
    const WordCase& settings;
    std::string word;
    std::string shaped;
  };
  const Row rows[] = {
      {.name = "plain", .settings = base, .word = "CAT", .shaped = "CAT "},
      {.name = "repeat", .settings = repeat, .word = "CAT", .shaped = "CAT CAT CAT "},
      {.name = "prefix", .settings = prefix, .word = "CAT", .shaped = "QQCAT "},
      {.name = "suffix code", .settings = suffix, .word = "CAT", .shaped = "CAT{ "},
      {.name = "two delimiters", .settings = delims, .word = "CAT", .shaped = "CAT == "},
      {.name = "none with headCopy 1", .settings = headCopy1, .word = "CAT", .shaped = "CAT "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row uses seed 1 and the delimiter list {"="}. Only the delimiter rows draw from it,
    // giving "CAT == " for delimMin = delimMax = 2.
    EXPECT_EQ(shape(row.settings, row.word, 1, {"="}), row.shaped);
  }
}

TEST(PrepWordTest, MustReplacesOneWholeCharacter) {
  WordCase s = wordCase();
  s.lists.must = "X";
  std::set<std::string> seen;
  // Over 60 seeds a three-letter word must come out in exactly three forms, each with one position
  // replaced by the must character and none left unchanged.
  for (uint64_t seed = 1; seed <= 60; ++seed) seen.insert(shape(s, "CAT", seed));
  EXPECT_EQ(seen, (std::set<std::string>{"XAT ", "CXT ", "CAX "}));
  seen.clear();
  // The word holds two-byte UTF-8 characters. The three expected results show the must character
  // takes the place of a whole character, never of a single byte.
  for (uint64_t seed = 1; seed <= 60; ++seed) seen.insert(shape(s, "\xC3\x89T\xC3\x89", seed));
  EXPECT_EQ(seen, (std::set<std::string>{"XT\xC3\x89 ", "\xC3\x89X\xC3\x89 ", "\xC3\x89TX "}));
}

// -must=K turned the prosign word <BT> into <BK> and ^SK into ^KK. A
// prosign is one symbol that the must character never replaces or cuts.
TEST(PrepWordTest, MustNeverCutsAProsign) {
  // A prosign counts as one symbol that is never replaced. A word made only of prosigns comes back
  // unchanged, as "<BT>", "^SK" and "<BT>^AR" show. In "CQ<BT>" only C or Q can change, and in
  // "^SKA" only the A. "<XY>" is not a prosign, so any of its four characters can be replaced.
  WordCase s = wordCase();
  s.lists.must = "K";
  struct Row {
    const char* word;
    std::set<std::string> shapes;
  };
  const Row rows[] = {
      {.word = "<BT>", .shapes = {"<BT> "}},
      {.word = "^SK", .shapes = {"^SK "}},
      {.word = "<SOS>", .shapes = {"<SOS> "}},
      {.word = "<BT>^AR", .shapes = {"<BT>^AR "}},
      {.word = "CQ<BT>", .shapes = {"KQ<BT> ", "CK<BT> "}},
      {.word = "^SKA", .shapes = {"^SKK "}},
      {.word = "<XY>", .shapes = {"KXY> ", "<KY> ", "<XK> ", "<XYK "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    std::set<std::string> seen;
    // Eighty seeds per word are enough to see every allowed form. Any form outside the set makes
    // the test fail.
    for (uint64_t seed = 1; seed <= 80; ++seed) seen.insert(shape(s, row.word, seed));
    EXPECT_EQ(seen, row.shapes);
  }
}

TEST(PrepWordTest, RandomAffixesTakeAllFourForms) {
  WordCase s = wordCase();
  s.settings.random = true;
  // With random on and every affix length fixed at 1, the prefix and the suffix each either appear
  // or don't. Over 400 seeds all four forms must appear, each more than 60 times, so each keeps a
  // fair share of the draws.
  s.settings.preLenMin = s.settings.preLenMax = s.settings.sufLenMin = s.settings.sufLenMax = 1;
  s.lists.preChars = U"P";
  s.lists.sufChars = U"S";
  std::map<std::string, int> seen;
  for (uint64_t seed = 1; seed <= 400; ++seed) ++seen[shape(s, "CAT", seed)];
  ASSERT_EQ(seen.size(), 4u);
  for (const char* form : {"CAT ", "PCAT ", "CATS ", "PCATS "}) {
    SCOPED_TRACE(form);
    EXPECT_GT(seen[form], 60);
  }
}

TEST(PrepWordTest, ScrambledLeadOnlyWhereItCanDiffer) {
  WordCase s = wordCase();
  // With scrambleRepeat and a repeat count of 2, a word that can be shuffled gives three fields: a
  // scrambled lead followed by the two plain copies.
  s.lists.scrambleRepeat = true;
  s.lists.repeatCount = 2;
  // Five different letters: four shuffles that all give the word back
  // are too unlikely to matter.
  for (int i = 0; i < 20; ++i) {
    const auto parts = fields(shape(s, "HOUSE"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_NE(parts[0], "HOUSE");
    // Sorting the lead back to EHOSU shows it is a reordering of the same letters with none lost
    // or added.
    std::string sorted = parts[0];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "EHOSU");
    EXPECT_EQ(parts[1], "HOUSE");
    EXPECT_EQ(parts[2], "HOUSE");
  }
  // These words get only the two plain copies and no scrambled lead.
  EXPECT_EQ(shape(s, "AAA"), "AAA AAA ");
  EXPECT_EQ(shape(s, "MY"), "MY MY ");
  EXPECT_EQ(shape(s, "MY~DOG"), "MY~DOG MY~DOG ");
  Shuffler shuffler(1);
  // scrambleIt gives no value when every reordering would be the same text: all letters alike, or
  // one prosign alone.
  EXPECT_FALSE(scrambleIt(shuffler, "BBBB").has_value());
  // Scrambling once tore prosigns apart into texts such as ">SK<".
  EXPECT_FALSE(scrambleIt(shuffler, "<SK>").has_value());
  for (int i = 0; i < 20; ++i) {
    // Removing each piece once must leave nothing. This shows the lead keeps both prosigns and the
    // two-byte Ä whole, each exactly once.
    const auto lead = scrambleIt(shuffler, "A<SK>^BTÄ");
    ASSERT_TRUE(lead.has_value());
    std::string rest = *lead;
    for (const char* piece : {"<SK>", "^BT", "Ä", "A"}) {
      const size_t at = rest.find(piece);
      ASSERT_NE(at, std::string::npos) << *lead;
      rest.erase(at, std::string_view(piece).size());
    }
    EXPECT_EQ(rest, "") << *lead;
  }
}

TEST(DoOutputTest, MixedGroupsReplaceEveryThirdWord) {
  TestRun t;
  // mixedMode 3 replaces the first, fourth and seventh of seven words with a two-character group
  // of K. The expected string shows each output word followed by two spaces.
  wordSettings(t.run.settings, t.run.lists);
  t.run.settings.num = 7;
  t.run.settings.mixedMode = 3;
  t.run.settings.cgLenMin = t.run.settings.cgLenMax = 2;
  t.run.lists.cgChars = U"K";
  const std::string text = shapeWords(t.run.settings, t.run.lists, t.run.random,
                                      {"W1", "W2", "W3", "W4", "W5", "W6", "W7"});
  EXPECT_EQ(text, "KK  W2  W3  KK  W5  W6  KK  ");
}

TEST(DoOutputTest, MixedGroupsKeepDrawingFromAFullPool) {
  // The pool has room for 2 groups of 3; 50 groups must still each get 3.
  TestRun t;
  wordSettings(t.run.settings, t.run.lists);
  t.run.settings.num = 4;
  // mixedMode 2 puts a group in place of every second word, starting with the first. The loop
  // therefore checks only the even fields.
  t.run.settings.mixedMode = 2;
  t.run.settings.cgLenMin = t.run.settings.cgLenMax = 3;
  t.run.lists.cgChars = U"KM";
  const std::string text =
      shapeWords(t.run.settings, t.run.lists, t.run.random, std::vector<std::string>(100, "W"));
  const auto parts = fields(text);
  ASSERT_EQ(parts.size(), 100u);
  // Each of the 50 groups must still have three characters, all drawn from K and M, long after the
  // pool's room is used up.
  for (size_t i = 0; i < parts.size(); i += 2) {
    EXPECT_EQ(parts[i].size(), 3u);
    EXPECT_EQ(parts[i].find_first_not_of("KM"), std::string::npos);
  }
}

// The mixed-in groups put the pool's original last entries back after each
// group, so a pool of ABC drawn two at a time never lost its A and B.
TEST(DoOutputTest, MixedPoolKeepsWhatTheDrawsWrote) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    // Five seeds check that the result does not hinge on one particular run of draws.
    TestRun t(seed);
    wordSettings(t.run.settings, t.run.lists);
    t.run.settings.num = 2;  // a pool of exactly the three characters
    t.run.settings.mixedMode = 2;
    t.run.settings.cgLenMin = t.run.settings.cgLenMax = 2;
    t.run.lists.cgChars = U"ABC";
    const auto parts = fields(
        shapeWords(t.run.settings, t.run.lists, t.run.random, std::vector<std::string>(200, "W")));
    ASSERT_EQ(parts.size(), 200u);
    // The last entry is never drawn over, and every draw copies a later
    // entry forward: the pool settles on C alone.
    for (size_t i = 180; i < parts.size(); i += 2) EXPECT_EQ(parts[i], "CC");
  }
}

TEST(DoOutputTest, TildeLinksWordsForShapingOnly) {
  TestRun t;
  wordSettings(t.run.settings, t.run.lists);
  // With repeatCount 2, "MY~DOG" is repeated as one unit and only then is its tilde shown as a
  // space.
  t.run.lists.repeatCount = 2;
  EXPECT_EQ(shapeWords(t.run.settings, t.run.lists, t.run.random, {"MY~DOG", "CAT"}),
            "MY DOG MY DOG  CAT CAT  ");
}

}  // namespace
}  // namespace kc
