// Where the practice text and the audio may not go and what the learner is
// asked and told on the way: an existing audio file is asked about as the
// output file is, the progress file is never overwritten, and a folder that
// refuses a new file is named as the fault.
#include "output/outputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::folderNames;
using testing::Outcome;
using testing::TempDir;

const std::string kSentinel = "yesterday's practice\nKMKMK\n";

// -audio replaced an existing file without asking, while -outFile asked;
// either option naming the progress file, or a link to it, destroyed the
// learner's history with exit 0.
TEST(OutputFile, ExistingAudioIsAskedAboutAndTheProgressFileRefused) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string out;     // after the lesson notice
    std::string oldWav;  // what old.wav holds afterwards; "" when replaced
  };
  const std::string refusedAudio =
      "\nError: -audio can't be the progress file <p.db>, or the practice history in it would be "
      "over written.\n";
  const std::string refusedText =
      "\nError: -outFile can't be the progress file <p.db>, or the practice history in it would "
      "be over written.\n";
  const std::string question =
      "\nWarning: file: <old.wav> exists!\n\nEnter \"y\" to overwrite it: ";
  const std::string groups = "KMMKK MKMMK \n";  // seed 1
  const Row rows[] = {
      {.name = "audio through a link to the progress file",
       .args = {"-audio=link.wav", "-progressFile=p.db"},
       .input = "y\n",
       .code = 1,
       .out = refusedAudio,
       .oldWav = "old"},
      {.name = "text over the progress file",
       .args = {"-outFile=p.db", "-progressFile=./p.db"},
       .input = "y\n",
       .code = 1,
       .out = refusedText.substr(0, refusedText.find("<p.db>")) + "<./p.db>" +
              refusedText.substr(refusedText.find("<p.db>") + 6),
       .oldWav = "old"},
      {.name = "text through a link to the progress file",
       .args = {"-outFile=link.txt", "-progressFile=p.db"},
       .input = "y\n",
       .code = 1,
       .out = refusedText,
       .oldWav = "old"},
      {.name = "existing audio kept",
       .args = {"-audio=old.wav", "-progressFile=p.db"},
       .input = "n\n",
       .code = 0,
       .out = question + "\nNo change.\n",
       .oldWav = "old"},
      {.name = "existing audio replaced after yes",
       .args = {"-audio=old.wav", "-progressFile=p.db"},
       .input = "y\n",
       .code = 0,
       .out = question + groups,
       .oldWav = ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    dir.write("p.db", "history");
    dir.write("old.wav", "old");
    std::filesystem::create_symlink("p.db", dir.file("link.wav"));
    std::filesystem::create_symlink("p.db", dir.file("link.txt"));
    std::vector<std::string> args = {"-codeGroups", "-lesson=2", "-num=2", "-noLog"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const Outcome o = testing::runInProcess(args, dir.path(), row.input);
    EXPECT_EQ(o.code, row.code);
    EXPECT_EQ(o.out, testing::kLessonNotice + row.out);
    EXPECT_EQ(dir.read("p.db"), "history");
    if (row.oldWav.empty()) {
      EXPECT_NE(dir.read("old.wav"), "old");
    } else {
      EXPECT_EQ(dir.read("old.wav"), row.oldWav);
    }
  }
}

// A read-only folder was reported as if the file were at fault ("Can't
// create <ro/mine.txt>: Permission denied"): the message names the folder.
// Root may write any folder, so the runs are made as nobody.
TEST(OutputFile, ReadOnlyFolderIsNamed) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // after the lesson notice
  };
  const Row rows[] = {
      {.name = "text in a read-only folder",
       .args = {"-outFile=ro/o.txt"},
       .out = "Permission denied\nCan't create <ro/o.txt>: the folder <ro> can't be written "
              "(Permission denied).\n"},
      {.name = "writable text in a read-only folder",
       .args = {"-outFile=ro/mine.txt"},
       .out = "\nWarning: file: <ro/mine.txt> exists!\n\nEnter \"y\" to overwrite it: Permission "
              "denied\nCan't create <ro/mine.txt>: the folder <ro> can't be written (Permission "
              "denied).\n"},
      {.name = "read-only text in a writable folder: the file is at fault",
       .args = {"-outFile=rw/locked.txt"},
       .out = "\nWarning: file: <rw/locked.txt> exists!\n\nEnter \"y\" to overwrite it: "
              "Permission denied\nCan't create <rw/locked.txt>: Permission denied.\n"},
      {.name = "audio in a read-only folder",
       .args = {"-audio=ro/a.wav"},
       .out = "\nError: can't write the audio file <ro/a.wav>: the folder <ro> can't "
              "be written (Permission denied).\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir, report;
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(report.path().c_str(), 0777);
    std::filesystem::create_directory(dir.file("ro"));
    std::filesystem::create_directory(dir.file("rw"));
    dir.write("ro/mine.txt", kSentinel);
    dir.write("rw/locked.txt", kSentinel);
    ::chmod(dir.file("ro/mine.txt").c_str(), 0666);
    ::chmod(dir.file("rw/locked.txt").c_str(), 0444);
    ::chmod(dir.file("ro").c_str(), 0555);
    ::chmod(dir.file("rw").c_str(), 0777);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
      std::vector<std::string> args = {"-codeGroups", "-lesson=2", "-num=2", "-noLog"};
      args.insert(args.end(), row.args.begin(), row.args.end());
      const Outcome o = testing::runInProcess(args, dir.path(), "y\n");
      report.write("out", o.out);
      ::_exit(o.code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(report.read("out"), testing::kLessonNotice + row.out);
    EXPECT_EQ(folderNames(dir.file("ro")), std::vector<std::string>{"mine.txt"});
    EXPECT_EQ(dir.read("ro/mine.txt"), kSentinel);
    EXPECT_EQ(dir.read("rw/locked.txt"), kSentinel);
  }
}

}  // namespace
}  // namespace kc
