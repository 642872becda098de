/*
 * Tests the -send mode, which builds code groups from numbered character groups and from an own
 * typed string. runSend copies a SendSetup into a fresh TestRun's settings and remaining
 * arguments, then generates with doSendOpts and returns the text. checkSendText splits that text
 * back into written items, longest form first, and checks the group count, each group's length and
 * how often each item was drawn. Rows run over several seeds. Error rows compare exit code and
 * console message. Whole-program runs go through runInProcess in a temporary directory and count
 * characters of the output.
 */
#include "modes/sendGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/testRun.h"
#include "util/utf8.h"

namespace kc::testing {
namespace {

// Expected both for two strings set directly in remaining and for an option written after the own
// string on the command line.
const std::string kTooManyStrings =
    "\n Error: you can only have 1 string to the right of the option <-send=value>.\n";
// Shared by every case that selects no characters: zero alone, no digit at all, and an own string
// that is empty or blank.
const std::string kNothingSelected =
    "\n Error: option <-send> must include at least one digit from 0-9.\n        Digit \"0\" is "
    "required, if it's the only digit and you are specifying\n        your own group list.\n"
    "        i.e. -send=0 \"QYX\" \n\n6 is for cut-numbers, 7 for ProSigns\n        groups can be "
    "combined: i.e. -send=2,5\n";

// The defaults ask for 100 groups of exactly 5 items without headCopy. remaining holds what
// follows the options, that is the own string.
struct SendSetup {
  std::string send;
  std::vector<std::string> remaining = {};
  int64_t num = 100;
  int64_t cgLenMin = 5;
  int64_t cgLenMax = 5;
  int64_t headCopy = 0;
};

// All five settings and the remaining list are written on every call, so a row's SendSetup alone
// decides the run. Console messages stay in t.out for the caller to check.
std::string runSend(TestRun& t, const SendSetup& setup) {
  Settings& s = t.run.settings;
  s.send = setup.send;
  s.num = setup.num;
  s.cgLenMin = setup.cgLenMin;
  s.cgLenMax = setup.cgLenMax;
  s.headCopy = setup.headCopy;
  t.run.lists.remaining = setup.remaining;
  return testing::generate(t, doSendOpts);
}

// Each character of the text as one written item.
std::vector<std::string> each(std::string_view chars) {
  std::vector<std::string> items;
  // Each code point is re-encoded on its own, so a multi-byte character stays one item instead of
  // several bytes; each("ÄK") gives the two items "Ä" and "K".
  for (char32_t c : decodeUtf8(chars)) {
    std::string one;
    appendUtf8(one, c);
    items.push_back(one);
  }
  return items;
}

// a is taken by value, so appending changes only the copy. The nested calls build the item list of
// every group.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The eight items of group 7 in their written angle form, as they appear in the generated text.
const std::vector<std::string> kProsignGroup = {"<BT>", "<AR>", "<DU>", "<AS>",
                                                "<HH>", "<KA>", "<SK>", "<VE>"};

// Invariants of a sending text, given the item list as written (with its
// repeats):
// - exactly num groups, each followed by one space;
// - a group is made of written items only, cgLenMin to cgLenMax of them
//   (exactly cgLenMin with headCopy);
// - no item is used more often than the pool holds it: the item list
//   repeated until it covers num × cgLenMax;
// - when the groups used the whole pool, every item is used exactly as
//   often as the pool holds it.
// Returns the uses of each written item.
std::map<std::string, int64_t> checkSendText(const std::string& text, const SendSetup& setup,
                                             const std::vector<std::string>& itemList) {
  // Longest forms come first, so "<BT>" is matched before any one-character item at the same
  // position. Order among forms of equal length does not matter, because two forms of one length
  // that both match at a position are the same string.
  std::vector<std::string> forms = itemList;
  std::sort(forms.begin(), forms.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::map<std::string, int64_t> inList;
  for (const auto& item : itemList) ++inList[item];
  const auto items = static_cast<int64_t>(itemList.size());
  // Pool copies are ceil(num × cgLenMax / items), at least 1. For group 2, 100 × 5 / 10 gives 50
  // copies. For the prosign row, 40 × 2 / 8 gives 10.
  const int64_t copies = std::max<int64_t>(1, (setup.num * setup.cgLenMax + items - 1) / items);

  std::map<std::string, int64_t> uses;
  int64_t groups = 0;
  int64_t drawn = 0;
  size_t start = 0;
  // A group ends at the next space; a text whose last group lacks its space fails here.
  while (start < text.size()) {
    const size_t space = text.find(' ', start);
    if (space == std::string::npos) {
      ADD_FAILURE() << "group without its space at " << start;
      break;
    }
    const std::string group = text.substr(start, space - start);
    int64_t length = 0;
    // length counts items, not bytes, so "<HH>" adds one.
    for (size_t i = 0; i < group.size(); ++length) {
      const auto form = std::find_if(forms.begin(), forms.end(), [&](const std::string& f) {
        return group.compare(i, f.size(), f) == 0;
      });
      // This returns at once with the uses so far; the count checks below are skipped for a text
      // that cannot be parsed.
      if (form == forms.end()) {
        ADD_FAILURE() << "not an item at " << i << " of " << group;
        return uses;
      }
      ++uses[*form];
      i += form->size();
    }
    // With headCopy set, every group must have exactly cgLenMin items, whatever cgLenMax says.
    if (setup.headCopy != 0) {
      EXPECT_EQ(length, setup.cgLenMin) << group;
    } else {
      EXPECT_GE(length, setup.cgLenMin) << group;
      EXPECT_LE(length, setup.cgLenMax) << group;
    }
    ++groups;
    drawn += length;
    start = space + 1;
  }
  EXPECT_EQ(groups, setup.num);
  for (const auto& [item, n] : uses) EXPECT_LE(n, inList[item] * copies) << item;
  // Exact counts are checked only when the draws used the whole pool. With 100 groups of 5 from 10
  // letters, 500 = 50 × 10, so each letter must appear 50 times. With varying lengths the total
  // changes and only the upper bound applies.
  if (drawn == copies * items) {
    for (const auto& [item, n] : inList) EXPECT_EQ(uses[item], n * copies) << item;
  }
  return uses;
}

TEST(SendGroups, PoolsOverSeeds) {
  struct Row {
    const char* name;
    SendSetup setup;
    std::vector<std::string> items;
  };
  // Items listed twice count twice in the pool. In the "T and E" row, E and T are each in the list
  // twice; 19 × 5 / 19 gives 5 copies, so each may appear up to 10 times. In the typed rows the
  // string is upper-cased and blanks are dropped, and "=", "+", "-" and "ø" are expected back as
  // <BT>, <AR>, <DU> and 0.
  const Row rows[] = {
      {.name = "group 2", .setup = {.send = "2"}, .items = each("ABDGJNUVWZ")},
      {.name = "groups 2 and 5",
       .setup = {.send = "2,5", .num = 30},
       .items = each("ABDGJNUVWZC.,/?")},
      {.name = "digits in any order",
       .setup = {.send = "52", .num = 30},
       .items = each("ABDGJNUVWZC.,/?")},
      {.name = "T and E in two groups count twice",
       .setup = {.send = "16", .num = 19},
       .items = each("EIHMOST50TAUV4E6BDN")},
      {.name = "prosigns, two per group",
       .setup = {.send = "7", .num = 40, .cgLenMin = 2, .cgLenMax = 2},
       .items = kProsignGroup},
      {.name = "groups 8 and 9",
       .setup = {.send = "98", .num = 9, .cgLenMin = 3, .cgLenMax = 3},
       .items = each(";:'\"()[]@")},
      {.name = "every group, lengths 3 to 7",
       .setup = {.send = "123456789", .cgLenMin = 3, .cgLenMax = 7},
       .items =
           join(join(each("EIHMOST50ABDGJNUVWZ12346789FKLRPQXYC.,/?TAUV4E6BDN"), kProsignGroup),
                each(";:'\"()[]@"))},
      {.name = "own string only",
       .setup = {.send = "0", .remaining = {"QYX"}, .num = 6},
       .items = each("QYX")},
      {.name = "own string needs no zero",
       .setup = {.send = "x", .remaining = {"qyx"}, .num = 6},
       .items = each("QYX")},
      {.name = "own string after a group",
       .setup = {.send = "5", .remaining = {"Q"}, .num = 12},
       .items = each("C.,/?Q")},
      // Typed prosigns stay prosigns; typed code characters stay themselves.
      {.name = "typed prosigns and codes",
       .setup = {.send = "0", .remaining = {"<bt>=+({^sk \u00F8-"}, .num = 8},
       .items = {"<BT>", "<BT>", "<AR>", "(", "{", "^SK", "0", "<DU>"}},
      {.name = "more typed prosigns",
       .setup = {.send = "0",
                 .remaining = {"<SOS><sn>^sos<va>"},
                 .num = 4,
                 .cgLenMin = 1,
                 .cgLenMax = 1},
       .items = {"<SOS>", "<SN>", "^SOS", "<VA>"}},
      {.name = "send code letters typed are letters",
       .setup = {.send = "0", .remaining = {"ahksv"}, .num = 10},
       .items = each("AHKSV")},
      {.name = "white space in the own string is no item",
       .setup = {.send = "0", .remaining = {" Q\tY X "}, .num = 3},
       .items = each("QYX")},
      {.name = "headCopy keeps the shortest length",
       .setup = {.send = "2", .cgLenMin = 2, .cgLenMax = 6, .headCopy = 1},
       .items = each("ABDGJNUVWZ")},
      {.name = "lengths 1 to 4",
       .setup = {.send = "3", .num = 50, .cgLenMin = 1, .cgLenMax = 4},
       .items = each("12346789")},
      {.name = "one group", .setup = {.send = "4", .num = 1}, .items = each("FKLRPQXY")},
  };
  for (const Row& row : rows) {
    // Three seeds per row, so a draw order that happens to satisfy the checks for one seed does
    // not hide a broken pool.
    for (uint64_t seed : {1, 2, 3}) {
      SCOPED_TRACE(std::string(row.name) + ", seed " + std::to_string(seed));
      TestRun t(seed);
      checkSendText(runSend(t, row.setup), row.setup, row.items);
      // A valid setup must print nothing to the console.
      EXPECT_EQ(t.out.str(), "");
    }
  }
}

TEST(SendGroups, EmptyGroups) {
  TestRun t;
  // Lengths 0 to 0 give four empty groups, each still followed by its own space.
  EXPECT_EQ(runSend(t, {.send = "1", .num = 4, .cgLenMin = 0, .cgLenMax = 0}), "    ");
}

TEST(SendGroups, FixedSeedOrder) {
  // Per group: the length draw, then one draw per character.
  TestRun t(3);
  // Seed 3 pins the exact text, a mix of groups 5 and 7. The item lengths are 3, 3, 3 and 1:
  // ".<HH>/" is three items and "<BT>" is one.
  EXPECT_EQ(runSend(t, {.send = "57", .num = 4, .cgLenMin = 1, .cgLenMax = 3}),
            ".<HH>/ ?<AS><SK> <VE><KA>C <BT> ");
}

TEST(SendGroups, Errors) {
  struct Row {
    const char* name;
    SendSetup setup;
    std::string out;
  };
  const Row rows[] = {
      {.name = "two strings",
       .setup = {.send = "2", .remaining = {"QYX", "AB"}},
       .out = kTooManyStrings},
      {.name = "zero alone", .setup = {.send = "0"}, .out = kNothingSelected},
      {.name = "no digit", .setup = {.send = "abc"}, .out = kNothingSelected},
      {.name = "empty string", .setup = {.send = "0", .remaining = {""}}, .out = kNothingSelected},
      {.name = "blank string",
       .setup = {.send = ",", .remaining = {"  "}},
       .out = kNothingSelected},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestRun t;
    // exitCodeOf catches the exit made through the console, so the run's output can still be read
    // afterwards.
    EXPECT_EQ(exitCodeOf(t.run.console, [&] { runSend(t, row.setup); }), kExitFailure);
    EXPECT_EQ(t.out.str(), row.out);
  }
}

// Uses of each character in a text.
std::map<std::string, int> countChars(const std::string& text) {
  // Counting goes by code point, so a prosign "<BT>" adds one each to "<", "B", "T" and ">".
  // WholeRuns relies on this when it counts "<".
  std::map<std::string, int> counts;
  for (const auto& c : each(text)) ++counts[c];
  return counts;
}

TEST(SendGroups, EveryLetterOfGroupTwoFiftyTimes) {
  TempDir dir;
  // 100 groups of 5 from the 10 letters draw 500 items, which is the whole pool of 50 copies. So
  // the count of each letter is exact, not just bounded.
  const Outcome o = runInProcess({"-send=2", "-num=100", "-cgLen=5:5"}, dir.path());
  EXPECT_EQ(o.code, kExitOk);
  std::map<std::string, int> expected;
  for (const auto& c : each("ABDGJNUVWZ")) expected[c] = 50;
  expected[" "] = 100 - 8;  // one space per group; eight became line feeds
  expected["\n"] = 8 + 1;
  EXPECT_EQ(countChars(o.out), expected);
}

TEST(SendGroups, WholeRuns) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, int> screen;     // uses of chosen characters on standard output
    std::map<std::string, int> file = {};  // the same in out.txt
  };
  const Row rows[] = {
      // The screen shows the slashed zero, the file keeps the digit.
      {.name = "zero on the screen",
       .args = {"-send=0", "-num=4", "-cgLen=3:3", "0(<BT>"},
       .screen = {{"\u00D8", 4}, {"0", 0}, {"(", 4}, {"<", 4}, {"{", 0}}},
      {.name = "zero in the file",
       .args = {"-send=0", "-num=4", "-cgLen=3:3", "-outFile=out.txt", "0(<BT>"},
       .screen = {{"\u00D8", 0}},
       .file = {{"0", 4}, {"\u00D8", 0}, {"(", 4}, {"<", 4}, {"{", 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const Outcome o = runInProcess(row.args, dir.path());
    EXPECT_EQ(o.code, kExitOk) << o.out;
    auto screen = countChars(o.out);
    for (const auto& [c, n] : row.screen) EXPECT_EQ(screen[c], n) << "screen " << c;
    // Rows without file expectations run with no -outFile, so there is no out.txt to read.
    if (row.file.empty()) continue;
    auto file = countChars(dir.read("out.txt"));
    for (const auto& [c, n] : row.file) EXPECT_EQ(file[c], n) << "file " << c;
  }
}

TEST(SendGroups, OptionAfterTheStringIsASecondString) {
  TempDir dir;
  // Anything after the own string counts as another string, even an option, so "-num=5" gives the
  // too-many-strings error.
  const Outcome o = runInProcess({"-send=0", "QYX", "-num=5"}, dir.path());
  EXPECT_EQ(o.code, kExitFailure);
  EXPECT_EQ(o.out, kTooManyStrings);
}

}  // namespace
}  // namespace kc::testing
