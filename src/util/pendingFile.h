// Output a user keeps, written whole or not at all. The writer writes to a
// temporary file beside the target, which is renamed over the target only
// once everything is written and closed. A run that fails, or ends on a
// signal whose default ends it (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF), removes the
// temporary file and leaves the target exactly as it was; a new name is
// never left behind as an empty or partial file. The writer opens path()
// itself, so a text stream and a sound file library serve alike.
#pragma once

#include <sys/types.h>

#include <string>

namespace kc {

class PendingFile {
 public:
  PendingFile() = default;
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // Takes over the other's temporary file (the other then has none).
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;

  // Creates an empty temporary file in the target's folder (through a link,
  // the folder of the file it leads to). A device or pipe cannot be
  // replaced and is written as it stands. An existing file this process
  // may not write is refused (EACCES). Returns false with errno set.
  bool open(const std::string& target);
  // Where the writer writes: the temporary file, or the device itself;
  // empty before open.
  const std::string& path() const { return temp_.empty() ? direct_ : temp_; }
  // With the writer's stream closed: syncs the file, gives it the target's
  // mode (an existing file's own, else read and write for all less the
  // umask) and renames it over the target. Returns false with errno set;
  // the target is then unchanged and the temporary file gone.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void discard();

 private:
  std::string target_;  // the name the finished file takes
  std::string temp_;    // the temporary file, empty when none
  std::string direct_;  // a device written as it stands
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool keepOwner_ = false;
  int slot_ = -1;  // where the signal handler finds temp_
};

}  // namespace kc
