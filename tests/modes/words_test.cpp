/*
 * Tests the word-practice mode at two levels. Unit tests call fillArray, mixProsigns, headCopyRuns
 * and practiceWords directly, using a seeded TestRun that supplies the settings, lists and random
 * source. End-to-end tests run the mode or the whole command line on files in a TempDir, then
 * compare the printed text and the exit code. Most cases are Row tables, and SCOPED_TRACE names
 * the failing row. Where the random source decides which word lands where, the tests check
 * order-free facts such as sorted counts, distinct words or lengths, so their expectations hold
 * for every seed.
 */
#include "modes/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

// The shared lesson notice that the command line prints first; every expected CLI output below
// starts with it.
const std::string& kNotice = testing::kLessonNotice;

// Printed when no text is left to output. In the CLI rows it ends with exit code 0 and is followed
// by a line that names the cause.
const std::string kSorry =
    "\nSorry there is nothing to output.\nMake sure the options (or defaults) are not to "
    "restrictive (inLen, inList).\nVerify your input file is sufficiently populated with "
    "matchable text.\n\n";

using testing::wordSettings;

// The run's exit code and what it printed, its refusal's message included.
Outcome runToEnd(TestRun& t, Generator mode) {
  Outcome o;
  // A Refusal carries the exit code and message that end a run. Whatever the run had already
  // written to t.out is kept in front of the message, so a row can compare the whole output as one
  // string.
  try {
    o.out = testing::generate(t, mode);
    o.code = 0;
  } catch (const Refusal& refusal) {
    o.code = refusal.exitCode;
    o.out = t.out.str() + refusal.message;
  }
  return o;
}

// Splits printed text into its entries, so the tests can count words without caring about the
// separators.
std::vector<std::string> fields(const std::string& text) { return splitFields(text); }

// Occurrences of each string. Because the map merges duplicates, size() is the number of distinct
// strings.
std::map<std::string, int> tally(const std::vector<std::string>& v) {
  std::map<std::string, int> m;
  for (const auto& s : v) ++m[s];
  return m;
}

// The per-word counts sorted ascending, so the result does not depend on which word got which
// count. For example, {"A","B","A"} gives {1,2}.
std::vector<int> sortedCounts(const std::vector<std::string>& v) {
  std::vector<int> counts;
  for (const auto& [word, n] : tally(v)) counts.push_back(n);
  std::sort(counts.begin(), counts.end());
  return counts;
}

TEST(FillArrayTest, RepeatsWordsEvenlyUpToNum) {
  struct Row {
    const char* name;
    int words;
    int64_t num;
    bool unique;
    std::vector<int> counts;
  };
  // Counts follow an even spread. With 10 entries over 3 words each word gets 3, and the 1 left
  // over gives one word a 4th copy. With 100 over 7, 7*14=98, so two words get 15. With unique
  // set, each word appears once whatever num is.
  const Row rows[] = {
      {.name = "3 words to 10", .words = 3, .num = 10, .unique = false, .counts = {3, 3, 4}},
      {.name = "5 words to 10", .words = 5, .num = 10, .unique = false, .counts = {2, 2, 2, 2, 2}},
      {.name = "7 words to 100",
       .words = 7,
       .num = 100,
       .unique = false,
       .counts = {14, 14, 14, 14, 14, 15, 15}},
      {.name = "unique", .words = 3, .num = 10, .unique = true, .counts = {1, 1, 1}},
      {.name = "as many as num", .words = 4, .num = 4, .unique = false, .counts = {1, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The random source decides which words get the extra copies, so three seeds are tried and
    // only the sorted counts are compared.
    for (uint64_t seed : {1, 2, 3}) {
      TestRun t(seed);
      t.run.settings.num = row.num;
      t.run.settings.unique = row.unique;
      std::unordered_set<std::string> words;
      for (int i = 0; i < row.words; ++i) words.insert("W" + std::to_string(i));
      const auto list = fillArray(t.run.settings, t.run.lists, words, t.run.random);
      EXPECT_EQ(sortedCounts(list), row.counts);
      // No word may be left out, even when num is not a multiple of the word count.
      EXPECT_EQ(tally(list).size(), static_cast<size_t>(row.words));
    }
  }
}

// Entries "W0" to "Wn-1". The leading 'W' lets the prosign test tell words from prosign entries by
// their first character.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back("W" + std::to_string(i));
  return v;
}

TEST(MixProsignsTest, DoublesProsignsAndKeepsWordOrder) {
  struct Row {
    const char* name;
    int words;
    std::vector<std::string> prosigns;
    bool keepOrder;
    size_t length;
    int prosignEntries;
  };
  // Each row's length is the words left plus the prosign entries. Each prosign removes one word:
  // for 100 words and one prosign while shuffling, 99 words and 16 entries give 115. Kept-order
  // rows have twice the entries of the matching shuffling rows.
  const Row rows[] = {
      {.name = "one prosign, shuffling",
       .words = 100,
       .prosigns = {"<BT>"},
       .keepOrder = false,
       .length = 115,
       .prosignEntries = 16},
      {.name = "one prosign, order kept",
       .words = 100,
       .prosigns = {"<BT>"},
       .keepOrder = true,
       .length = 131,
       .prosignEntries = 32},
      {.name = "three prosigns, shuffling",
       .words = 100,
       .prosigns = {"<BT>", "<AR>", "^SK"},
       .keepOrder = false,
       .length = 121,
       .prosignEntries = 24},
      {.name = "three prosigns, order kept",
       .words = 100,
       .prosigns = {"<BT>", "<AR>", "^SK"},
       .keepOrder = true,
       .length = 145,
       .prosignEntries = 48},
      {.name = "quotient above 15 at once",
       .words = 3,
       .prosigns = {"<BT>", "<AR>"},
       .keepOrder = false,
       .length = 3,
       .prosignEntries = 2},
      // 20 words left: 300 / 20 is exactly 15, which still doubles.
      {.name = "quotient 15 doubles, shuffling",
       .words = 23,
       .prosigns = {"<BT>", "<AR>", "^SK"},
       .keepOrder = false,
       .length = 26,
       .prosignEntries = 6},
      {.name = "quotient 15 doubles, order kept",
       .words = 23,
       .prosigns = {"<BT>", "<AR>", "^SK"},
       .keepOrder = true,
       .length = 32,
       .prosignEntries = 12},
      // 18 words left: 300 / 18 is 16.
      {.name = "quotient 16 does not double",
       .words = 21,
       .prosigns = {"<BT>", "<AR>", "^SK"},
       .keepOrder = false,
       .length = 21,
       .prosignEntries = 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t(4);
    t.run.lists.prosignWords = row.prosigns;
    // The held list starts whole: head holds every entry and the length equals it, so head.size()
    // must track length after mixing.
    HeldList list{numbered(row.words), row.words, 0};
    mixProsigns(t.run.settings, t.run.lists, list, row.keepOrder, t.run.random);
    EXPECT_EQ(list.head.size(), row.length);
    EXPECT_EQ(list.length, static_cast<int64_t>(row.length));
    std::vector<std::string> words;
    int prosigns = 0;
    // Anything not starting with 'W' is a prosign entry, so the prosign texts in the rows must not
    // begin with 'W'.
    for (const auto& e : list.head) {
      if (e[0] == 'W') {
        words.push_back(e);
      } else {
        ++prosigns;
      }
    }
    EXPECT_EQ(prosigns, row.prosignEntries);
    // The words that make room for the prosigns are the last ones; the
    // others keep their order.
    EXPECT_EQ(words, numbered(row.words - static_cast<int>(row.prosigns.size())));
  }
}

// Runs the mix twice with the same seed: once with all 300 entries held, once with only the first
// limit held. Both use equally seeded random sources, so the held run must make the same choices
// even though it keeps fewer entries.
TEST(MixProsignsTest, HeldHeadEqualsTheWholeListsStart) {
  // Only the first entries are held when the list is long; the mixing
  // must put there exactly what it puts into the whole list.
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    TestRun whole(seed);
    whole.run.lists.prosignWords = {"<BT>", "^AR"};
    HeldList all{numbered(300), 300, 0};
    mixProsigns(whole.run.settings, whole.run.lists, all, true, whole.run.random);
    // A limit of 400 exceeds the 300 words, so that case holds everything; a limit of 1 holds a
    // single entry.
    for (size_t limit : {1, 7, 50, 299, 400}) {
      SCOPED_TRACE(limit);
      TestRun part(seed);
      part.run.lists.prosignWords = {"<BT>", "^AR"};
      std::vector<std::string> head = numbered(300);
      // Keeps only the first limit entries, while the HeldList still states the full length of
      // 300.
      head.resize(std::min<size_t>(limit, head.size()));
      HeldList held{head, 300, limit};
      mixProsigns(part.run.settings, part.run.lists, held, true, part.run.random);
      // The held head must be the prefix of the whole result, cut at the same limit.
      const std::vector<std::string> expected(
          all.head.begin(),
          all.head.begin() + static_cast<std::ptrdiff_t>(std::min(limit, all.head.size())));
      EXPECT_EQ(held.head, expected);
      EXPECT_EQ(held.length, all.length);
    }
  }
}

// Two matched words with two prosigns fail the rule that the words must outnumber the prosigns.
// Shuffling exits with 54 and kept order with 56, and the message names the prosign file set here.
TEST(MixProsignsTest, TooFewWordsEndTheRun) {
  for (const bool keepOrder : {false, true}) {
    SCOPED_TRACE(keepOrder);
    TestRun t;
    // The file name only feeds the message; the prosigns themselves come from prosignWords.
    t.run.settings.prosignFile = "ps.txt";
    t.run.lists.prosignWords = {"<BT>", "<AR>"};
    HeldList list{numbered(2), 2, 0};
    const Refusal refusal = testing::refusalOf(
        [&] { mixProsigns(t.run.settings, t.run.lists, list, keepOrder, t.run.random); });
    EXPECT_EQ(refusal.exitCode, keepOrder ? 56 : 54);
    EXPECT_EQ(refusal.message,
              "\nError: matched words <2> must be > number of proSigns in file <ps.txt>.\n");
  }
}

// The input has words of 1, 2, 2, 4, 4 and 3 characters; the last is three two-byte UTF-8
// characters. The runs use one word per length, from shortest to longest (1, 2, 3, 4), and repeat
// until num=11 cuts the third run after 3. Lengths are counted in characters, not bytes.
TEST(HeadCopyRunsTest, RunsGrowFromShortestToLongest) {
  TestRun t(3);
  t.run.settings.num = 11;
  const auto out =
      headCopyRuns(t.run.settings, t.run.lists,
                   {"A", "BB", "CC", "DDDD", "EEEE", "\xC3\x89\xC3\x89\xC3\x89"}, t.run.random);
  std::vector<size_t> lengths;
  for (const auto& w : out) lengths.push_back(countChars(w));
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3}));
}

// With unique set, no word is used twice, so the output stops at 4 entries instead of num=10. The
// first run takes one word of each length (1, 2, 3); the two-letter word left over forms the next
// entry, and which of BB and CC comes first is up to the random source.
TEST(HeadCopyRunsTest, UniqueUsesEachWordOnceAndStops) {
  TestRun t(3);
  t.run.settings.num = 10;
  t.run.settings.unique = true;
  const auto out =
      headCopyRuns(t.run.settings, t.run.lists, {"A", "BB", "CC", "DDD"}, t.run.random);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "A");
  EXPECT_EQ(countChars(out[1]), 2u);
  EXPECT_EQ(out[2], "DDD");
  EXPECT_EQ(std::set<std::string>({out[1], out[3]}), (std::set<std::string>{"BB", "CC"}));
}

// Word practice on a word file, with the lists it leaves behind.
struct WordRun {
  // dir is declared before t, so the temporary folder exists before the run's settings point into
  // it.
  TempDir dir;
  TestRun t{5};
  // wordSettings puts the settings into word mode before inFile is aimed at the freshly written
  // w.txt.
  WordRun(const std::string& content) {
    dir.write("w.txt", content);
    wordSettings(t.run.settings, t.run.lists);
    t.run.settings.inFile = dir.file("w.txt");
  }
};

TEST(WordPracticeTest, OrderedListsFollowTheFile) {
  struct Row {
    const char* name;
    std::string content;
    int64_t num;
    int64_t mixedMode;
    std::vector<std::string> list;
  };
  // In file order, words are upper-cased and duplicates are kept; "c," is not kept. Without mixed
  // mode, a num above the word count does not repeat the list. In mixed mode the list cycles until
  // num, and a smaller num cuts it.
  const Row rows[] = {
      {.name = "num 0 keeps all",
       .content = "b a b c,\nd",
       .num = 0,
       .mixedMode = 0,
       .list = {"B", "A", "B", "D"}},
      {.name = "no fill without mixed mode",
       .content = "d c b a",
       .num = 10,
       .mixedMode = 0,
       .list = {"D", "C", "B", "A"}},
      {.name = "fill in mixed mode",
       .content = "a b c",
       .num = 10,
       .mixedMode = 3,
       .list = {"A", "B", "C", "A", "B", "C", "A", "B", "C", "A"}},
      {.name = "cut to num",
       .content = "a b c d e f",
       .num = 2,
       .mixedMode = 0,
       .list = {"A", "B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WordRun w(row.content);
    w.t.run.settings.ordered = true;
    w.t.run.settings.num = row.num;
    w.t.run.settings.mixedMode = row.mixedMode;
    // Sets the code-group characters to a single character.
    w.t.run.lists.cgChars = U"K";
    EXPECT_EQ(practiceWords(w.t.run.settings, w.t.run.lists, w.t.run.random), row.list);
  }
}

// The file holds "same" 50 times and "other" once. The fill draws from the distinct words, so both
// come out 50 times rather than in the file's proportions.
TEST(WordPracticeTest, UnorderedFillsFromDistinctWords) {
  std::string content;
  for (int i = 0; i < 50; ++i) content += "same ";
  WordRun w(content + "other");
  w.t.run.settings.num = 100;
  const Outcome o = runToEnd(w.t, wordPractice);
  EXPECT_EQ(sortedCounts(fields(o.out)), (std::vector<int>{50, 50}));
}

TEST(WordPracticeTest, UnorderedCutKeepsNumDistinctWords) {
  std::string content;
  // 26 two-letter words, each written three times, so the distinct words must be found before
  // picking.
  for (int r = 0; r < 3; ++r)
    for (char c = 'A'; c <= 'Z'; ++c) content += std::string(2, c) + " ";
  std::map<std::string, int> kept;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    WordRun w(content);
    // Only the walk source is reseeded, giving 200 different draws over the same file.
    w.t.run.random.walk = Rng(seed);
    w.t.run.settings.num = 5;
    w.t.run.settings.unique = true;
    const Outcome o = runToEnd(w.t, wordPractice);
    const auto words = fields(o.out);
    ASSERT_EQ(words.size(), 5u);
    ASSERT_EQ(tally(words).size(), 5u);
    for (const auto& word : words) ++kept[word];
  }
  // 1000 picks over 26 words: every word is picked, none far too often.
  EXPECT_EQ(kept.size(), 26u);
  // The mean is 1000/26, about 38 picks a word, so a count of 80 or more would mean a word is
  // favoured about twice over.
  for (const auto& [word, n] : kept) EXPECT_LT(n, 80) << word;
}

TEST(WordPracticeTest, HeadCopyOneGivesRunsOfGrowingLength) {
  // The distinct lengths are 1, 2 and 3, so the runs go 1, 2, 3 and num=8 cuts the third run after
  // length 2. The words are ASCII, so byte size equals character count.
  WordRun w("a bb cc ddd a bb");
  w.t.run.settings.num = 8;
  w.t.run.settings.headCopy = 1;
  const Outcome o = runToEnd(w.t, wordPractice);
  std::vector<size_t> lengths;
  for (const auto& word : fields(o.out)) lengths.push_back(word.size());
  EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 1, 2, 3, 1, 2}));
}

// Both rows refuse with exit code 1 before anything is printed, so the output is the message
// alone.
TEST(WordPracticeTest, MissingInputsEndWithExitOne) {
  struct Row {
    const char* name;
    std::string inFile;
    std::string inList;
    std::string out;
  };
  const Row rows[] = {
      {.name = "no inFile",
       .inFile = "",
       .inList = "ABC",
       .out = "\nError: an input file must be given to -inFile, unless -codeGroups is used.\n"},
      {.name = "empty inList",
       .inFile = "w.txt",
       .inList = "",
       .out = "\nError: inlist can't be empty or nothing gets matched.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t;
    wordSettings(t.run.settings, t.run.lists);
    t.run.settings.inFile = row.inFile;
    t.run.lists.inList = row.inList;
    const Outcome o = runToEnd(t, wordPractice);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, row.out);
  }
}

// The hint after the nothing-matched message for numbers.txt ("123 456").
const std::string kNumbersHint =
    "None of the 2 words of <numbers.txt> is made only of the characters of -inList with 1 to 5 "
    "of them (-inLen).\n";

// File errors exit with 1. An empty result exits with 0 after the sorry text and a hint. Too few
// words for the prosigns exits with 54, or 56 with -ordered, as in the mixProsigns test.
TEST(WordPracticeCliTest, MessagesAndExitCodes) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const Row rows[] = {
      {.name = "missing word file",
       .args = {"-inFile=nope.txt"},
       .code = 1,
       .out = kNotice + "\nNo such file or directory File name <nope.txt>.\n"},
      {.name = "folder as word file",
       .args = {"-inFile=sub"},
       .code = 1,
       .out = kNotice + "\nIs a directory File name <sub>.\n"},
      {.name = "missing prosign file",
       .args = {"-inFile=words.txt", "-prosignFile=nope.txt"},
       .code = 1,
       .out = kNotice + "\nNo such file or directory File name <nope.txt>.\n"},
      {.name = "word file reported before prosign file",
       .args = {"-inFile=nope.txt", "-prosignFile=nope2.txt"},
       .code = 1,
       .out = kNotice + "\nNo such file or directory File name <nope.txt>.\n"},
      {.name = "empty inList",
       .args = {"-inFile=words.txt", "-inList="},
       .code = 1,
       .out = kNotice + "\nError: inlist can't be empty or nothing gets matched.\n"},
      // The notice told nothing of which limit removed the words.
      {.name = "empty file",
       .args = {"-inFile=empty.txt"},
       .code = 0,
       .out = kNotice + kSorry + "The file <empty.txt> holds no words at all.\n"},
      {.name = "white space only",
       .args = {"-inFile=blank.txt"},
       .code = 0,
       .out = kNotice + kSorry + "The file <blank.txt> holds no words at all.\n"},
      {.name = "nothing matched",
       .args = {"-inFile=numbers.txt", "-lesson=0:0", "-inLen=2:3"},
       .code = 0,
       .out = kNotice + kSorry +
              "ZRVZRV Your input file DID have some text.\nNone of the 2 words of <numbers.txt> "
              "is made only of the characters of -inList with 2 to 3 of them (-inLen).\n"},
      {.name = "too few words for prosigns",
       .args = {"-inFile=words.txt", "-num=2", "-prosignFile=ps.txt"},
       .code = 54,
       .out =
           kNotice + "\nError: matched words <2> must be > number of proSigns in file <ps.txt>.\n"},
      // Runs of growing length left the prosigns out and never counted them.
      {.name = "head copy 1, too few words for prosigns",
       .args = {"-inFile=two.txt", "-headCopy=1", "-prosignFile=ps.txt"},
       .code = 54,
       .out =
           kNotice + "\nError: matched words <2> must be > number of proSigns in file <ps.txt>.\n"},
      {.name = "ordered, too few words for prosigns",
       .args = {"-inFile=two.txt", "-ordered", "-prosignFile=ps.txt"},
       .code = 56,
       .out =
           kNotice + "\nError: matched words <2> must be > number of proSigns in file <ps.txt>.\n"},
      {.name = "ordered empty file prints an empty text",
       .args = {"-inFile=empty.txt", "-ordered"},
       .code = 0,
       .out = kNotice + "\n"},
      // Runs of growing length need words even where mixed mode would
      // print code groups alone.
      {.name = "head copy 1 with nothing matched",
       .args = {"-inFile=numbers.txt", "-lesson=0:0", "-headCopy=1"},
       .code = 0,
       .out = kNotice + kSorry + "ZRVZRV Your input file DID have some text.\n" + kNumbersHint},
      {.name = "head copy 1 in mixed mode with nothing matched",
       .args = {"-inFile=numbers.txt", "-lesson=0:0", "-headCopy=1", "-mixedMode=3"},
       .code = 0,
       .out = kNotice + kSorry + "ZRVZRV Your input file DID have some text.\n" + kNumbersHint},
      {.name = "mixed mode with nothing matched prints an empty text",
       .args = {"-inFile=numbers.txt", "-lesson=0:0", "-mixedMode=3"},
       .code = 0,
       .out = kNotice + "\n"},
  };
  // Fixture files: two.txt has exactly as many words as ps.txt has prosigns; blank.txt holds only
  // spaces, tabs, CR and LF; numbers.txt holds no letters. "sub" is a folder, for the "Is a
  // directory" message.
  TempDir dir;
  dir.write("words.txt", "cat dog tree house\n");
  dir.write("two.txt", "cat dog\n");
  dir.write("empty.txt", "");
  dir.write("blank.txt", " \n\t\r\n  ");
  dir.write("numbers.txt", "123 456\n");
  dir.write("ps.txt", "<BT>\n^AR\n");
  std::filesystem::create_directory(dir.file("sub"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row runs the whole program in process, with dir as the working folder, so the bare file
    // names resolve there.
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.out, row.out);
  }
}

// With num=3 and two prosigns, the three entries hold each prosign once and one word. The text is
// the last line of the output.
TEST(WordPracticeCliTest, ProsignsAreMixedIntoTheWords) {
  TempDir dir;
  dir.write("words.txt", "cat dog tree house\n");
  dir.write("ps.txt", "<BT>\n^AR\n");
  const Outcome o = runInProcess(
      {"-inFile=words.txt", "-num=3", "-prosignFile=ps.txt", "-lesson=0:0"}, dir.path());
  ASSERT_EQ(o.code, 0);
  const auto words = fields(testing::lastLine(o.out));
  ASSERT_EQ(words.size(), 3u);
  const auto counts = tally(words);
  EXPECT_EQ(counts.at("<BT>"), 1);
  EXPECT_EQ(counts.at("^AR"), 1);
}

// Head copy 1 printed the words alone. The prosigns take the place of two
// words and, as words of length one, start every run.
TEST(WordPracticeCliTest, HeadCopyOneMixesProsignsInAsLengthOne) {
  TempDir dir;
  // The four words have lengths 2, 3, 4 and 5 (default inLen is 1:5). After two give way to the
  // prosigns, two words of different lengths are left. Each run is then prosign, shorter word,
  // longer word, so num=9 makes three runs.
  dir.write("words.txt", "at dog tree house\n");
  dir.write("ps.txt", "<BT>\n^AR\n");
  for (const char* seed : {"-seed=1", "-seed=2", "-seed=3"}) {
    SCOPED_TRACE(seed);
    const Outcome o = runInProcess(
        {"-inFile=words.txt", "-num=9", "-prosignFile=ps.txt", "-lesson=0:0", "-headCopy=1", seed},
        dir.path());
    ASSERT_EQ(o.code, 0);
    const auto words = fields(testing::lastLine(o.out));
    ASSERT_EQ(words.size(), 9u);
    // Only the two prosigns of ps.txt count as prosigns; every other entry is a word.
    const auto isProsign = [](const std::string& w) { return w == "<BT>" || w == "^AR"; };
    // A prosign and the two words left, of two lengths, make runs of three.
    for (size_t i = 0; i < words.size(); ++i)
      EXPECT_EQ(isProsign(words[i]), i % 3 == 0) << words[i];
  }
}

}  // namespace
}  // namespace kc
