// Output a user keeps, written whole or not at all. The text goes to a
// temporary file beside the target, which is renamed over the target only
// once everything is written, flushed and closed. A run that fails, or
// ends on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE or SIGXFSZ, removes the
// temporary file and leaves the target exactly as it was; a new name is
// never left behind as an empty or partial file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace kc {

class PendingFile {
 public:
  PendingFile() = default;
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file in the target's folder (through a link, the
  // folder of the file it leads to). A device or pipe cannot be replaced and
  // is opened for writing itself. Returns false with errno set.
  bool open(const std::string& target);
  // The stream to write the text to; null before open.
  std::FILE* stream() const { return file_; }
  // Flushes, syncs and closes the file, gives it the target's mode (an
  // existing file's own, else read and write for all less the umask) and
  // renames it over the target. Returns false with errno set; the target
  // is then unchanged and the temporary file gone.
  bool commit();
  // Closes and removes the temporary file; the target stays as it was.
  void discard();

 private:
  std::string target_;   // the name the finished file takes
  std::string temp_;     // the temporary file, empty when writing directly
  std::FILE* file_ = nullptr;
  mode_t mode_ = 0;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  bool keepOwner_ = false;
  int slot_ = -1;        // where the signal handler finds temp_
};

}  // namespace kc
