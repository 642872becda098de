// The program under hostile conditions: failing checks around an output
// file, closed or empty standard input at prompts, unreadable files, and a
// reader that stops early.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "support/child.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::banner;
using testing::Child;
using testing::Outcome;
using testing::runBinary;
using testing::TempDir;

// Every run that ends before the overwrite question, or whose answer is not
// "y", leaves an existing output file as it was and creates no missing one.
TEST(Faults, OutputFileSurvivesEveryRunThatDoesNotSayYes) {
  const std::string sentinel = "my notes\n";
  const std::vector<std::vector<std::string>> failing = {
      {"-codeGroups", "-num=0"},     {"-codeGroups", "-lesson=x"},
      {"-codeGroups", "-cgLen=a"},   {"-codeGroups", "-displayFormat=X"},
      {"-codeGroups", "-permute=x"}, {"-codeGroups", "-delimiter=<SK>x", "-delimiterNum=1"},
      {"-codeGroups", "-h"},         {"-codeGroups", "-nosuch"},
      {"-codeGroups", "extra"},      {"-codeGroups", "-help=OPTIONS"},
  };
  for (const auto& base : failing) {
    for (const char* answer : {"y\n", "n\n"}) {
      std::vector<std::string> args = base;
      args.push_back("-outFile=o.txt");
      SCOPED_TRACE(args[1] + " answer " + answer);
      TempDir dir;
      dir.write("o.txt", sentinel);
      const Outcome o = runBinary(args, dir.path(), answer);
      EXPECT_EQ(o.err.rfind(banner(), 0), 0u);
      EXPECT_EQ(dir.read("o.txt"), sentinel);
      TempDir empty;
      runBinary(args, empty.path(), answer);
      EXPECT_FALSE(empty.exists("o.txt"));
    }
  }
  for (const char* answer : {"Y\n", "yes\n", "\n", "n y\n"}) {
    SCOPED_TRACE(answer);
    TempDir dir;
    dir.write("o.txt", sentinel);
    EXPECT_EQ(runBinary({"-codeGroups", "-outFile=o.txt"}, dir.path(), answer).code, 0);
    EXPECT_EQ(dir.read("o.txt"), sentinel);
  }
}

// A closed standard input answers no, like an empty one.
TEST(Faults, ClosedStandardInputCountsAsNo) {
  TempDir dir;
  dir.write("o.txt", "keep");
  const std::string command = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + dir.file("data") +
                              "' '" KC_BINARY "' -codeGroups -outFile=o.txt >out.txt 2>err.txt <&-";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.read("o.txt"), "keep");
  EXPECT_EQ(dir.read("out.txt"), "");
  EXPECT_EQ(dir.read("err.txt"),
            banner() + testing::kLessonNotice +
                "\nWarning: file: <o.txt> exists!\n\nEnter \"y\" to overwrite it: \nNo change.\n");
}

TEST(Faults, UnwritableFolderGivesExitNineAndNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write into any folder";
  TempDir dir;
  std::filesystem::create_directory(dir.file("locked"));
  ::chmod(dir.file("locked").c_str(), 0500);
  const Outcome o = runBinary({"-codeGroups", "-outFile=locked/o.txt"}, dir.path());
  EXPECT_EQ(o.code, 9);
  EXPECT_EQ(o.out.substr(o.out.size() - 18), "Permission denied\n");
  EXPECT_FALSE(dir.exists("locked/o.txt"));
}

// A path under a regular file fails for root as well, so this holds
// where the locked folder above is skipped.
TEST(Faults, OutputPathUnderARegularFileGivesExitNine) {
  TempDir dir;
  dir.write("f.txt", "mine\n");
  const Outcome o = runBinary({"-codeGroups", "-outFile=f.txt/o.txt"}, dir.path());
  EXPECT_EQ(o.code, 9);
  EXPECT_EQ(o.out, testing::kLessonNotice +
                       "Not a directory\nCan't create <f.txt/o.txt>: Not a directory.\n");
  EXPECT_EQ(o.err, banner());
  EXPECT_EQ(dir.read("f.txt"), "mine\n");
}

TEST(Faults, UnreadableProsignFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
  TempDir dir;
  dir.write("p.txt", "<SK>\n");
  ::chmod(dir.file("p.txt").c_str(), 0);
  const Outcome o = runBinary({"-codeGroups", "-prosignFile=p.txt"}, dir.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out.substr(o.out.find("\nPermission")), "\nPermission denied File name <p.txt>.\n");
}

// The same failure to read, for root as well.
TEST(Faults, ProsignFileUnderARegularFile) {
  TempDir dir;
  dir.write("f.txt", "<SK>\n");
  const Outcome o = runBinary({"-codeGroups", "-prosignFile=f.txt/p.txt"}, dir.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, testing::kLessonNotice + "\nNot a directory File name <f.txt/p.txt>.\n");
  EXPECT_EQ(o.err, banner());
}

// A closed descriptor among 0, 1 and 2 went to the output file, which then
// collected what was meant for the screen: the "Writing file" line and the
// review's question, shown while the file is open.
TEST(Faults, ClosedStandardDescriptorsNeverReachTheOutputFile) {
  const std::set<int> closedSets[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const std::set<int>& closed : closedSets) {
    std::string name = "closed";
    for (int fd : closed) name += " " + std::to_string(fd);
    SCOPED_TRACE(name);
    TempDir dir;
    Child child({.args = {"-review", "-lesson=3:4", "-outFile=o.txt"},
                 .dir = dir.path(),
                 .closed = closed});
    child.send("n\n");
    EXPECT_EQ(child.wait(), 0);
    const std::string text = dir.read("o.txt");
    EXPECT_FALSE(text.empty());
    // Lessons 3 and 4 are U and R.
    EXPECT_EQ(text.find_first_not_of("UR \n"), std::string::npos) << text;
    // Standard output is never a terminal here, so it gets nothing but the
    // practice text, which goes to the file; the messages go to standard error.
    if (!closed.contains(1)) {
      EXPECT_EQ(child.out(), "");
    }
    if (!closed.contains(2)) {
      EXPECT_EQ(testing::withoutSeedLine(child.err()),
                banner() + testing::kLessonNotice +
                    "\nWriting file: o.txt\n\nInclude characters BEFORE lesson: 3 "
                    "in summary?\nThey are: KM\n\nEnter \"y\", for yes include them: \n");
    }
  }
}

// Each reader used to hold what it read whole: the prosign file four times
// its longest line, the option file and lessonChars.txt all of /dev/zero.
// Under an address-space limit such a run died; now each ends as it should.
TEST(Faults, ReadersKeepMemorySmallOnHugeAndEndlessInput) {
  constexpr rlim_t kLimit = rlim_t{160} << 20;
  {
    SCOPED_TRACE("prosign file with a 256 MB line");
    TempDir dir;
    dir.write("lessonChars.txt", "KM");
    Child child({.args = {"-codeGroups", "-num=3", "-cgLen=1", "-prosignFile=/dev/stdin"},
                 .dir = dir.path(),
                 .addressSpaceLimit = kLimit});
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 256; ++i) child.send(piece);
    child.send(" <SK>\n  \t<BT> comment\n");
    EXPECT_EQ(child.wait(), 0) << child.out();
    std::string groups = child.out();
    ASSERT_FALSE(groups.empty());
    groups.pop_back();
    // The pool holds K, M and <BT> once each, and all three are drawn.
    EXPECT_NE(groups.find("<BT>"), std::string::npos) << groups;
    EXPECT_EQ(groups.size(), 9u) << groups;
  }
  {
    SCOPED_TRACE("option file on /dev/zero");
    TempDir dir;
    Child child({.args = {"/dev/zero"}, .dir = dir.path(), .addressSpaceLimit = kLimit});
    EXPECT_EQ(child.wait(), 1);
    EXPECT_EQ(child.err(),
              banner() +
                  "\nError: options file </dev/zero> is not a text file: line <1> holds a NUL "
                  "byte.\n");
  }
  {
    // The search for the option meant built a table as long as the name.
    SCOPED_TRACE("option file with a 32 MB name");
    TempDir dir;
    const std::string name(32 << 20, 'x');
    dir.write("o.txt", name + "=1\n");
    Child child({.args = {"o.txt"}, .dir = dir.path(), .addressSpaceLimit = kLimit});
    EXPECT_EQ(child.wait(), 7);
    EXPECT_EQ(child.err(),
              banner() + "\nError: Invalid option <" + name + "> on line <1> of file <o.txt>.\n");
  }
  {
    SCOPED_TRACE("lessonChars.txt on /dev/zero");
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.file("lessonChars.txt"));
    Child child({.args = {"-codeGroups"}, .dir = dir.path(), .addressSpaceLimit = kLimit});
    EXPECT_EQ(child.wait(), 1);
    EXPECT_EQ(child.err(),
              banner() +
                  "Error: lessonChars.txt is larger than 1048576 bytes, too large for a lesson "
                  "order.\n");
  }
}

// The size limit of lessonChars.txt lies exactly at 1 MiB.
TEST(Faults, LessonFileSizeLimit) {
  constexpr size_t kLimit = size_t{1} << 20;
  struct Row {
    const char* name;
    size_t size;
    int code;
  };
  const Row rows[] = {
      {.name = "at the limit", .size = kLimit, .code = 0},
      {.name = "one byte over", .size = kLimit + 1, .code = 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::string content(row.size, ' ');
    content.replace(0, 2, "KM");
    dir.write("lessonChars.txt", content);
    const Outcome o = runBinary({"-codeGroups", "-num=2"}, dir.path());
    EXPECT_EQ(o.code, row.code) << o.out;
  }
}

// Piped into a reader that stops early, the run ends without a message.
TEST(Faults, ClosedPipeEndsQuietly) {
  TempDir dir;
  const std::string command = "cd '" + dir.path() + "' && XDG_DATA_HOME='" + dir.file("data") +
                              "' '" KC_BINARY
                              "' -codeGroups -num=5000 2>err.txt | head -c 10 >out.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("out.txt").size(), 10u);
  // Standard output is a pipe: the notice and the seed go to standard error.
  const std::string err = dir.read("err.txt");
  EXPECT_EQ(testing::withoutSeedLine(err), banner() + testing::kLessonNotice);
  EXPECT_NE(testing::withoutSeedLine(err), err);
}

}  // namespace
}  // namespace kc
