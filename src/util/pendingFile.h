// Output a user keeps, written whole or not at all. The writer writes to a
// temporary file beside the target, which takes the target's name only
// once everything is written, closed and on the disk. Where the file
// system allows it the temporary file has no name at all until then, so
// that even a process killed outright (kill -9, a crash) leaves nothing
// behind; elsewhere it is a hidden file that a run that fails, or ends on
// a signal whose default ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF),
// removes. Either way the target stays exactly as it was until the commit.
// The writer opens path() itself, so a text stream and a sound file
// library serve alike.
#pragma once

#include <sys/types.h>

#include <string>

#include "util/fd.h"

namespace kc {

// The system calls that decide what a crash leaves, one pointer each, so
// that tests can check their order and make them fail.
struct FileCalls {
  // open(folder, O_TMPFILE | flags, mode): an unnamed file in the folder.
  int (*openUnnamed)(const char* folder, int flags, mode_t mode);
  int (*fsync)(int fd);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  // Gives the file open at from (a /proc/self/fd path) the name to.
  int (*link)(const char* from, const char* to);
  int (*rename)(const char* from, const char* to);
};
// The real calls.
const FileCalls& systemFileCalls();

class PendingFile {
 public:
  explicit PendingFile(const FileCalls& calls = systemFileCalls()) : calls_(&calls) {}
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Takes over the other's temporary file (the other then has none).
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;

  // Creates an empty temporary file in the target's folder. Through a link
  // to a file, the file it leads to is replaced and the link stays; a link
  // that leads nowhere is itself replaced, because making the missing file
  // it names would put the output where the user never said (and where a
  // planted link wants it). A device or pipe cannot be replaced and is
  // written as it stands. An existing file this process may not write is
  // refused (EACCES). A name too long for a hidden name beside it gets a
  // shortened one. Returns false with errno set.
  bool open(const std::string& target);
  // Where the writer writes: the temporary file (a /proc/self/fd path when
  // it has no name), or the device itself; empty before open.
  const std::string& path() const { return temp_.empty() ? direct_ : temp_; }
  // The file the finished output replaces (a link followed); empty before open.
  const std::string& target() const { return target_; }
  // True when the target is a device or pipe, written as it stands.
  bool direct() const { return !direct_.empty(); }
  // With the writer's stream closed: gives the file the target's mode (an
  // existing file's own, else read and write for all less the umask) and,
  // where it can, its owner; syncs it to the disk; then puts it in the
  // target's place in one step. Returns false with errno set; the target
  // is then unchanged and the temporary file gone.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void discard();

 private:
  bool openNamed(const std::string& folder);

  const FileCalls* calls_;
  std::string target_;  // the name the finished file takes
  std::string temp_;    // where the writer writes, empty when none
  std::string direct_;  // a device written as it stands
  std::string named_;   // the temporary file's name, empty while it has none
  Fd fd_;               // the temporary file, held open until the commit
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool keepOwner_ = false;
  int slot_ = -1;  // where the signal handler finds named_
};

}  // namespace kc
