// The practice text is written whole or not at all: a run that fails, is
// refused or is interrupted leaves an existing output file exactly as it
// was and no stray file beside it; a failed write is never reported as
// success, on standard output as in a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

#include "support/child.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::banner;
using testing::Child;
using testing::folderNames;
using testing::Outcome;
using testing::runBinary;
using testing::TempDir;

const std::string kSentinel = "yesterday's practice\nKMKMK\n";

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A full disk, /dev/full and a closed standard output ended with exit 0 and
// no message, the practice text cut off or gone; a file-size limit killed
// the run without a word. The help topics, the score and the progress
// report went the same way.
TEST(OutputFile, FailedWriteToStandardOutputIsReported) {
  const std::vector<std::string> kGroups = {"-codeGroups", "-num=5000", "-cgLen=50"};
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::set<int> closed;
    rlim_t fileSizeLimit;
    std::string error;
  };
  const Row rows[] = {
      {.name = "full device",
       .args = kGroups,
       .out = "/dev/full",
       .closed = {},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "No space left on device\n"},
      {.name = "closed",
       .args = kGroups,
       .out = "",
       .closed = {1},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "Bad file descriptor\n"},
      {.name = "file size limit",
       .args = kGroups,
       .out = "",
       .closed = {},
       .fileSizeLimit = 4096,
       .error = "File too large\n"},
      {.name = "help on files",
       .args = {"-help=FILES"},
       .out = "/dev/full",
       .closed = {},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "No space left on device\n"},
      {.name = "help on options",
       .args = {"-help=OPTIONS"},
       .out = "",
       .closed = {1},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "Bad file descriptor\n"},
      {.name = "score",
       .args = {"-key=key.txt", "-score=copy.txt", "-noLog"},
       .out = "/dev/full",
       .closed = {},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "No space left on device\n"},
      {.name = "progress",
       .args = {"-progress", "-progressFile=p.db"},
       .out = "/dev/full",
       .closed = {},
       .fileSizeLimit = RLIM_INFINITY,
       .error = "No space left on device\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    dir.write("key.txt", "KMKMK MKMKM\n");
    dir.write("copy.txt", "KMKMK MKMKM\n");
    Child child({.args = row.args,
                 .dir = dir.path(),
                 .closed = row.closed,
                 .out = row.out,
                 .fileSizeLimit = row.fileSizeLimit});
    EXPECT_EQ(child.wait(), 9);
    // Standard output is not a terminal: the notice comes on standard error.
    EXPECT_EQ(testing::withoutSeedLine(child.err()), banner() + testing::kLessonNotice + row.error);
  }
}

// "y" to the question emptied the old file before the run could fail on a
// later check, and a new name was left behind as an empty file.
TEST(OutputFile, FailedRunKeepsTheOldFileAndLeavesNoFile) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const Row rows[] = {
      {.name = "missing word file", .args = {"-inFile=typo.txt"}, .code = 1},
      {.name = "missing prosign file",
       .args = {"-inFile=w.txt", "-prosignFile=none.txt"},
       .code = 1},
      {.name = "bad must", .args = {"-codeGroups", "-must=<XY>"}, .code = 99},
      {.name = "no word matches", .args = {"-inFile=w.txt", "-inLen=9"}, .code = 0},
      {.name = "backwards range", .args = {"-inFile=w.txt", "-inList=C-A"}, .code = 7},
  };
  for (const Row& row : rows) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (existing ? ", existing file" : ", new name"));
      TempDir dir;
      dir.write("w.txt", "CAT DOG\n");
      if (existing) dir.write("keep.txt", kSentinel);
      const auto before = folderNames(dir.path());
      std::vector<std::string> args = row.args;
      args.push_back("-outFile=keep.txt");
      const Outcome o = runBinary(args, dir.path(), "y\n");
      EXPECT_EQ(o.code, row.code) << o.out;
      EXPECT_EQ(folderNames(dir.path()), before);
      if (existing) {
        EXPECT_EQ(dir.read("keep.txt"), kSentinel);
      }
    }
  }
}

// A write that fails part-way (the file-size limit stands for a full disk)
// left a cut file; a refused answer must leave the file alone as well.
TEST(OutputFile, FailedWriteKeepsTheOldFile) {
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing file" : "new name");
    TempDir dir;
    if (existing) dir.write("keep.txt", kSentinel);
    const auto before = folderNames(dir.path());
    Child child({.args = {"-codeGroups", "-num=5000", "-cgLen=50", "-outFile=keep.txt"},
                 .dir = dir.path(),
                 .fileSizeLimit = 4096});
    child.send("y\n");
    EXPECT_EQ(child.wait(), 9);
    // Standard output is a pipe here: the messages come on standard error.
    EXPECT_EQ(child.out(), "");
    EXPECT_EQ(child.err().substr(child.err().rfind("\nFile too large\n")),
              "\nFile too large\nCan't write <keep.txt>: File too large.\n");
    EXPECT_EQ(folderNames(dir.path()), before);
    if (existing) {
      EXPECT_EQ(dir.read("keep.txt"), kSentinel);
    }
  }
}

// Ctrl-C or a kill during a long run left a cut file with nothing to show
// that it was incomplete.
TEST(OutputFile, InterruptedRunKeepsTheOldFile) {
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(number)) + (existing ? ", existing file" : ", new name"));
      TempDir dir;
      if (existing) dir.write("keep.txt", kSentinel);
      const auto before = folderNames(dir.path());
      Child child({.args = {"-codeGroups", "-num=5000", "-cgLen=1000", "-outFile=keep.txt"},
                   .dir = dir.path()});
      child.send("y\n");
      ASSERT_TRUE(child.waitForOutput("Writing file: keep.txt\n"));
      child.signal(number);
      const int status = child.wait();
      EXPECT_EQ(folderNames(dir.path()), before);
      if (existing) {
        EXPECT_EQ(dir.read("keep.txt"), kSentinel);
      }
      EXPECT_EQ(status, 128 + number);
    }
  }
}

// The audio file was put in place before the text was written, so a run
// whose text failed still replaced yesterday's audio.
TEST(OutputFile, FailedTextKeepsTheOldAudio) {
  TempDir dir;
  dir.write("old.wav", kSentinel);
  const auto before = folderNames(dir.path());
  Child child(
      {.args = {"-codeGroups", "-num=5", "-audio=old.wav"}, .dir = dir.path(), .out = "/dev/full"});
  // The learner agrees to replace the audio; the text then fails.
  child.send("y\n");
  EXPECT_EQ(child.wait(), 9);
  // The seed drawn from the clock follows the answer.
  std::string err = child.err();
  if (const size_t seed = err.find("seed "); seed != std::string::npos)
    err.erase(seed, err.find('\n', seed) + 1 - seed);
  EXPECT_EQ(err, banner() + testing::kLessonNotice +
                     "\nWarning: file: <old.wav> exists!\n\nEnter \"y\" to overwrite it: No space "
                     "left on device\n");
  EXPECT_EQ(folderNames(dir.path()), before);
  // Compared whole but not shown: a replaced file is a sound file.
  EXPECT_TRUE(dir.read("old.wav") == kSentinel);
}

// Two runs writing the same file at once mixed their texts: the later,
// shorter text over the start of the earlier, longer one.
TEST(OutputFile, ConcurrentRunsGiveOneCompleteText) {
  TempDir dir;
  dir.write("keep.txt", kSentinel);
  // A review asks its own question after the output file is opened, which
  // holds both runs with the file open until they are answered.
  const std::string question = "Enter \"y\", for yes include them: ";
  Child longer({.args = {"-review", "-lesson=3:12", "-outFile=keep.txt"}, .dir = dir.path()});
  Child shorter({.args = {"-review", "-lesson=3:4", "-outFile=keep.txt"}, .dir = dir.path()});
  longer.send("y\n");
  ASSERT_TRUE(longer.waitForOutput(question));
  shorter.send("y\n");
  ASSERT_TRUE(shorter.waitForOutput(question));
  longer.send("n\n");
  EXPECT_EQ(longer.wait(), 0);
  shorter.send("n\n");
  EXPECT_EQ(shorter.wait(), 0);
  const std::string text = dir.read("keep.txt");
  EXPECT_FALSE(text.empty());
  // Lessons 3 and 4 are U and R: nothing of the longer run may show.
  EXPECT_EQ(text.find_first_not_of("UR \n"), std::string::npos) << text;
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"keep.txt"});
}

// A new file gets read and write for everybody less the umask, as before;
// an existing file keeps its mode, and a link keeps leading to its file.
TEST(OutputFile, PermissionsAndLinks) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    Child child(
        {.args = {"-codeGroups", "-num=2", "-outFile=new.txt"}, .dir = dir.path(), .umask = mask});
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(modeOf(dir.file("new.txt")), 0666 & ~mask);
  }
  {
    SCOPED_TRACE("existing file keeps its mode");
    TempDir dir;
    dir.write("keep.txt", kSentinel);
    ::chmod(dir.file("keep.txt").c_str(), 0604);
    const Outcome o = runBinary({"-codeGroups", "-num=2", "-outFile=keep.txt"}, dir.path(), "y\n");
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(dir.read("keep.txt"), kSentinel);
    EXPECT_EQ(modeOf(dir.file("keep.txt")), 0604u);
  }
  {
    SCOPED_TRACE("link to a file in another folder");
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    dir.write("real/keep.txt", kSentinel);
    std::filesystem::create_symlink("real/keep.txt", dir.file("link.txt"));
    const Outcome o =
        runBinary({"-codeGroups", "-num=2", "-lesson=2", "-outFile=link.txt"}, dir.path(), "y\n");
    EXPECT_EQ(o.code, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(dir.read("real/keep.txt").size(), 12u);
    EXPECT_EQ(folderNames(dir.file("real")), std::vector<std::string>{"keep.txt"});
  }
}

}  // namespace
}  // namespace kc
