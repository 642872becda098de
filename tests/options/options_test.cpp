/*
 * Tests the command-line option parser: how each argument form sets an option, where parsing
 * stops, which complaint a bad argument gets, and that setOption stores a value even when it
 * reports failure. Each table row parses into fresh defaults. Rows that end the run are run again
 * through the whole program in a temporary folder, to check what reaches standard output and
 * standard error.
 */
#include <gtest/gtest.h>

#include "options/options.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;
using testing::TestRun;

// A code of -1 means the parse must succeed, after which the option's value and the unparsed
// arguments are compared; 2 means a complaint and 0 means usage was asked for.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  const char* option = "";  // option whose value is checked
  const char* value = "";   // its expected value as text
  std::vector<std::string> remaining = {};
  int code = -1;             // exit code when the parser ends the run
  const char* message = "";  // first line of standard error after a refusal
};

// Numbers take a sign and a 0, 0o, 0x or 0b prefix, so 010 is 8 and 0b101 is 5, and a later
// setting wins. A flag never takes the next argument, but a text option does, even one that starts
// with a dash. Parsing stops at the first bare word or lone dash, both of which stay in remaining,
// while -- is dropped. Values in complaints are quoted, with controls and invalid UTF-8 escaped.
TEST(OptionParser, Table) {
  const ParseCase cases[] = {
      {.name = "one dash and =", .args = {"-num=50"}, .option = "num", .value = "50"},
      {.name = "two dashes, next arg", .args = {"--num", "50"}, .option = "num", .value = "50"},
      {.name = "octal", .args = {"-num=010"}, .option = "num", .value = "8"},
      {.name = "0o octal", .args = {"-num=0o17"}, .option = "num", .value = "15"},
      {.name = "hex", .args = {"-num=0x20"}, .option = "num", .value = "32"},
      {.name = "binary", .args = {"-num=0b101"}, .option = "num", .value = "5"},
      {.name = "negative", .args = {"-num=-3"}, .option = "num", .value = "-3"},
      {.name = "last wins", .args = {"-num=1", "-num=2"}, .option = "num", .value = "2"},
      {.name = "flag alone", .args = {"-codeGroups"}, .option = "codeGroups", .value = "true"},
      {.name = "flag T", .args = {"-codeGroups=T"}, .option = "codeGroups", .value = "true"},
      {.name = "flag False",
       .args = {"-codeGroups=False"},
       .option = "codeGroups",
       .value = "false"},
      {.name = "flag never takes next arg",
       .args = {"-codeGroups", "50"},
       .option = "codeGroups",
       .value = "true",
       .remaining = {"50"}},
      {.name = "text value may start with dash",
       .args = {"-delimiter", "-x"},
       .option = "delimiter",
       .value = "-x"},
      {.name = "empty text value", .args = {"-lesson="}, .option = "lesson", .value = ""},
      {.name = "stops at bare word",
       .args = {"-num=3", "word", "-review"},
       .option = "review",
       .value = "false",
       .remaining = {"word", "-review"}},
      {.name = "lone dash remains",
       .args = {"-", "-review"},
       .option = "review",
       .value = "false",
       .remaining = {"-", "-review"}},
      {.name = "double dash dropped",
       .args = {"--", "-review"},
       .option = "review",
       .value = "false",
       .remaining = {"-review"}},
      {.name = "unknown",
       .args = {"-nmu=5"},
       .code = 2,
       .message = "flag provided but not defined: -nmu"},
      {.name = "case matters",
       .args = {"-mmr"},
       .code = 2,
       .message = "flag provided but not defined: -mmr"},
      {.name = "three dashes",
       .args = {"---num=5"},
       .code = 2,
       .message = "bad flag syntax: ---num=5"},
      {.name = "name starts with =", .args = {"-=5"}, .code = 2, .message = "bad flag syntax: -=5"},
      {.name = "missing argument",
       .args = {"-help"},
       .code = 2,
       .message = "flag needs an argument: -help"},
      {.name = "not a number",
       .args = {"-num=5x"},
       .code = 2,
       .message = "invalid value \"5x\" for flag -num: parse error"},
      {.name = "bad octal",
       .args = {"-num=09"},
       .code = 2,
       .message = "invalid value \"09\" for flag -num: parse error"},
      {.name = "too large",
       .args = {"-num=99999999999999999999"},
       .code = 2,
       .message = "invalid value \"99999999999999999999\" for flag -num: value out of range"},
      {.name = "quoted with escapes",
       .args = {"-num=a\"b\tc"},
       .code = 2,
       .message = "invalid value \"a\\\"b\\tc\" for flag -num: parse error"},
      // Invalid UTF-8 went to the terminal raw.
      {.name = "invalid UTF-8 escaped",
       .args = {"-num=a\xff\xc3"
                "b"},
       .code = 2,
       .message = "invalid value \"a\\xff\\xc3b\" for flag -num: parse error"},
      {.name = "boolean with invalid UTF-8",
       .args = {"-codeGroups=\xe2\x80"},
       .code = 2,
       .message = "invalid boolean value \"\\xe2\\x80\" for -codeGroups: parse error"},
      {.name = "printable UTF-8 kept, controls escaped",
       .args = {"-num=Ø\u0085\u00a0"},
       .code = 2,
       .message = "invalid value \"Ø\\u0085\\u00a0\" for flag -num: parse error"},
      {.name = "bad boolean",
       .args = {"-codeGroups=yes"},
       .code = 2,
       .message = "invalid boolean value \"yes\" for -codeGroups: parse error"},
      {.name = "h asks for usage", .args = {"-h"}, .code = 0},
      {.name = "--h asks for usage", .args = {"--h"}, .code = 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestRun t;
    setDefaults(t.run.settings);
    const ParseResult result = parseArgs(t.run.settings, c.args);
    // Turns the result into the exit code the run would end with: a complaint outranks a usage
    // request, and neither gives -1. The table writes these codes as 2 and 0.
    const int code = !result.complaint.empty() ? kExitUsage : result.usageAsked ? kExitOk : -1;
    EXPECT_EQ(code, c.code);
    if (c.code >= 0) {
      // Only the first line of the complaint is compared, because the complaint can run on after
      // it.
      if (c.code == 2) {
        EXPECT_EQ(result.complaint.substr(0, result.complaint.find('\n')), c.message);
      }
      // The usage text follows every refusal and "-h", and a refusal comes
      // again after the long option list.
      TempDir dir;
      // The whole program runs with the same arguments in an empty folder, so the parse result
      // above can be compared with the real run.
      const testing::Outcome o = testing::runInProcess(c.args, dir.path());
      EXPECT_EQ(o.code, c.code);
      EXPECT_EQ(o.out.rfind("Usage of keyclacker:\n", 0), 0u);
      // Standard error starts with the banner, and what follows must start with the same complaint
      // that parseArgs gave.
      const std::string afterBanner = o.err.substr(testing::banner().size());
      EXPECT_EQ(afterBanner.rfind(result.complaint, 0), 0u);
      // A refusal ends with the complaint repeated after the usage text; -h ends with just a
      // newline.
      EXPECT_TRUE(o.err.ends_with(c.code == 2 ? "\n" + result.complaint : "\n")) << o.err;
      // A run that ended has no settings or remaining arguments to check.
      continue;
    }
    // findOption is dereferenced without a check, so every success row must name an existing
    // option.
    EXPECT_EQ(optionValueText(t.run.settings, *findOption(c.option)), c.value);
    EXPECT_EQ(result.remaining, c.remaining);
  }
}

// numSet counts the options actually set: -num and --review make 2. A leading bare word x stops
// parsing at once, giving 0 even though the settings were already changed by the first call.
TEST(OptionParser, CountsOptionsSet) {
  TestRun t;
  setDefaults(t.run.settings);
  EXPECT_EQ(parseArgs(t.run.settings, {"-num=3", "--review", "x"}).numSet, 2);
  EXPECT_EQ(parseArgs(t.run.settings, {"x"}).numSet, 0);
}

// setOption returns false on a bad value yet still writes: "200 " leaves num at 0, an overflow
// stores INT64_MAX, and "yes" clears review. A text option such as lesson stores "true" as plain
// text and returns true.
TEST(OptionTable, SetByNameAssignsEvenOnFailure) {
  Settings s;
  EXPECT_FALSE(setOption(s, *findOption("num"), "200 "));
  EXPECT_EQ(s.num, 0);
  EXPECT_FALSE(setOption(s, *findOption("num"), "99999999999999999999"));
  EXPECT_EQ(s.num, INT64_MAX);
  s.review = true;
  EXPECT_FALSE(setOption(s, *findOption("review"), "yes"));
  EXPECT_FALSE(s.review);
  EXPECT_TRUE(setOption(s, *findOption("lesson"), "true"));
  EXPECT_EQ(s.lesson, "true");
}

}  // namespace
}  // namespace kc
