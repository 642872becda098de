#include "util/pendingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/child.h"
#include "support/testRun.h"

namespace kc {
namespace {

using testing::folderNames;
using testing::TempDir;

const std::string kOld = "yesterday's practice\n";

// Writes as a caller does: its own stream on path(), closed before commit.
bool writeText(const PendingFile& file, const std::string& text) {
  std::ofstream out(file.path(), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return !out.fail();
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(PendingFile, CommitReplacesTheTargetWhole) {
  TempDir dir;
  dir.write("o.txt", kOld);
  ::chmod(dir.file("o.txt").c_str(), 0640);
  PendingFile file;
  ASSERT_TRUE(file.open(dir.file("o.txt")));
  ASSERT_TRUE(writeText(file, "KMKMK "));
  // Until the commit the old text is all there is under the name.
  EXPECT_EQ(dir.read("o.txt"), kOld);
  EXPECT_EQ(folderNames(dir.path()).size(), 2u);
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(dir.read("o.txt"), "KMKMK ");
  EXPECT_EQ(modeOf(dir.file("o.txt")), 0640u);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"o.txt"});
}

TEST(PendingFile, DiscardLeavesEverythingAsItWas) {
  struct Row {
    const char* name;
    bool existing;
    bool explicitDiscard;
  };
  const Row rows[] = {
      {.name = "existing, discarded", .existing = true, .explicitDiscard = true},
      {.name = "existing, destroyed", .existing = true, .explicitDiscard = false},
      {.name = "new name, discarded", .existing = false, .explicitDiscard = true},
      {.name = "new name, destroyed", .existing = false, .explicitDiscard = false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.existing) dir.write("o.txt", kOld);
    const auto before = folderNames(dir.path());
    {
      PendingFile file;
      ASSERT_TRUE(file.open(dir.file("o.txt")));
      ASSERT_TRUE(writeText(file, "half a text"));
      if (row.explicitDiscard) file.discard();
    }
    EXPECT_EQ(folderNames(dir.path()), before);
    if (row.existing) {
      EXPECT_EQ(dir.read("o.txt"), kOld);
    }
  }
}

TEST(PendingFile, OpenFailuresNameTheSystemsReason) {
  TempDir dir;
  dir.write("f.txt", kOld);
  struct Row {
    const char* name;
    std::string target;
    int error;
  };
  const Row rows[] = {
      {.name = "missing folder", .target = dir.file("no/o.txt"), .error = ENOENT},
      // Root as well as anybody else gets this one.
      {.name = "under a regular file", .target = dir.file("f.txt/o.txt"), .error = ENOTDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PendingFile file;
    errno = 0;
    EXPECT_FALSE(file.open(row.target));
    EXPECT_EQ(errno, row.error);
    EXPECT_EQ(file.path(), "");
  }
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"f.txt"});
}

TEST(PendingFile, DeviceIsWrittenAsItStands) {
  for (const char* device : {"/dev/null", "/dev/full"}) {
    SCOPED_TRACE(device);
    PendingFile file;
    ASSERT_TRUE(file.open(device));
    EXPECT_EQ(file.path(), device);
    EXPECT_TRUE(file.commit());
    EXPECT_TRUE(std::filesystem::is_character_file(device));
  }
}

// A file made read-only by its owner was replaced after "y", since a
// rename needs only the folder's permission. Root may write any file, so
// the opening runs as nobody.
TEST(PendingFile, ReadOnlyFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  dir.write("ro.txt", kOld);
  dir.write("rw.txt", kOld);
  ASSERT_EQ(::chmod(dir.file("ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.file("rw.txt").c_str(), 0666), 0);
  struct Row {
    const char* name;
    bool opens;
    int error;
  };
  const Row rows[] = {
      {.name = "ro.txt", .opens = false, .error = EACCES},
      {.name = "rw.txt", .opens = true, .error = 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
      PendingFile file;
      errno = 0;
      const bool opened = file.open(dir.file(row.name));
      if (opened != row.opens) ::_exit(101);
      if (!opened && errno != row.error) ::_exit(102);
      file.discard();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"ro.txt", "rw.txt"}));
  EXPECT_EQ(dir.read("ro.txt"), kOld);
}

// A signal in the middle of writing: the process ends by that signal, the
// half-written temporary file is gone and the old file untouched. SIGUSR1,
// SIGALRM and the like end a process as surely as Ctrl-C and left the
// temporary file behind.
TEST(PendingFile, SignalMidWriteRemovesTheTemporaryFile) {
  for (int number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    dir.write("o.txt", kOld);
    const pid_t pid = ::fork();
    if (pid == 0) {
      PendingFile file;
      if (!file.open(dir.file("o.txt"))) ::_exit(100);
      std::ofstream out(file.path(), std::ios::binary);
      out << std::string(100000, 'K');
      out.flush();
      if (folderNames(dir.path()).size() != 2) ::_exit(101);
      ::kill(::getpid(), number);
      ::_exit(102);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), number);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"o.txt"});
    EXPECT_EQ(dir.read("o.txt"), kOld);
  }
}

}  // namespace
}  // namespace kc
