/*
 * Tests text practice. readStringsFile turns a file into upper-case tokens filtered by inList or
 * by the lesson, either kept in file order or shuffled, and cycled up to num. Whole-program runs
 * with -textFile check its messages, exit codes, shuffling and the scrambled lead word. TextRun
 * owns a temporary file and a TestRun with seed 9, set up as the driver leaves it. Each test
 * changes single fields before calling read().
 */
#include "modes/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

// The notice that starts every expected output in MessagesAndExitCodes.
const std::string& kNotice = testing::kLessonNotice;
// Printed when no token is left; each row adds a line saying why.
const std::string kNothing =
    "\nThere is nothing to output.\nVerify options (or defaults) are not overly restrictive "
    "(inLen, inList, lesson).\nVerify your input file is sufficiently populated with matchable "
    "text.\n";

// Text practice on a file, with the settings the driver leaves.
struct TextRun {
  // dir is declared before t and so is constructed first; the constructor body can write the file
  // before settings point at it.
  TempDir dir;
  TestRun t{9};
  // num 0 yields each accepted token once. With lesson "0:0", inList (letters only here) decides
  // which tokens pass; with lesson "0" digits and punctuation of cgList also pass, as the first
  // two rows of AcceptsTokensOfTheList show.
  explicit TextRun(const std::string& content) {
    dir.write("t.txt", content);
    Settings& s = t.run.settings;
    s.textFile = dir.file("t.txt");
    s.num = 0;
    s.ordered = true;
    s.lesson = "0:0";
    t.run.lists.inList = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    t.run.lists.cgList = "KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X";
    s.inLenMin = 1;
    s.inLenMax = 5;
    t.run.lists.repeatCount = 1;
  }
  // The run's own shuffler is passed, so seed 9 fixes any shuffle and results repeat exactly.
  std::vector<std::string> read() {
    return readStringsFile(t.run.settings, t.run.lists, t.run.random.shuffler);
  }
};

TEST(TextFileTest, AcceptsTokensOfTheList) {
  struct Row {
    const char* name;
    std::string content;
    std::string lesson;
    std::string inList;
    std::vector<std::string> tokens;
  };
  const Row rows[] = {
      {.name = "letters only",
       .content = "Hello, world! 73 de X.",
       .lesson = "0:0",
       .inList = "",
       .tokens = {"WORLD", "DE"}},
      {.name = "lesson characters",
       .content = "Hello, world! 73 de X.",
       .lesson = "0",
       .inList = "",
       .tokens = {"WORLD", "73", "DE", "X."}},
      {.name = "prosigns and angles",
       .content = "<bt> <qq> <SOS> A<B",
       .lesson = "0:0",
       .inList = "ABQSOT",
       .tokens = {"<BT>", "<SOS>", "A<B"}},
      {.name = "question mark is a plain character",
       .content = "A?B ?? A",
       .lesson = "0:0",
       .inList = "AB?",
       .tokens = {"A?B", "??", "A"}},
  };
  // An empty inList in a row keeps the constructor's letters rather than clearing the list.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextRun r(row.content);
    r.t.run.settings.lesson = row.lesson;
    if (!row.inList.empty()) r.t.run.lists.inList = row.inList;
    EXPECT_EQ(r.read(), row.tokens);
  }
}

TEST(TextFileTest, FillsCyclicallyUpToNum) {
  // Four tokens cycled in file order up to num 10 repeat A to D and stop after B.
  TextRun ordered("a b c d");
  ordered.t.run.settings.num = 10;
  EXPECT_EQ(ordered.read(),
            (std::vector<std::string>{"A", "B", "C", "D", "A", "B", "C", "D", "A", "B"}));

  // The 30 tokens are distinct: i below 26 gives "az" to "zz", then i from 26 to 29 gives "azz" to
  // "dzz"; for example, i = 27 becomes BZZ.
  std::string content;
  for (int i = 0; i < 30; ++i)
    content += std::string(1, static_cast<char>('a' + i % 26)) + std::string(i / 26 + 1, 'z') + " ";
  TextRun shuffled(content);
  shuffled.t.run.settings.num = 100;
  shuffled.t.run.settings.ordered = false;
  const auto list = shuffled.read();
  ASSERT_EQ(list.size(), 100u);
  std::map<std::string, int> counts;
  for (const auto& t : list) ++counts[t];
  // 100 tokens from 30 means three full rounds (90) and 10 more. Even when shuffled, the extra 10
  // must be the first ten tokens of the file, so those appear 4 times and the others 3.
  const auto tokens = splitFields(toUpper(content));
  for (size_t i = 0; i < tokens.size(); ++i) {
    SCOPED_TRACE(tokens[i]);
    EXPECT_EQ(counts[tokens[i]], i < 10 ? 4 : 3);
  }
}

TEST(TextFileTest, UnorderedSampleHasNumTokensFromTheFile) {
  std::string content;
  // 2000 alternating tokens with 500 sampled: about 250 EVEN is expected, and the bounds 150 to
  // 350 leave wide room for chance.
  for (int i = 0; i < 2000; ++i) content += (i % 2 == 0 ? "even " : "odd ");
  TextRun r(content);
  r.t.run.settings.num = 500;
  r.t.run.settings.ordered = false;
  const auto list = r.read();
  ASSERT_EQ(list.size(), 500u);
  const auto even = std::count(list.begin(), list.end(), "EVEN");
  EXPECT_EQ(even + std::count(list.begin(), list.end(), "ODD"), 500);
  EXPECT_GT(even, 150);
  EXPECT_LT(even, 350);
}

TEST(TextFileTest, MissingInputsEndWithExitOne) {
  struct Row {
    const char* name;
    bool noFile;
    std::string inList;
    std::string out;
  };
  const Row rows[] = {
      {.name = "no textFile",
       .noFile = true,
       .inList = "A",
       .out = "\nError: an text input file must be given to -textFile.\n"},
      {.name = "empty list",
       .noFile = false,
       .inList = "",
       .out = "\nError: inList can't be empty or nothing gets matched.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TextRun r("a");
    if (row.noFile) r.t.run.settings.textFile.clear();
    r.t.run.lists.inList = row.inList;
    // refusalOf captures the exit code and message, so the loop goes on to the next row.
    const Refusal refusal = testing::refusalOf([&] { r.read(); });
    EXPECT_EQ(refusal.exitCode, 1);
    EXPECT_EQ(refusal.message, row.out);
  }
}

TEST(TextPracticeCliTest, MessagesAndExitCodes) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const Row rows[] = {
      {.name = "missing file",
       .args = {"-textFile=nope.txt"},
       .code = 1,
       .out = kNotice + "\nNo such file or directory For file name <nope.txt>.\n"},
      {.name = "folder",
       .args = {"-textFile=sub"},
       .code = 1,
       .out = kNotice + "\nIs a directory For file name <sub>.\n"},
      {.name = "empty list",
       .args = {"-textFile=words.txt", "-lesson=0:0", "-inList="},
       .code = 1,
       .out = kNotice + "\nError: inList can't be empty or nothing gets matched.\n"},
      // The notice told nothing of which limit removed the words.
      {.name = "empty file",
       .args = {"-textFile=empty.txt"},
       .code = 0,
       .out = kNotice + kNothing + "The file <empty.txt> holds no words at all.\n"},
      {.name = "nothing matched",
       .args = {"-textFile=long.txt", "-lesson=2"},
       .code = 0,
       .out = kNotice + kNothing +
              "Your input file DID have some text, but nothing matched your criteria.\nNone of "
              "the 2 words of <long.txt> is made only of the characters of -lesson=2 (KM) with 1 "
              "to 5 of them (-inLen).\n"},
      {.name = "prosign file is not read",
       .args = {"-textFile=words.txt", "-ordered", "-num=0", "-prosignFile=nope.txt"},
       .code = 0,
       .out = kNotice + "CAT DOG \n"},
  };
  // long.txt holds "elephants", 9 letters and over inLen 5, and <BT>, which is not in lesson 2
  // (KM); the message counts these 2 words.
  TempDir dir;
  dir.write("words.txt", "cat dog\n");
  dir.write("empty.txt", "");
  dir.write("long.txt", "elephants <BT>\n");
  // A folder named as the text file gives the "Is a directory" error.
  std::filesystem::create_directory(dir.file("sub"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.out, row.out);
  }
}

// Without ordered the tokens come in a random order, also when the file
// holds no more of them than num (none is left out) and when they are
// repeated to reach num. File order comes back by chance once in 26!.
TEST(TextPracticeCliTest, UnorderedTextIsShuffled) {
  TempDir dir;
  std::string file;
  std::vector<std::string> inOrder;
  for (char c = 'a'; c <= 'z'; ++c) {
    file += std::string(1, c) + "x ";
    inOrder.push_back(std::string(1, static_cast<char>(c - 'a' + 'A')) + "X");
  }
  dir.write("t.txt", file);
  // num 26 takes each token once; num 52 takes each twice. Either way every token must be present
  // and the order must not be file order.
  for (const int copies : {1, 2}) {
    SCOPED_TRACE(copies);
    const Outcome o = runInProcess(
        {"-textFile=t.txt", "-lesson=0:0", "-num=" + std::to_string(26 * copies)}, dir.path());
    ASSERT_EQ(o.code, 0);
    const auto words = splitFields(testing::lastLine(o.out));
    ASSERT_EQ(words.size(), 26u * copies);
    std::vector<std::string> fileOrder;
    for (int k = 0; k < copies; ++k)
      fileOrder.insert(fileOrder.end(), inOrder.begin(), inOrder.end());
    EXPECT_NE(words, fileOrder);
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = fileOrder;
    std::sort(expected.begin(), expected.end());
    // The sorted lists being equal shows the output is a reordering of the file's tokens, with
    // none lost or added.
    EXPECT_EQ(sorted, expected);
  }
}

TEST(TextPracticeCliTest, ScrambledLeadBeforeTheRepeats) {
  TempDir dir;
  dir.write("t.txt", "house\n");
  // -repeat=R2 with one ordered word gives three words: a lead word, then the word twice.
  const Outcome o =
      runInProcess({"-textFile=t.txt", "-repeat=R2", "-ordered", "-num=1"}, dir.path());
  ASSERT_EQ(o.code, 0);
  const auto words = splitFields(testing::lastLine(o.out));
  ASSERT_EQ(words.size(), 3u);
  std::string lead = words[0];
  EXPECT_NE(lead, "HOUSE");
  std::sort(lead.begin(), lead.end());
  // Sorted, the lead word must give the letters of HOUSE, so it is a permutation of the word; the
  // EXPECT_NE above requires it to differ from the word itself.
  EXPECT_EQ(lead, "EHOSU");
  EXPECT_EQ(words[1], "HOUSE");
  EXPECT_EQ(words[2], "HOUSE");
}

}  // namespace
}  // namespace kc
