// The program under hostile conditions: failing checks around an output
// file, closed or empty standard input at prompts, unreadable files, and a
// reader that stops early.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/testRun.h"

namespace kc {
namespace {

using testing::banner;
using testing::Outcome;
using testing::runBinary;
using testing::TempDir;

// Every run that ends before the overwrite question, or whose answer is not
// "y", leaves an existing output file as it was and creates no missing one.
TEST(Faults, OutputFileSurvivesEveryRunThatDoesNotSayYes) {
  const std::string sentinel = "my notes\n";
  const std::vector<std::vector<std::string>> failing = {
      {"-codeGroups", "-num=0"},
      {"-codeGroups", "-lesson=x"},
      {"-codeGroups", "-cgLen=a"},
      {"-codeGroups", "-displayFormat=X"},
      {"-codeGroups", "-permute=x"},
      {"-codeGroups", "-delimiter=<SK>x", "-delimiterNum=1"},
      {"-codeGroups", "-h"},
      {"-codeGroups", "-nosuch"},
      {"-codeGroups", "extra"},
      {"-codeGroups", "-help=OPTIONS"},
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
  const std::string command = "cd '" + dir.path() + "' && '" KC_BINARY
                              "' -codeGroups -outFile=o.txt >out.txt 2>err.txt <&-";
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
  EXPECT_EQ(o.err.substr(o.err.size() - 18), "Permission denied\n");
  EXPECT_FALSE(dir.exists("locked/o.txt"));
}

TEST(Faults, UnreadableProsignFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can read any file";
  TempDir dir;
  dir.write("p.txt", "<SK>\n");
  ::chmod(dir.file("p.txt").c_str(), 0);
  const Outcome o = runBinary({"-codeGroups", "-prosignFile=p.txt"}, dir.path());
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.err.substr(o.err.find("\nPermission")), "\nPermission denied File name <p.txt>.\n");
}

// Piped into a reader that stops early, the run ends without a message.
TEST(Faults, ClosedPipeEndsQuietly) {
  TempDir dir;
  const std::string command = "cd '" + dir.path() + "' && '" KC_BINARY
                              "' -codeGroups -num=5000 2>err.txt | head -c 10 >out.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("out.txt").size(), 10u);
  // The notice goes to standard error, since standard output is a pipe.
  EXPECT_EQ(dir.read("err.txt"), banner() + testing::kLessonNotice);
}

}  // namespace
}  // namespace kc
