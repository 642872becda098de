/*
 * Table tests for the option value helpers: min:max splitting, list options turned into
 * characters, and range and delimiter expansion. Each call runs inside refusalOf, which captures a
 * refusal's exit code and message instead of ending the test. A row whose code stays -1 must be
 * accepted, and its result is compared. Any other row must be refused with exactly that code and
 * message.
 */
#include <gtest/gtest.h>

#include "options/optionValues.h"
#include "support/testRun.h"
#include "util/utf8.h"

namespace kc {
namespace {

using testing::refusalOf;

// A row for minmaxSplit. min and max are compared only when code stays -1; refused rows leave them
// at 0.
struct MinMaxCase {
  const char* name;
  const char* text;
  int64_t min = 0, max = 0;
  int code = -1;
  const char* message = "";
};

TEST(MinmaxSplit, Table) {
  // Named so that rows can point at its c_str(); it outlives the array and every check that reads
  // it.
  const std::string badFormat = "\nError: invalid format for option <cgLen>\n";
  // The accepted shape is one optional sign per number, decimal digits only, at most one colon,
  // and whitespace only around the whole text. An empty max takes the min, so "5:" gives (5, 5),
  // but an empty min is refused. " 6:2 " is trimmed before the order check and is quoted as <6:2>.
  const MinMaxCase cases[] = {
      {.name = "single", .text = "5", .min = 5, .max = 5},
      {.name = "range", .text = "2:6", .min = 2, .max = 6},
      {.name = "trailing colon", .text = "5:", .min = 5, .max = 5},
      {.name = "trimmed", .text = " \t2:6 ", .min = 2, .max = 6},
      {.name = "negative min", .text = "-3:4", .min = -3, .max = 4},
      {.name = "plus sign", .text = "+2:+3", .min = 2, .max = 3},
      // +-3 was read as -3.
      {.name = "two signs", .text = "+-3", .code = 99, .message = badFormat.c_str()},
      {.name = "space inside", .text = "2 : 6", .code = 99, .message = badFormat.c_str()},
      {.name = "three fields", .text = "1:2:3", .code = 99, .message = badFormat.c_str()},
      {.name = "leading colon", .text = ":5", .code = 99, .message = badFormat.c_str()},
      {.name = "empty", .text = "", .code = 99, .message = badFormat.c_str()},
      {.name = "letters", .text = "a:b", .code = 99, .message = badFormat.c_str()},
      {.name = "hex is not decimal", .text = "0x5", .code = 99, .message = badFormat.c_str()},
      {.name = "max below min",
       .text = " 6:2 ",
       .code = 99,
       .message = "\nError: invalid value for option <cgLen>, max must be >= min <6:2>.\n"},
  };
  for (const MinMaxCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::pair<int64_t, int64_t> result;
    // result is assigned only if minmaxSplit returns, so a refused row keeps the default pair.
    const Refusal refusal = refusalOf([&] { result = minmaxSplit("cgLen", c.text); });
    EXPECT_EQ(refusal.exitCode, c.code);
    EXPECT_EQ(refusal.message, c.message);
    if (c.code < 0) {
      EXPECT_EQ(result, std::make_pair(c.min, c.max));
    }
  }
}

// A row for checkedListChars. listName goes into the messages. result is written in UTF-8 and
// compared after the returned UTF-32 string is encoded.
struct ListCase {
  const char* name;
  const char* text;
  const char* listName = "cgList";
  const char* result = "";  // the characters, UTF-8
  int code = -1;
  const char* message = "";
};

// Shared by every descending range, whether it stands alone or ends a chain, all with exit code 7.
const char kRangeOrder[] =
    "\nError: range in an option list is not in ASCII/UTF-8 order: i.e. C-A (invalid) vs. A-C "
    "(correct) \n       Delimiters support ONLY a single range in a field. i.e. ^A-D^ or ^0-3^\n";

// Letters are upper-cased and each range is expanded inclusively with repeats kept, so A-CB gives
// ABCB. A chained range starts from the previous range's end, so A-C-Ex gives ABCDEX. Prosigns and
// some signs come back as single internal characters, which the rows write out as returned. A
// non-ASCII range steps by code point, so Ä-Æ gives three characters.
TEST(CheckedListChars, Table) {
  const ListCase cases[] = {
      {.name = "range lower case", .text = "a-e", .result = "ABCDE"},
      {.name = "digits and letter", .text = "0-3x", .result = "0123X"},
      {.name = "repeats kept", .text = "A-CB", .result = "ABCB"},
      {.name = "equal ends", .text = "A-A", .result = "A"},
      // A-C-E lost its E: the second range had no first character.
      {.name = "chained ranges", .text = "A-C-Ex", .result = "ABCDEX"},
      {.name = "chained range descending", .text = "A-E-C", .code = 7, .message = kRangeOrder},
      {.name = "prosign", .text = "<BT>", .result = "{"},
      {.name = "lower-case prosign", .text = "a<sk>", .result = "A["},
      {.name = "plus equals slashed zero", .text = "+=Ø", .result = "){0"},
      {.name = "unicode range counts characters", .text = "Ä-Æ", .result = "ÄÅÆ"},
      {.name = "number sign passes", .text = "A#B", .result = "A#B"},
      {.name = "unsupported prosign",
       .text = "A<XY>",
       .code = 99,
       .message = "\nError: Option <cgList> contains an unsupported ProSign or the character \"<\" "
                  "or\" >\".\n"},
      {.name = "lone angle",
       .text = "A<B",
       .code = 99,
       .message = "\nError: Option <cgList> contains an unsupported ProSign or the character \"<\" "
                  "or\" >\".\n"},
      {.name = "caret",
       .text = "a^b-c",
       .code = 99,
       .message = "\nError: Invalid entry in string <A^BC> for option <cgList>.\n"},
      // The message showed the internal code "{" of <BT>.
      {.name = "caret after a prosign",
       .text = "<BT>^",
       .listName = "must",
       .code = 99,
       .message = "\nError: Invalid entry in string <<BT>^> for option <must>.\n"},
      {.name = "star",
       .text = "A*B",
       .listName = "must",
       .code = 98,
       .message = "\nError: Invalid character <*>, in option <must>.\nOnly used in delimiter "
                  "option, as a special case delay for LCWO users.\n"},
      {.name = "colon backslash",
       .text = "A:\\",
       .listName = "suflist",
       .code = 99,
       .message = "\nWarning:\n\nIf you entered a single \"\\\" after an = in option <suflist> "
                  "this will likely\nconfuse the operating system. Change it to \\/ or use an "
                  "option file.\n"},
      {.name = "leading dash",
       .text = "-AB",
       .code = 7,
       .message = "\nError: \"-\" character(s) at start of list option: cgList=-AB\n"},
      {.name = "double dash",
       .text = "A--B",
       .code = 7,
       .message = "\nError: sequencial \"-\" characters in a list option: cgList=A--B\n"},
      {.name = "trailing dash",
       .text = "AB-",
       .code = 7,
       .message = "\nError: trailing \"-\" characters in a list option: cgList=AB-\n"},
      {.name = "descending", .text = "D-A", .code = 7, .message = kRangeOrder},
  };
  // The caret message quotes the list after upper-casing and expansion, so a^b-c appears as A^BC,
  // but it shows a prosign as it was written.
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::u32string result;
    const Refusal refusal = refusalOf([&] { result = checkedListChars(c.text, c.listName); });
    EXPECT_EQ(refusal.exitCode, c.code);
    EXPECT_EQ(refusal.message, c.message);
    if (c.code < 0) {
      EXPECT_EQ(encodeUtf8(result), c.result);
    }
  }
}

// Unlike checkedListChars, expandListRanges keeps lower case, so A-Za-z gives both alphabets, and
// an empty list stays empty.
TEST(ExpandListRanges, DefaultWordListKeepsBothCases) {
  EXPECT_EQ(expandListRanges("A-Za-z", "inList"),
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(expandListRanges("", "inList"), "");
}

// expandDelimiterRange includes both ends, one string per character, while charsAfterUpTo leaves
// out the first character: from A to C it gives only BC.
TEST(CharsAfterUpTo, DelimiterRangeGivesOneStringPerCharacter) {
  EXPECT_EQ(expandDelimiterRange('A', 'C'), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(charsAfterUpTo('A', 'C'), "BC");
}

// A star becomes the pause word |S250 with a space on each side, which keeps it apart from
// neighbouring letters; those letters are upper-cased.
TEST(CheckedDelimiterField, PauseIsAWordOfItsOwn) {
  EXPECT_EQ(checkedDelimiterField("*"), " |S250 ");
  EXPECT_EQ(checkedDelimiterField("a*b"), "A |S250 B");
}

}  // namespace
}  // namespace kc
