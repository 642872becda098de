#include "util/pendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>

namespace kc {

namespace {

// Signals whose default ends the process, after which a temporary file
// would otherwise be left behind (SIGKILL cannot be caught; the target is
// still untouched then).
constexpr std::array kCleanupSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGXFSZ,
                                        SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

// The temporary files of the run, for the signal handler: pointers into
// strings that do not change while they are registered. Lock-free atomics
// are safe to read in a handler.
constexpr size_t kSlots = 8;
std::array<std::atomic<const char*>, kSlots> pendingPaths{};

extern "C" void removePendingAndDie(int number) {
  for (auto& path : pendingPaths) {
    const char* name = path.load();
    if (name != nullptr) ::unlink(name);
  }
  // The signal is blocked while its handler runs; back at its default it
  // then ends the process as it would have without us.
  ::signal(number, SIG_DFL);
  ::raise(number);
}

void installHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int number : kCleanupSignals) {
    struct sigaction previous {};
    if (::sigaction(number, nullptr, &previous) != 0) continue;
    // A signal the caller ignores (nohup, a background job) stays ignored,
    // and one with a handler of someone else's keeps it.
    if (previous.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanupSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(number, &action, nullptr);
  }
}

// Blocks the cleanup signals while a temporary file is made, renamed or
// removed, so that none lands between the change and its registration.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kCleanupSignals) sigaddset(&set, number);
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() {
    const int saved = errno;
    ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
    errno = saved;
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

int registerPath(const std::string& path) {
  for (size_t i = 0; i < kSlots; ++i) {
    const char* expected = nullptr;
    if (pendingPaths[i].compare_exchange_strong(expected, path.c_str())) return static_cast<int>(i);
  }
  return -1;
}

void unregisterPath(int& slot) {
  if (slot >= 0) pendingPaths[static_cast<size_t>(slot)].store(nullptr);
  slot = -1;
}

// The file a name finally leads to: a link is followed, so that the link
// stays and the file behind it is replaced.
std::string finalName(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(name, ec)) return name;
  const auto resolved = std::filesystem::weakly_canonical(name, ec);
  return ec ? name : resolved.string();
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PendingFile::~PendingFile() { discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept {
  // The handler must never see a name in the middle of its move.
  SignalsHeld held;
  target_ = std::move(other.target_);
  temp_ = std::move(other.temp_);
  direct_ = std::move(other.direct_);
  mode_ = other.mode_;
  owner_ = other.owner_;
  group_ = other.group_;
  keepOwner_ = other.keepOwner_;
  slot_ = other.slot_;
  other.temp_.clear();
  other.slot_ = -1;
  if (slot_ >= 0) pendingPaths[static_cast<size_t>(slot_)].store(temp_.c_str());
}

bool PendingFile::open(const std::string& target) {
  discard();
  direct_.clear();
  target_ = finalName(target);
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, pipe or terminal: renaming a file over it would replace the
    // device itself.
    direct_ = target_;
    return true;
  }
  // Renaming over a file needs only the folder's permission; a file its
  // owner made read-only would have refused the write, and still does.
  if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return false;
  mode_ = exists ? st.st_mode & 07777 : newFileMode();
  keepOwner_ = exists;
  owner_ = st.st_uid;
  group_ = st.st_gid;

  const std::filesystem::path path(target_);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  std::string temp = folder + "/." + path.filename().string() + ".XXXXXX";
  installHandlers();
  SignalsHeld held;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  temp_ = std::move(temp);
  slot_ = registerPath(temp_);
  return true;
}

bool PendingFile::commit() {
  if (!direct_.empty()) return true;
  if (temp_.empty()) {
    errno = ENOENT;
    return false;
  }
  bool ok = ::chmod(temp_.c_str(), mode_) == 0;
  // Where the owner of an overwritten file can be kept (root, or a group of
  // one's own) it is; elsewhere the file becomes the writer's, as a new
  // file would.
  if (ok && keepOwner_ && ::chown(temp_.c_str(), owner_, group_) != 0) {
  }
  // On the disk before the rename, so that a crash leaves the old text or
  // the new one, never an empty file under the target's name.
  if (ok) {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    errno = saved;
  }
  if (ok) {
    SignalsHeld held;
    ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (ok) {
      unregisterPath(slot_);
      temp_.clear();
    }
  }
  discard();
  return ok;
}

void PendingFile::discard() {
  if (temp_.empty()) return;
  const int saved = errno;
  SignalsHeld held;
  ::unlink(temp_.c_str());
  unregisterPath(slot_);
  temp_.clear();
  errno = saved;
}

}  // namespace kc
