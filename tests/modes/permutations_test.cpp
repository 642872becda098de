#include "modes/permutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "prosigns/prosignCodes.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {
namespace {

const std::string& kLessonNotice = testing::kLessonNotice;

// Runs permute on a seeded run: the lesson selection, the permute value,
// num and the file prosigns in file order.
std::string runPermute(TestRun& t, const std::string& list, const std::string& mode, int64_t num,
                       const std::vector<std::string>& prosigns = {}) {
  Settings& s = t.run.settings;
  t.run.lists.cgList = list;
  s.permute = mode;
  s.num = num;
  char32_t code = kFirstFileProsignCode;
  for (const auto& text : prosigns) {
    t.run.lists.prosignCodeOf[text] = code;
    t.run.lists.prosignOfCode[code] = text;
    ++code;
  }
  return testing::generate(t, permute);
}

// The written form of each distinct character: a lesson character as
// itself, a file prosign as its text.
std::vector<std::string> alphabetOf(const std::string& list,
                                    const std::vector<std::string>& prosigns) {
  std::vector<std::string> alphabet;
  for (char32_t c : decodeUtf8(list)) {
    std::string one;
    appendUtf8(one, c);
    if (std::find(alphabet.begin(), alphabet.end(), one) == alphabet.end()) alphabet.push_back(one);
  }
  for (const auto& p : prosigns)
    if (std::find(alphabet.begin(), alphabet.end(), p) == alphabet.end()) alphabet.push_back(p);
  return alphabet;
}

// Written forms for reading items back: the forms and their lengths,
// longest first, so a prosign text wins over its first character.
struct Forms {
  std::set<std::string> texts;
  std::vector<size_t> lengths;
};

Forms formsOf(const std::vector<std::string>& alphabet) {
  Forms forms;
  for (const auto& a : alphabet) {
    forms.texts.insert(a);
    if (std::find(forms.lengths.begin(), forms.lengths.end(), a.size()) == forms.lengths.end())
      forms.lengths.push_back(a.size());
  }
  std::sort(forms.lengths.rbegin(), forms.lengths.rend());
  return forms;
}

// An item read back as written characters; empty when some part of it is
// no character of the alphabet.
std::vector<std::string> readItem(const std::string& item, const Forms& forms) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < item.size();) {
    const auto length = std::find_if(forms.lengths.begin(), forms.lengths.end(), [&](size_t n) {
      return forms.texts.count(item.substr(i, n)) != 0;
    });
    if (length == forms.lengths.end()) return {};
    chars.push_back(item.substr(i, *length));
    i += *length;
  }
  return chars;
}

// Invariants of a permutation text over the alphabet:
// - the text is the items, each followed by exactly one space;
// - an item is two (p), three (t), or two or three (b) characters of the
//   alphabet, and no item is printed twice;
// - exactly `count` items are printed;
// - when the whole collected set was printed (`complete`), the pairs are
//   whole rows: each first character met every character of the alphabet.
void checkPermutation(const std::string& text, const std::vector<std::string>& alphabet,
                      const std::string& mode, size_t count, bool complete) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    const size_t space = text.find(' ', start);
    ASSERT_NE(space, std::string::npos) << "item without its space at " << start;
    ASSERT_GT(space, start) << "doubled space at " << start;
    items.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  EXPECT_EQ(items.size(), count);
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()).size(), items.size())
      << "an item printed twice";
  std::map<std::string, size_t> pairsByFirst;
  const Forms forms = formsOf(alphabet);
  for (const auto& item : items) {
    const auto chars = readItem(item, forms);
    ASSERT_FALSE(chars.empty()) << "not made of lesson characters: " << item;
    const bool sizeOk = mode == "p"   ? chars.size() == 2
                        : mode == "t" ? chars.size() == 3
                                      : chars.size() == 2 || chars.size() == 3;
    EXPECT_TRUE(sizeOk) << item;
    if (chars.size() == 2) ++pairsByFirst[chars[0]];
  }
  if (complete) {
    for (const auto& [first, n] : pairsByFirst) EXPECT_EQ(n, alphabet.size()) << "row " << first;
  }
}

std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i));
  return s;
}

// 100 distinct characters: letters, digits, Cyrillic and Greek capitals
// and punctuation.
std::string hundredCharacters() {
  std::u32string chars = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/:;@'";
  for (char32_t c = 0x410; c <= 0x42F; ++c) chars.push_back(c);
  for (char32_t c = 0x391; c <= 0x3A9; ++c)
    if (c != 0x3A2) chars.push_back(c);
  return encodeUtf8(chars);
}

TEST(Permute, CountsAndShapesOverSeeds) {
  struct Row {
    const char* name;
    std::string list;
    const char* mode;
    int64_t num;
    std::vector<std::string> prosigns = {};
    size_t count;
    bool complete = false;
  };
  const Row rows[] = {
      {.name = "two letters, pairs",
       .list = "AB",
       .mode = "p",
       .num = 100,
       .count = 4,
       .complete = true},
      {.name = "two letters, triples",
       .list = "AB",
       .mode = "t",
       .num = 100,
       .count = 8,
       .complete = true},
      {.name = "two letters, both",
       .list = "AB",
       .mode = "b",
       .num = 100,
       .count = 12,
       .complete = true},
      {.name = "five triples of ten letters",
       .list = letters(10),
       .mode = "t",
       .num = 5,
       .count = 5},
      // Four rows of 26 are the first to reach 100 pairs.
      {.name = "26 letters, pairs", .list = letters(26), .mode = "p", .num = 100, .count = 100},
      {.name = "26 letters, both", .list = letters(26), .mode = "b", .num = 100, .count = 100},
      {.name = "pairs up to num exactly",
       .list = letters(10),
       .mode = "p",
       .num = 30,
       .count = 30,
       .complete = true},
      {.name = "a repeated character counts once",
       .list = "ABA",
       .mode = "b",
       .num = 100,
       .count = 12,
       .complete = true},
      // 17³ = 4913 triples and 289 pairs; 5202 attempts stay below the
      // attempt cap, so num decides.
      {.name = "both below the attempt cap",
       .list = letters(17),
       .mode = "b",
       .num = 5000,
       .count = 5000},
      // Five repeats make 22³ attempts: past the cap, every item is printed.
      {.name = "both past the attempt cap",
       .list = letters(17) + "AAAAA",
       .mode = "b",
       .num = 5000,
       .count = 4913 + 289,
       .complete = true},
      {.name = "file prosigns join the characters",
       .list = "KMU",
       .mode = "t",
       .num = 200,
       .prosigns = {"<BT>", "^AR"},
       .count = 125,
       .complete = true},
      {.name = "prosign and zero codes of the lesson",
       .list = "{0",
       .mode = "b",
       .num = 100,
       .count = 12,
       .complete = true},
      {.name = "a million triples",
       .list = hundredCharacters(),
       .mode = "t",
       .num = 5000,
       .count = 5000},
      {.name = "a million triples and pairs",
       .list = hundredCharacters(),
       .mode = "b",
       .num = 5000,
       .count = 5000},
      {.name = "num 0", .list = "AB", .mode = "b", .num = 0, .count = 0},
  };
  for (const Row& row : rows) {
    for (uint64_t seed : {1, 2, 3}) {
      SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
      TestRun t(seed);
      const std::string text = runPermute(t, row.list, row.mode, row.num, row.prosigns);
      checkPermutation(text, alphabetOf(row.list, row.prosigns), row.mode, row.count, row.complete);
      EXPECT_EQ(t.out.str(), "");
    }
  }
}

TEST(Permute, PairsComeFromTheFirstRows) {
  // 100 pairs of 26 letters need four rows; dropping four of their 104
  // pairs cannot empty a row, so exactly four first letters show.
  for (uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    TestRun t(seed);
    const std::string text = runPermute(t, letters(26), "p", 100);
    std::set<char> firsts;
    for (size_t i = 0; i < text.size(); i += 3) firsts.insert(text[i]);
    EXPECT_EQ(firsts.size(), 4u);
  }
}

TEST(Permute, FixedSeedOrder) {
  // Only the walk of the set draws here: two letters give every pair
  // whatever order the rows take.
  TestRun triples(7);
  EXPECT_EQ(runPermute(triples, "AB", "t", 100), "ABB ABA AAA BBB BAA AAB BAB BBA ");
  TestRun both(7);
  EXPECT_EQ(runPermute(both, "AB", "b", 5), "BB AAA AAB ABB BAA ");
}

TEST(Permute, SelectionTooShort) {
  for (const char* list : {"", "A", "\u00C4", "{"}) {
    SCOPED_TRACE(list);
    TestRun t;
    t.run.lists.cgList = list;
    t.run.settings.permute = "t";
    t.run.settings.num = 100;
    EXPECT_EQ(exitCodeOf(t.run.console, [&t] { testing::generate(t, permute); }), kExitWrite);
    EXPECT_EQ(t.out.str(), "\nError: input string too short, increase <lesson>.\n");
  }
}

// The words of the practice text printed after the lesson notice.
std::vector<std::string> practiceWords(const std::string& out) {
  std::vector<std::string> words;
  for (const auto& w : splitFields(lastLine(out))) words.push_back(w);
  return words;
}

TEST(Permute, WholeRuns) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> files = {};
    size_t words;
    std::set<std::string> alphabet;
  };
  const Row rows[] = {
      {.name = "both of two lessons",
       .args = {"-permute=b", "-lesson=2"},
       .words = 12,
       .alphabet = {"K", "M"}},
      {.name = "permute wins over codeGroups",
       .args = {"-codeGroups", "-permute=t", "-lesson=2"},
       .words = 8,
       .alphabet = {"K", "M"}},
      {.name = "file prosigns written as their text",
       .args = {"-permute=t", "-lesson=3", "-num=200", "-prosignFile=ps.txt"},
       .files = {{"ps.txt", "<BT>\n^ar\n"}},
       .words = 125,
       .alphabet = {"K", "M", "U", "<BT>", "^AR"}},
      {.name = "a selection starting with zero",
       .args = {"-permute=t", "-lesson=40:41"},
       .words = 8,
       .alphabet = {"\u00D8", "X"}},
      {.name = "prosigns only",
       .args = {"-permute=p"},
       .files = {{"lessonChars.txt", "<BT><AR>"}},
       .words = 4,
       .alphabet = {"<BT>", "<AR>"}},
      {.name = "only digits",
       .args = {"-permute=b"},
       .files = {{"lessonChars.txt", "123"}},
       .words = 9 + 27,
       .alphabet = {"1", "2", "3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    for (const auto& [name, content] : row.files) dir.write(name, content);
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, kExitOk) << o.out;
    const auto words = practiceWords(o.out);
    EXPECT_EQ(words.size(), row.words);
    const Forms alphabet = formsOf({row.alphabet.begin(), row.alphabet.end()});
    for (const auto& w : words) EXPECT_FALSE(readItem(w, alphabet).empty()) << w;
  }
}

TEST(Permute, WholeRunErrors) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string lessonFile = "";
    std::string out;
    int code;
  };
  const std::string tooShort = "\nError: input string too short, increase <lesson>.\n";
  const Row rows[] = {
      {.name = "one character",
       .args = {"-permute=p", "-lesson=5:5"},
       .out = kLessonNotice + tooShort,
       .code = kExitWrite},
      {.name = "one two-byte character",
       .args = {"-permute=t"},
       .lessonFile = "\u00C4",
       .out = tooShort,
       .code = kExitWrite},
      {.name = "one prosign",
       .args = {"-permute=b"},
       .lessonFile = "<SK>",
       .out = tooShort,
       .code = kExitWrite},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (!row.lessonFile.empty()) dir.write("lessonChars.txt", row.lessonFile);
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.out, row.out);
  }
}

}  // namespace
}  // namespace kc::testing
