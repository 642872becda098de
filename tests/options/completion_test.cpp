// The bash completion script, driven the way bash drives it: COMP_WORDS and
// COMP_CWORD set, the function called, COMPREPLY read back. compopt only
// works inside a real completion, so the harness records its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/options.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::TempDir;

// The command's status is 0 only when the shell finds bash on the PATH; the tests below skip
// otherwise.
bool haveBash() { return std::system("command -v bash >/dev/null 2>&1") == 0; }

// Wraps text in single quotes for sh. Each embedded quote closes the quoting, adds an escaped
// quote and reopens, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

// The sorted candidates, one a line, then "[compopt arguments]".
std::string complete(const std::vector<std::string>& words, const TempDir& dir) {
  // The driver and its output live in a separate folder, so they never show up as file candidates
  // in dir.
  TempDir io;
  // The stub compopt collects its arguments into kc_opts, since the real one fails outside
  // completion. COMP_WORDS takes the words passed to the script, and COMP_CWORD points at the last
  // one. _keyclacker gets the command, the current word and the previous word, as bash passes
  // them. Candidates are printed only when COMPREPLY is non-empty, sorted in byte order under
  // LC_ALL=C, and then the compopt arguments follow in brackets with the leading space removed.
  io.write("driver.sh",
           "compopt() { kc_opts=\"$kc_opts $*\"; }\n"
           "source " +
               quoted(std::string(KC_SOURCE_DIR) + "/docs/keyclacker.bash-completion") +
               "\n"
               "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
               "_keyclacker keyclacker \"${COMP_WORDS[COMP_CWORD]}\" "
               "\"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
               "((${#COMPREPLY[@]})) && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n"
               "printf '[%s]\\n' \"${kc_opts# }\"\n");
  // cd into dir makes file completion list that folder. --norc and --noprofile keep the user's
  // startup files from changing completion. "keyclacker" becomes COMP_WORDS[0].
  std::string command = "cd " + quoted(dir.path()) + " && bash --norc --noprofile " +
                        quoted(io.file("driver.sh")) + " keyclacker";
  for (const auto& w : words) command += " " + quoted(w);
  // Standard error goes to the same file, so any bash error appears in the compared text.
  command += " >" + quoted(io.file("out")) + " 2>&1";
  // A failing status is recorded, but the output is still returned for comparison.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return io.read("out");
}

TEST(Completion, OffersEveryOptionOfTheProgram) {
  if (!haveBash()) GTEST_SKIP() << "bash not installed";
  TempDir dir;
  for (const std::string dashes : {"-", "--"}) {
    SCOPED_TRACE(dashes);
    std::vector<std::string> names;
    for (const auto& row : optionTable())
      names.push_back(dashes + std::string(row.name) + (row.kind == OptionKind::kBool ? "" : "="));
    std::sort(names.begin(), names.end());
    std::string expected;
    for (const auto& n : names) expected += n + "\n";
    EXPECT_EQ(complete({dashes}, dir), expected + "[]\n");
  }
}

TEST(Completion, NamesValuesAndFiles) {
  if (!haveBash()) GTEST_SKIP() << "bash not installed";
  TempDir dir;
  for (const char* name : {"words.txt", "work.txt", "other.txt"}) dir.write(name, "");
  struct Row {
    const char* name;
    std::vector<std::string> words;
    std::string expected;
  };
  // Bash splits a word at "=", so "-opt=val" reaches the function as three words: "-opt", "=" and
  // "val". The rows cover that form, the single-word form and the value as the next word. File
  // values switch on filename handling and a single unfinished name switches off the trailing
  // space, both seen in the bracketed line.
  const Row rows[] = {
      {.name = "one option name, the value follows at once",
       .words = {"-per"},
       .expected = "-permute=\n[-o nospace]\n"},
      {.name = "a true/false option is complete without =",
       .words = {"--codeG"},
       .expected = "--codeGroups\n[]\n"},
      {.name = "several names", .words = {"-pre"}, .expected = "-preLen=\n-preList=\n[]\n"},
      {.name = "permute after =, split by bash",
       .words = {"-permute", "=", ""},
       .expected = "b\np\nt\n[]\n"},
      {.name = "permute as one word", .words = {"-permute=t"}, .expected = "-permute=t\n[]\n"},
      {.name = "permute as the next word", .words = {"-permute", ""}, .expected = "b\np\nt\n[]\n"},
      {.name = "display formats in either case",
       .words = {"--displayFormat", "=", "lf"},
       .expected = "LF\nLF_TAB\n[]\n"},
      {.name = "help topics", .words = {"-help", "o"}, .expected = "OPTIONS\n[]\n"},
      {.name = "true/false after =",
       .words = {"-codeGroups", "=", ""},
       .expected = "false\ntrue\n[]\n"},
      {.name = "true/false in one word", .words = {"-unique=t"}, .expected = "-unique=true\n[]\n"},
      {.name = "file after =",
       .words = {"-inFile", "=", "wo"},
       .expected = "words.txt\nwork.txt\n[-o filenames]\n"},
      {.name = "file as the next word",
       .words = {"--outFile", "o"},
       .expected = "other.txt\n[-o filenames]\n"},
      {.name = "file in one word",
       .words = {"-textFile=wor"},
       .expected = "-textFile=words.txt\n-textFile=work.txt\n[-o filenames]\n"},
      {.name = "prosign and option files",
       .words = {"-prosignFile", "=", "ot"},
       .expected = "other.txt\n[-o filenames]\n"},
      {.name = "a number has no fixed values", .words = {"-num", "=", ""}, .expected = "[]\n"},
      {.name = "nor as the next word", .words = {"-num", "5"}, .expected = "[]\n"},
      {.name = "a true/false option leaves the next word alone: an option file",
       .words = {"-codeGroups", "w"},
       .expected = "words.txt\nwork.txt\n[-o filenames]\n"},
      {.name = "no such option", .words = {"-zz"}, .expected = "[]\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(complete(row.words, dir), row.expected);
  }
}

}  // namespace
}  // namespace kc
