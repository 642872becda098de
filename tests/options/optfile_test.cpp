/*
 * Tests the reading of option files, both line by line through readOptionFile on an in-memory
 * stream and through whole program runs in a fresh temporary folder. readOptions gives a TestRun
 * its defaults, feeds it the text, records the exit code a refusal requests and the console
 * output, and reduces the resulting settings to changedOptions: the name=value lines that differ
 * from the defaults. The run tests pass an argument list, a working folder and standard input to
 * runInProcess or to the real binary through runBinary. expectRun then checks the exit code, the
 * output, the banner on standard error and any file the run should have created, including its
 * permission bits. Tests that change the process umask, file size limit or SIGXFSZ handler put
 * them back once the run they need has finished.
 */
#include "options/optfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "options/options.h"
#include "output/output.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::Outcome;
using testing::runBinary;
using testing::runInProcess;
using testing::TempDir;
using testing::TestRun;

// "name=value" lines for every option whose value differs from its
// default, in name order: what an option file changed.
std::string changedOptions(const Settings& settings) {
  // A second, untouched Settings filled by setDefaults is the baseline that every option is
  // compared against.
  Settings defaults;
  setDefaults(defaults);
  std::string out;
  // optionsByName yields the rows sorted by name, so the report is alphabetical whatever order the
  // file used: "num=5\nrepeat 3\ncodeGroups\n" gives codeGroups, num, repeat.
  for (const OptionRow* row : optionsByName()) {
    const std::string value = optionValueText(settings, *row);
    // Comparison is on the text form, so a line that sets an option to its default drops out:
    // "codeGroups=false" after "codeGroups" leaves no codeGroups line at all.
    if (value != optionValueText(defaults, *row))
      out += std::string(row->name) + "=" + value + "\n";
  }
  return out;
}

// The outcome of reading one option file text on its own.
struct Read {
  int code = -1;  // -1: the reading did not end the run
  std::string out;
  // changedOptions of the settings once the reading stopped, so a refused line shows only the
  // changes made before it.
  std::string changed;
};

// Each call builds its own TestRun, so no setting or message carries over from one row to the
// next.
Read readOptions(const std::string& content) {
  TestRun t;
  setDefaults(t.run.settings);
  // Every line message names this file, which is why the expected texts from invalid() say "file
  // <o.txt>".
  t.run.settings.optFile = "o.txt";
  std::istringstream file(content);
  Read r;
  // exitCodeOf runs the reading and returns the code it asked the console to end the run with, or
  // -1 when it returned normally.
  r.code = testing::exitCodeOf(t.run.console, [&] {
    readOptionFile(t.run.settings, t.run.console, file, t.run.settings.optFile);
  });
  // The name set above is cleared so it is not reported as a change; a file that set optFile to
  // another name keeps it, as the optFile row expects "optFile=other.txt".
  if (t.run.settings.optFile == "o.txt") t.run.settings.optFile = "";
  r.out = t.out.str();
  r.changed = changedOptions(t.run.settings);
  return r;
}

// The refusal text for a bad name on a line; hint follows the full stop and line feed, as
// kMeantNum does for names close to "num".
std::string invalid(const std::string& name, int line, const std::string& hint = "") {
  return "\nError: Invalid option <" + name + "> on line <" + std::to_string(line) +
         "> of file <o.txt>.\n" + hint;
}

// A misspelt name in an option file was refused with nothing to say what
// was meant.
const std::string kMeantNum = "did you mean num?\n";

// The help warning ends with a blank line, and reading goes on after it.
std::string helpWarning(int line) {
  return "\nWarning: option <help> can't be set in the options file <o.txt> on line <" +
         std::to_string(line) + ">. Ignoring it and continuing.\n\n";
}

// Every option file line form, comment, block and refused line, read on
// its own: the exit code a refusal requests, the messages, and the
// options the file changed (up to a refusal).
TEST(DoOptFile, Lines) {
  // One option file text with what reading it should give; the defaults describe a file read to
  // its end with no message.
  struct Row {
    const char* name;
    std::string content;
    std::string changed{};  // up to a refusal
    int code = -1;          // -1: reading went on to the end
    std::string out{};
  };
  // Several expectations show the value is taken as written: in "num=200   # groups" the spaces
  // before the comment stay in the value, so num ends as 0 while cgLen keeps its tab; and
  // "num=0x10" and "headCopy=010" read as 16 and 8.
  const Row rows[] = {
      {.name = "three forms",
       .content = "num=5\nrepeat 3\ncodeGroups\n",
       .changed = "codeGroups=true\nnum=5\nrepeat=3\n"},
      {.name = "last line without line feed",
       .content = "num=5\ncc",
       .changed = "cc=true\nnum=5\n"},
      {.name = "leading spaces and dashes go, for every form",
       .content = "  -num=5\n--repeat 2\n - -cc\n",
       .changed = "cc=true\nnum=5\nrepeat=2\n"},
      {.name = "true/false forms",
       .content = "codeGroups\n-cc\n--review\ncodeGroups=false\n",
       .changed = "cc=true\nreview=true\n"},
      {.name = "a later line wins", .content = "num=5\nnum=6\n", .changed = "num=6\n"},
      {.name = "value keeps everything after the first =",
       .content = "delimiter=a=b c\n",
       .changed = "delimiter=a=b c\n"},
      {.name = "space form value keeps its inner spaces",
       .content = "delimiter a b\n",
       .changed = "delimiter=a b\n"},
      {.name = "quotes at both ends go",
       .content = "inFile='my words.txt'\nsend=\"'12'\"\n",
       .changed = "inFile=my words.txt\nsend=12\n"},
      {.name = "quotes inside stay",
       .content = "delimiter=a\"b'c\n",
       .changed = "delimiter=a\"b'c\n"},
      {.name = "only quotes is empty", .content = "cgList=''\n", .changed = "cgList=\n"},
      {.name = "comment cut, white space before it stays",
       .content = "num=200   # groups\ncgLen=2:6\t# length\nmust=AB#C\n",
       .changed = "cgLen=2:6\t\nmust=AB\nnum=0\n"},
      {.name = "comment right after the value",
       .content = "num=200# groups\n",
       .changed = "num=200\n"},
      {.name = "values convert as on the command line",
       .content = "num=0x10\nheadCopy=010\nmixedMode=abc\ncc=yes\nreview=T\n",
       .changed = "headCopy=8\nnum=16\nreview=true\n"},
      {.name = "integer too large takes the end of the range",
       .content = "num=99999999999999999999\n",
       .changed = "num=9223372036854775807\n"},
      {.name = "name alone on a text or integer option",
       .content = "inFile\nnum\n",
       .changed = "inFile=true\nnum=0\n"},
      {.name = "unknown name alone is passed over",
       .content = "groups.txt\nnum=5\n",
       .changed = "num=5\n"},
      {.name = "empty file", .content = "", .changed = ""},
      {.name = "lone dashes", .content = "-\n---\n", .changed = ""},
      {.name = "CR LF line ends",
       .content = "num=5\r\ncodeGroups\r\noutFile=a.txt\r\n\r\n",
       .changed = "codeGroups=true\nnum=5\noutFile=a.txt\n"},
      {.name = "only the last carriage return goes",
       .content = "delimiter=a\r\r\n",
       .changed = "delimiter=a\r\n"},
      {.name = "byte order mark at the start",
       .content = "\xEF\xBB\xBFnum=5\n",
       .changed = "num=5\n"},
      {.name = "a line longer than 64 KiB is read",
       .content = "delimiter=" + std::string(100000, 'a') + "\nnum=5\n",
       .changed = "delimiter=" + std::string(100000, 'a') + "\nnum=5\n"},
      {.name = "binary bytes in a value",
       .content = "must=\x01\xff\x7fx\n",
       .changed = "must=\x01\xff\x7fx\n"},
      // A NUL byte marks a binary or UTF-16 file; /dev/zero, read as one
      // endless line, used to take all memory.
      {.name = "a NUL byte ends the reading",
       .content = std::string("num=5\nmust=\x01\x00x\nnum=6\n", 19),
       .changed = "num=5\n",
       .code = 1,
       .out = "\nError: options file <o.txt> is not a text file: line <2> holds a NUL "
              "byte.\n"},
      {.name = "optFile set by the file keeps the messages on this file",
       .content = "optFile=other.txt\nbogus=1\n",
       .changed = "optFile=other.txt\n",
       .code = 7,
       .out = invalid("bogus", 2)},
      {.name = "comment kinds",
       .content = "# a\n\n   \n\t// b\n  #num=9\nnum=5\n",
       .changed = "num=5\n"},
      {.name = "end marker stops",
       .content = "num=5\n# END\nnum=6\nbogus=1\n",
       .changed = "num=5\n"},
      {.name = "indented end marker",
       .content = "num=5\n \t#\t END\nnum=6\n",
       .changed = "num=5\n"},
      {.name = "end marker with a trailing space is a comment",
       .content = "num=5\n# END \nnum=6\n",
       .changed = "num=6\n"},
      {.name = "end marker in lower case is a comment",
       .content = "# end\nnum=6\n",
       .changed = "num=6\n"},
      {.name = "end marker with CR LF",
       .content = "num=5\r\n#END\r\nnum=6\r\n",
       .changed = "num=5\n"},
      {.name = "block swallows options and end markers",
       .content = "/* off\nnum=5\n# END\nbogus=1\n */\nnum=6\n",
       .changed = "num=6\n"},
      {.name = "block closed on its own line is still open",
       .content = "/* one line */\nnum=5\n* closes\nnum=7\n",
       .changed = "num=7\n"},
      {.name = "indented block start",
       .content = "\t /*\nnum=5\n*/\nnum=7\n",
       .changed = "num=7\n"},
      {.name = "star in the middle does not close",
       .content = "/*\nnum=5 * 2\nnum=6\n*\nnum=7\n",
       .changed = "num=7\n"},
      {.name = "block that never ends hides the rest",
       .content = "num=5\n/*\nnum=6\nbogus=1\n",
       .changed = "num=5\n"},
      {.name = "line numbers count comments and blank lines",
       .content = "# opts\nnum=5\n\ncgLen=2:3\n// x\nrepeat 2\nbogus=1\nnum=6\n",
       .changed = "cgLen=2:3\nnum=5\nrepeat=2\n",
       .code = 7,
       .out = invalid("bogus", 7)},
      {.name = "names are case-sensitive",
       .content = "Num=5\n",
       .code = 7,
       .out = invalid("Num", 1, kMeantNum)},
      {.name = "spaces around =",
       .content = "num = 200\n",
       .code = 7,
       .out = invalid("num ", 1, kMeantNum)},
      {.name = "tab before the name",
       .content = "\tnum=5\n",
       .code = 7,
       .out = invalid("\tnum", 1, kMeantNum)},
      {.name = "unknown name in the space form",
       .content = "\n\nbogus value\n",
       .code = 7,
       .out = invalid("bogus", 3)},
      {.name = "empty name", .content = "=5\n", .code = 7, .out = invalid("", 1)},
      {.name = "binary name", .content = "\x01\xfe=1\n", .code = 7, .out = invalid("\x01\xfe", 1)},
      {.name = "line numbers count past a block",
       .content = "/*\n\n*/\nbad=1\n",
       .code = 7,
       .out = invalid("bad", 4)},
  };
  // Every row runs even after a failure; the trace names the row in each failure message.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Read r = readOptions(row.content);
    EXPECT_EQ(r.code, row.code);
    EXPECT_EQ(r.out, row.out);
    EXPECT_EQ(r.changed, row.changed);
  }
}

// A help topic always comes from the command line: every form of a help
// line is refused with the warning, and reading goes on.
TEST(DoOptFile, HelpIsRefusedWithAWarning) {
  const Read r = readOptions("num=5\nhelp=FILES\n-help OPTIONS\nhelp\nnum=6\n");
  EXPECT_EQ(r.code, -1);
  // One warning per refused line, in line order, each carrying its own line number.
  EXPECT_EQ(r.out, helpWarning(2) + helpWarning(3) + helpWarning(4));
  EXPECT_EQ(r.changed, "num=6\n");
}

TEST(DoOptFile, SampleFileSetsItsOptions) {
  // The sample file shipped under docs must read without a message and change exactly the listed
  // options.
  std::ifstream in(std::string(KC_SOURCE_DIR) + "/docs/sample-options.txt");
  ASSERT_TRUE(in.is_open());
  std::stringstream content;
  content << in.rdbuf();
  const Read r = readOptions(content.str());
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.out, "");
  // Listed in name order, because changedOptions sorts by name.
  EXPECT_EQ(r.changed, "cgLen=3:5\ncodeGroups=true\ndisplayFormat=LF\nlesson=10\nnum=50\n");
}

const std::string& kLessonNotice = testing::kLessonNotice;

// The prompt ends without a line feed, since the program waits on the same line for the answer.
std::string offer(const std::string& name) {
  return "\nError: Can't find options file=<" + name +
         ">.\n\nDo you want to create one with the current options? Enter \"y\" or \"n\": ";
}

// Printed after the offer when the file was written.
std::string created(const std::string& name) {
  return "\nOption file=<" + name + "> has been created.\n";
}

// The whole program with an option file in a fresh folder.
struct RunRow {
  // The row name, used in the trace.
  const char* name;
  // Files written into the folder before the run, as name and content pairs.
  std::vector<std::pair<std::string, std::string>> files{};
  std::vector<std::string> args;
  // Standard input of the run, holding the answer to the offer.
  std::string input{};
  int code;
  std::string out;
  // Null when the run must leave no new file.
  const char* newFile = nullptr;  // its name, when the run should have created it
  std::string newContent{};
};

// Shared checks for one run in folder dir against the expected row.
void expectRun(const RunRow& row, const Outcome& o, const TempDir& dir) {
  EXPECT_EQ(o.code, row.code);
  EXPECT_EQ(o.out, row.out);
  // Standard error must hold the banner and nothing more.
  EXPECT_EQ(o.err, testing::banner());
  if (row.newFile != nullptr) {
    EXPECT_TRUE(dir.exists(row.newFile));
    EXPECT_EQ(dir.read(row.newFile), row.newContent);
    // The new file's permission bits are checked against what open with mode 0666 gives under the
    // current umask.
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(row.newFile).c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and the old mask put back on the
    // next line at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // For a mask of 022 this expects 0644: read and write for the owner, read for all others.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  }
}

TEST(LoadOptionFile, CreationOffer) {
  // Only an answer of "y", after any leading blanks, creates the file and ends the run with code
  // 1; any other answer, including "Y", "yes" or none, ends it with code 0 and "Bye!". The written
  // file holds the command line one argument a line without leading dashes, so "--num 50" gives
  // the lines "num" and "50".
  const RunRow rows[] = {
      {.name = "y creates it from the command line",
       .args = {"-codeGroups", "-num=50", "-optFile=new.txt"},
       .input = "y\n",
       .code = 1,
       .out = offer("new.txt") + created("new.txt"),
       .newFile = "new.txt",
       .newContent = "codeGroups\nnum=50\n"},
      {.name = "values after a space become lines of their own; opt and help are left out",
       .args = {"--num", "50", "-optFile", "new.txt", "-help=FILES", "-cgLen=2:3"},
       .input = "y",
       .code = 1,
       .out = offer("new.txt") + created("new.txt"),
       .newFile = "new.txt",
       .newContent = "num\n50\nnew.txt\ncgLen=2:3\n"},
      {.name = "bare file name",
       .args = {"new.txt"},
       .input = "  y  n",
       .code = 1,
       .out = offer("new.txt") + created("new.txt"),
       .newFile = "new.txt",
       .newContent = "new.txt\n"},
      {.name = "n declines",
       .args = {"new.txt"},
       .input = "n\n",
       .code = 0,
       .out = offer("new.txt") + "\nBye!\n"},
      {.name = "upper-case Y declines",
       .args = {"-optFile=new.txt"},
       .input = "Y\n",
       .code = 0,
       .out = offer("new.txt") + "\nBye!\n"},
      {.name = "yes declines",
       .args = {"-optFile=new.txt"},
       .input = "yes\n",
       .code = 0,
       .out = offer("new.txt") + "\nBye!\n"},
      {.name = "no answer declines",
       .args = {"-optFile=new.txt"},
       .input = "",
       .code = 0,
       .out = offer("new.txt") + "\nBye!\n"},
      {.name = "folder that does not exist",
       .args = {"-optFile=nowhere/new.txt"},
       .input = "y\n",
       .code = 1,
       .out = offer("nowhere/new.txt") +
              "\nNo such file or directory\nFile name <nowhere/new.txt>.\n"},
      {.name = "the new file is not read in the same run",
       .args = {"-optFile=new.txt", "-bogus=1"},
       .input = "y\n",
       .code = 2,
       .out = "Usage of keyclacker:\n\nIf above was NOT from -help, scroll to the top for "
              "more details.\nUsually: a misspelling, missing \"-\", missing space before "
              "\"-\", illegal space after \"-\", unmatched \"."},
  };
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const Outcome o = runInProcess(row.args, dir.path(), row.input);
    // Code 2 marks a command line refused before the option file is looked at, so only the code,
    // the usage text and the absence of the file are checked.
    if (row.code == 2) {
      // A refused command line never reaches the option file.
      EXPECT_EQ(o.code, 2);
      EXPECT_EQ(o.out, row.out);
      EXPECT_FALSE(dir.exists("new.txt"));
      continue;
    }
    expectRun(row, o, dir);
    // A declined or failed offer must leave the folder as empty as it was made.
    if (row.newFile == nullptr) {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
  }
}

// A name whose status cannot be read may still lead somewhere: a link to
// a missing file. Creating it must never truncate or create through it
// behind the user's back.
TEST(LoadOptionFile, CreationNeverFollowsADanglingLink) {
  TempDir dir;
  // The link points to a name inside the folder that does not exist, so stat on the link fails
  // while the name itself is taken.
  ASSERT_EQ(::symlink("target.txt", dir.file("link.txt").c_str()), 0);
  const Outcome o = runInProcess({"-optFile=link.txt", "-cc"}, dir.path(), "y\n");
  EXPECT_EQ(o.code, 1);
  // The run reports the system's "File exists" rather than writing through the link.
  EXPECT_EQ(o.out, offer("link.txt") + "\nFile exists\nFile name <link.txt>.\n");
  // Nothing may be created at the link's target either.
  EXPECT_FALSE(dir.exists("target.txt"));
}

// A write that fails while the file is being created: the user hears the
// system's reason, the run fails, and no half-written file is left to be
// read silently next time.
TEST(LoadOptionFile, FailedWriteWhileCreating) {
  TempDir dir;
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // A file size limit of 0 makes any write that would grow a file fail.
  rlimit none = old;
  none.rlim_cur = 0;
  // Exceeding the limit otherwise raises SIGXFSZ, which would end the test process; ignored, the
  // write fails with "File too large" instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  const Outcome o = runInProcess({"-cc", "-optFile=new.txt"}, dir.path(), "y\n");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, offer("new.txt") + "\nFile too large\nCan't write <new.txt>: File too large.\n");
  // The partly created file must be gone, not left behind empty.
  EXPECT_FALSE(dir.exists("new.txt"));
}

TEST(LoadOptionFile, ReadingAnExistingFile) {
  // Runs that get past the option file and have nothing to draw end with code 99 and this text.
  const std::string nothingToShow(kNothingToShow);
  const std::string mixedModeError =
      "\nError: mixedMode X Where X  min=2, max=20, default 0=off.\n";
  // The command line wins over the file whatever their order: "-optFile=o.txt -mixedMode=0"
  // reaches code 99, while "-mixedMode=1 -optFile=o.txt" still fails on mixedMode although the
  // file says 0. The file is read through its bare name only when it is the sole argument.
  const RunRow rows[] = {
      {.name = "bare name reads the file",
       .files = {{"o.txt", "mixedMode=1\n"}},
       .args = {"o.txt"},
       .code = 1,
       .out = kLessonNotice + mixedModeError},
      {.name = "the command line wins over the file",
       .files = {{"o.txt", "mixedMode=1\n"}},
       .args = {"-optFile=o.txt", "-mixedMode=0"},
       .code = 99,
       .out = kLessonNotice + nothingToShow},
      {.name = "a file's value holds where the command line is silent",
       .files = {{"o.txt", "mixedMode=0\nnum=0\n"}},
       .args = {"-mixedMode=1", "-optFile=o.txt"},
       .code = 1,
       .out = kLessonNotice + mixedModeError},
      {.name = "bare rule needs a command line without options",
       .files = {{"o.txt", "mixedMode=1\n"}},
       .args = {"-cc", "o.txt"},
       .code = 1,
       .out = kLessonNotice +
              "\nError processing the command line.\n\nYou may have:\n   forgotten a \"-\" "
              "before an option\n   or followed a \"-\" with a space\n   or added extra "
              "input\n   or put spaces around the \"=\"\n"},
      {.name = "a file written by the offer reads back without a message",
       .files = {{"new.txt", "new.txt\n"}},
       .args = {"new.txt"},
       .code = 99,
       .out = kLessonNotice + nothingToShow},
      {.name = "unknown name",
       .files = {{"o.txt", "# mine\nnum 5\nnum = 6\n"}},
       .args = {"o.txt"},
       .code = 7,
       .out = "\nError: Invalid option <num > on line <3> of file <o.txt>.\n" + kMeantNum},
      // Read through its bare name from another folder, a file naming itself
      // in optFile and outFile was offered for overwriting, and "y" lost it.
      {.name = "output file is the option file read, whatever optFile says",
       .files = {{"d/o.txt", "optFile=o.txt\noutFile=d/o.txt\ncodeGroups\n"}},
       .args = {"d/o.txt"},
       .input = "y\n",
       .code = 1,
       .out = kLessonNotice +
              "\nError: -outFile can't equal -optFile, or the input file would be over "
              "written.\n",
       .newFile = "d/o.txt",
       .newContent = "optFile=o.txt\noutFile=d/o.txt\ncodeGroups\n"},
      {.name = "line messages name the file read through its bare name",
       .files = {{"d/o.txt", "optFile=o.txt\nbogus=1\n"}},
       .args = {"d/o.txt"},
       .code = 7,
       .out = "\nError: Invalid option <bogus> on line <2> of file <d/o.txt>.\n"},
      {.name = "empty file",
       .files = {{"o.txt", ""}},
       .args = {"-optFile", "o.txt"},
       .code = 99,
       .out = kLessonNotice + nothingToShow},
  };
  for (const RunRow& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // Each row starts in a new empty folder holding only its own files.
    for (const auto& [name, content] : row.files) dir.write(name, content);
    expectRun(row, runInProcess(row.args, dir.path(), row.input), dir);
  }
}

TEST(LoadOptionFile, FolderNamedAsOptionFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("opts"));
  // The bare name and the -optFile form must fail alike on a folder.
  for (const auto& args : {std::vector<std::string>{"opts"}, {"-optFile=opts", "-cc"}}) {
    const Outcome o = runInProcess(args, dir.path());
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "\nIs a directory File name <opts>.\n");
  }
}

TEST(LoadOptionFile, UnreadableFile) {
  // Permission bits do not stop root from reading, so the test would not see a refusal.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  dir.write("o.txt", "num=5\n");
  ::chmod(dir.file("o.txt").c_str(), 0);
  const Outcome o = runInProcess({"o.txt"}, dir.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, "\nPermission denied File name <o.txt>.\n");
}

// A path under a regular file cannot be read or created by anyone, root
// included: the offer is made, and creating fails with the system's reason.
TEST(LoadOptionFile, PathUnderARegularFile) {
  TempDir dir;
  dir.write("f.txt", "num=5\n");
  // Reading "f.txt/o.txt" fails with ENOTDIR, which still leads to the offer; creating then fails
  // for the same reason.
  const Outcome o = runInProcess({"-optFile=f.txt/o.txt"}, dir.path(), "y\n");
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, offer("f.txt/o.txt") + "\nNot a directory\nFile name <f.txt/o.txt>.\n");
  // The regular file in the way must keep its content.
  EXPECT_EQ(dir.read("f.txt"), "num=5\n");
}

// The real program, answering the creation offer on standard input.
TEST(LoadOptionFile, EndToEnd) {
  TempDir dir;
  // Declining leaves no file behind and ends the run with code 0.
  Outcome o = runBinary({"-codeGroups", "-num=3", "-optFile=g.txt"}, dir.path(), "n\n");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.out, offer("g.txt") + "\nBye!\n");
  EXPECT_FALSE(dir.exists("g.txt"));

  // The accepted offer writes the options in command-line order, as the next check expects.
  o = runBinary({"-codeGroups", "-num=3", "-cgLen=1:1", "-lesson=2", "-optFile=g.txt"}, dir.path(),
                "y\n");
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, offer("g.txt") + created("g.txt"));
  EXPECT_EQ(dir.read("g.txt"), "codeGroups\nnum=3\ncgLen=1:1\nlesson=2\n");

  // Read back, with a value from the command line.
  o = runBinary({"-optFile=g.txt", "-help=options", "-num=4"}, dir.path());
  EXPECT_EQ(o.code, 1);
  std::vector<std::string> lines;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (const char* line : {"codeGroups=true", "num=4", "cgLen=1:1", "lesson=2", "optFile=g.txt"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

  // And through the bare name.
  o = runBinary({"g.txt"}, dir.path());
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(testing::isBannerWithSomeSeed(o.err)) << o.err;
  EXPECT_TRUE(o.out.starts_with(kLessonNotice)) << o.out;
  // Three one-character groups from the first two lessons.
  std::istringstream groups(testing::lastLine(o.out));
  std::vector<std::string> drawn;
  for (std::string group; groups >> group;) drawn.push_back(group);
  EXPECT_EQ(drawn.size(), 3u) << o.out;
  // With cgLen=1:1 every group is a single character, which must be K or M.
  for (const std::string& group : drawn) EXPECT_TRUE(group == "K" || group == "M") << group;
}

}  // namespace
}  // namespace kc
