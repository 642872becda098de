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

// Calls as the system makes them, except that no unnamed file can be had,
// as on a file system without O_TMPFILE: the temporary file is named.
const FileCalls& namedOnly() {
  static const FileCalls calls = [] {
    FileCalls c = systemFileCalls();
    c.openUnnamed = [](const char*, int, mode_t) {
      errno = EOPNOTSUPP;
      return -1;
    };
    return c;
  }();
  return calls;
}

// The two ways a temporary file is made, and the names the folder shows
// while the writer writes: the unnamed file shows none of its own.
struct Way {
  const char* name;
  const FileCalls* calls;
  size_t namesWhileWriting;
};
const Way kWays[] = {
    {.name = "unnamed", .calls = &systemFileCalls(), .namesWhileWriting = 1},
    {.name = "named", .calls = &namedOnly(), .namesWhileWriting = 2},
};

TEST(PendingFile, CommitReplacesTheTargetWhole) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    dir.write("o.txt", kOld);
    ::chmod(dir.file("o.txt").c_str(), 0640);
    PendingFile file(*way.calls);
    ASSERT_TRUE(file.open(dir.file("o.txt")));
    ASSERT_TRUE(writeText(file, "KMKMK "));
    // Until the commit the old text is all there is under the name.
    EXPECT_EQ(dir.read("o.txt"), kOld);
    EXPECT_EQ(folderNames(dir.path()).size(), way.namesWhileWriting);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(dir.read("o.txt"), "KMKMK ");
    EXPECT_EQ(modeOf(dir.file("o.txt")), 0640u);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"o.txt"});
  }
}

// The calls of a commit in order, with the owner given to fchown.
std::vector<std::string> trace;
const FileCalls& tracing() {
  static const FileCalls calls = {
      .openUnnamed = systemFileCalls().openUnnamed,
      .fsync =
          [](int fd) {
            trace.push_back("fsync");
            return ::fsync(fd);
          },
      .fchown =
          [](int fd, uid_t owner, gid_t group) {
            trace.push_back("fchown " + std::to_string(owner) + ":" + std::to_string(group));
            return ::fchown(fd, owner, group);
          },
      .link =
          [](const char* from, const char* to) {
            trace.push_back("link");
            return systemFileCalls().link(from, to);
          },
      .rename =
          [](const char* from, const char* to) {
            trace.push_back("rename");
            return ::rename(from, to);
          },
  };
  return calls;
}

// The file is on the disk before it takes the target's name, or a crash
// could leave an empty file there; an overwritten file keeps its owner
// where the writer may give it (root writing a learner's file).
TEST(PendingFile, SyncedBeforeItTakesTheNameAndKeepsTheOwner) {
  struct Row {
    const char* name;
    bool existing;
    std::vector<std::string> calls;
  };
  const bool root = ::geteuid() == 0;
  const std::string chown =
      root ? "fchown 65534:65534"
           : "fchown " + std::to_string(::getuid()) + ":" + std::to_string(::getgid());
  const Row rows[] = {
      {.name = "new file", .existing = false, .calls = {"fsync", "link", "rename"}},
      {.name = "existing file", .existing = true, .calls = {chown, "fsync", "link", "rename"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.existing) {
      dir.write("o.txt", kOld);
      if (root) {
        ASSERT_EQ(::chown(dir.file("o.txt").c_str(), 65534, 65534), 0);
      }
    }
    trace.clear();
    PendingFile file(tracing());
    ASSERT_TRUE(file.open(dir.file("o.txt")));
    ASSERT_TRUE(writeText(file, "KMKMK "));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(trace, row.calls);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("o.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, row.existing && root ? 65534u : ::geteuid());
  }
}

// A failed sync leaves the old file and no other name.
TEST(PendingFile, FailedSyncKeepsTheOldFile) {
  static const FileCalls failing = [] {
    FileCalls c = systemFileCalls();
    c.fsync = [](int) {
      errno = EIO;
      return -1;
    };
    return c;
  }();
  TempDir dir;
  dir.write("o.txt", kOld);
  PendingFile file(failing);
  ASSERT_TRUE(file.open(dir.file("o.txt")));
  ASSERT_TRUE(writeText(file, "KMKMK "));
  errno = 0;
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(dir.read("o.txt"), kOld);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"o.txt"});
}

// A name of 248 to 255 bytes was refused as too long, because the hidden
// name beside it added 8 bytes.
TEST(PendingFile, LongestNamesAreWritten) {
  for (const Way& way : kWays) {
    for (size_t length : {247u, 248u, 255u}) {
      SCOPED_TRACE(std::string(way.name) + " " + std::to_string(length));
      TempDir dir;
      // Two-byte letters, so that a cut in the middle of one would show.
      const std::string name = std::string(length % 2, 'k') + [&] {
        std::string letters;
        for (size_t i = 0; i < length / 2; ++i) letters += "\xc3\xa9";
        return letters;
      }();
      ASSERT_EQ(name.size(), length);
      PendingFile file(*way.calls);
      ASSERT_TRUE(file.open(dir.file(name))) << std::strerror(errno);
      ASSERT_TRUE(writeText(file, "KMKMK "));
      ASSERT_TRUE(file.commit()) << std::strerror(errno);
      EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{name});
      EXPECT_EQ(dir.read(name), "KMKMK ");
    }
  }
}

// A link to a file keeps the link and replaces the file; a link that
// leads nowhere is replaced itself, and nothing is made where it pointed.
TEST(PendingFile, LinksAreFollowedOnlyToAFile) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/real.txt", kOld);
    std::filesystem::create_symlink("sub/real.txt", dir.file("live.txt"));
    std::filesystem::create_symlink("sub/gone.txt", dir.file("dangling.txt"));
    for (const char* name : {"live.txt", "dangling.txt"}) {
      PendingFile file(*way.calls);
      ASSERT_TRUE(file.open(dir.file(name)));
      ASSERT_TRUE(writeText(file, name));
      ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("live.txt")));
    EXPECT_EQ(dir.read("sub/real.txt"), "live.txt");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("dangling.txt")));
    EXPECT_EQ(dir.read("dangling.txt"), "dangling.txt");
    EXPECT_EQ(folderNames(dir.file("sub")), std::vector<std::string>{"real.txt"});
  }
}

// A process killed outright runs no clean-up: the unnamed temporary file
// goes with it, where a named one was left full-size behind.
TEST(PendingFile, KillLeavesNoTemporaryFile) {
  TempDir dir;
  dir.write("o.txt", kOld);
  const pid_t pid = ::fork();
  if (pid == 0) {
    PendingFile file;
    if (!file.open(dir.file("o.txt"))) ::_exit(100);
    std::ofstream out(file.path(), std::ios::binary);
    out << std::string(100000, 'K');
    out.flush();
    ::kill(::getpid(), SIGKILL);
    ::_exit(101);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"o.txt"});
  EXPECT_EQ(dir.read("o.txt"), kOld);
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
      // The named way: an unnamed file needs no clean-up.
      PendingFile file(namedOnly());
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
