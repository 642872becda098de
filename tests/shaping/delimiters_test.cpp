/*
 * Checks how the delimiter option becomes a list of strings to insert, and how strings from such a
 * list are appended. Each table row fills Settings fields and calls delimiterListOf through
 * testing::refusalOf, which reports the exit code and message of a refusal instead of ending the
 * run. A code of -1 with an empty message is what it gives when nothing is refused, and only then
 * is the list compared. The second test uses a list of one-byte entries, so a string's size counts
 * the delimiters appended.
 */
#include <gtest/gtest.h>

#include "options/optionValues.h"
#include "shaping/delimiters.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TestRun;

// The defaults describe a parse that succeeds with one delimiter per place; rows override only
// what they test.
struct DelimiterCase {
  const char* name;
  const char* delimiter;
  int64_t min = 1, max = 1;
  bool review = false;
  std::vector<std::string> list = {};
  int code = -1;
  const char* message = "";
};

TEST(SetupDelimiters, Table) {
  const DelimiterCase cases[] = {
      {.name = "mixed fields",
       .delimiter = "<SK>|abc| |0-3",
       .list = {"[", "ABC", " ", "0", "1", "2", "3"}},
      {.name = "padded prosign", .delimiter = " <bt> |^BT", .list = {"{", "^BT"}},
      {.name = "sos words", .delimiter = "sos|sosa", .list = {"SOS", "SOSA"}},
      {.name = "pause", .delimiter = "*|a*b", .list = {" |S250 ", "A |S250 B"}},
      {.name = "plain field with range", .delimiter = "ABC-D", .list = {"ABCD"}},
      {.name = "empty fields skipped", .delimiter = "aa||bb", .list = {"AA", "BB"}},
      {.name = "not parsed without minimum", .delimiter = "<SK>", .min = 0, .max = 2, .list = {}},
      {.name = "parsed for review",
       .delimiter = "<SK>",
       .min = 0,
       .max = 0,
       .review = true,
       .list = {"["}},
      {.name = "review may have none",
       .delimiter = "",
       .min = 1,
       .max = 1,
       .review = true,
       .list = {}},
      {.name = "DM too large",
       .delimiter = "",
       .min = 0,
       .max = 21,
       .code = 1,
       .message = "\nError: DM, delimiter multiple min >= 0, max <= 20.\n"},
      {.name = "prosign plus text",
       .delimiter = "<SK>x",
       .code = 77,
       .message = "\nError: option <delimiter> has more than a prosign in a field: <SK>x \n"},
      {.name = "lone angle",
       .delimiter = "a<b",
       .code = 77,
       .message = "\nError: option <delimiter> contains invalid prosign format < a<b >.\n"},
      {.name = "mixed-case sos",
       .delimiter = "<SoS>",
       .code = 77,
       .message = "\nError: option <delimiter> contains invalid prosign format < <SoS> >.\n"},
      {.name = "descending range",
       .delimiter = "D-A",
       .code = 7,
       .message = "\nError: range in an option list is not in ASCII/UTF-8 order: i.e. C-A "
                  "(invalid) vs. A-C (correct) \n       Delimiters support ONLY a single range "
                  "in a field. i.e. ^A-D^ or ^0-3^\n"},
  };
  // With a minimum of 0 the list stays empty unless review is set, and review with an empty option
  // gives an empty list rather than a refusal.
  for (const DelimiterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.delimiter = c.delimiter;
    s.delimMin = c.min;
    s.delimMax = c.max;
    s.review = c.review;
    std::vector<std::string> list;
    // The lambda assigns list only if delimiterListOf returns, so a refused case leaves it empty
    // and is not compared.
    const Refusal refusal = testing::refusalOf([&] { list = delimiterListOf(s); });
    EXPECT_EQ(refusal.exitCode, c.code);
    EXPECT_EQ(refusal.message, c.message);
    if (c.code < 0) {
      EXPECT_EQ(list, c.list);
    }
  }
}

// Invariants of both insertion rules: every string comes from the list,
// the count lies within min..max, and an empty list inserts nothing.
TEST(AppendDelimiters, CountsStayWithinBounds) {
  const std::vector<std::string> list = {"A", "B"};
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Rng rng(seed);
    Settings s;
    s.delimMin = 1;
    s.delimMax = 3;
    std::string fresh;
    std::string counted;
    // Both rules draw from the same rng in turn, so the checks must hold for any draw rather than
    // a fixed output.
    appendDelimitersFresh(s, rng, list, fresh);
    appendDelimitersCounted(s, rng, list, counted);
    // Each entry is one byte, so a size of 1 to 3 means 1 to 3 delimiters, all taken from the
    // list.
    for (const std::string& out : {fresh, counted}) {
      EXPECT_GE(out.size(), 1u);
      EXPECT_LE(out.size(), 3u);
      EXPECT_EQ(out.find_first_not_of("AB"), std::string::npos);
    }
    // With min and max equal there is nothing to draw: exactly four entries.
    s.delimMin = s.delimMax = 4;
    std::string exact;
    appendDelimitersFresh(s, rng, list, exact);
    EXPECT_EQ(exact.size(), 4u);
    std::string none;
    // An empty list appends nothing, even with a minimum of 4.
    appendDelimitersCounted(s, rng, {}, none);
    EXPECT_EQ(none, "");
  }
}

}  // namespace
}  // namespace kc
