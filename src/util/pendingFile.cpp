#include "util/pendingFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string_view>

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
// stays and the file behind it is replaced; a link that leads nowhere is
// the name itself.
std::string finalName(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(name, ec) || !std::filesystem::exists(name, ec)) return name;
  const auto resolved = std::filesystem::weakly_canonical(name, ec);
  return ec ? name : resolved.string();
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The longest file name most file systems take.
constexpr size_t kNameMax = 255;
constexpr std::string_view kSuffix = ".XXXXXX";

// "folder/.name.XXXXXX", the name cut (at a character's start) where the
// hidden name would be too long for the file system.
std::string hiddenName(const std::string& folder, const std::string& name) {
  std::string_view kept = name;
  const size_t room = kNameMax - 1 - kSuffix.size();
  if (kept.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept = kept.substr(0, cut);
  }
  return folder + "/." + std::string(kept) + std::string(kSuffix);
}

// Replaces the X's that end the name with letters from the kernel's
// random source; false when it gives none.
bool fillRandom(std::string& name) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return false;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    name[name.size() - sizeof bytes + i] = kLetters[bytes[i] % kLetters.size()];
  }
  return true;
}

int openUnnamed(const char* folder, int flags, mode_t mode) {
  return ::open(folder, O_TMPFILE | flags, mode);
}

int linkOpenFile(const char* from, const char* to) {
  return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW);
}

// Makes the rename itself durable; a folder that cannot be synced (some
// network file systems) has done what it can.
void syncFolder(const std::string& folder) {
  const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

std::string folderOf(const std::string& target) {
  const std::filesystem::path path(target);
  return path.has_parent_path() ? path.parent_path().string() : ".";
}

}  // namespace

const FileCalls& systemFileCalls() {
  static const FileCalls calls = {
      .openUnnamed = openUnnamed,
      .fsync = ::fsync,
      .fchown = ::fchown,
      .link = linkOpenFile,
      .rename = ::rename,
  };
  return calls;
}

PendingFile::~PendingFile() { discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept : calls_(other.calls_) {
  // The handler must never see a name in the middle of its move.
  SignalsHeld held;
  target_ = std::move(other.target_);
  temp_ = std::move(other.temp_);
  direct_ = std::move(other.direct_);
  named_ = std::move(other.named_);
  fd_ = std::move(other.fd_);
  mode_ = other.mode_;
  owner_ = other.owner_;
  group_ = other.group_;
  keepOwner_ = other.keepOwner_;
  slot_ = other.slot_;
  other.temp_.clear();
  other.named_.clear();
  other.slot_ = -1;
  if (slot_ >= 0) pendingPaths[static_cast<size_t>(slot_)].store(named_.c_str());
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

  const std::string folder = folderOf(target_);
  Fd unnamed(calls_->openUnnamed(folder.c_str(), O_RDWR | O_CLOEXEC, 0600));
  if (unnamed) {
    std::string path = "/proc/self/fd/" + std::to_string(unnamed.get());
    // Without /proc the writer could not reach the file.
    if (::access(path.c_str(), W_OK) == 0) {
      fd_ = std::move(unnamed);
      temp_ = std::move(path);
      return true;
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return false;
  }
  return openNamed(folder);
}

bool PendingFile::openNamed(const std::string& folder) {
  std::string temp = hiddenName(folder, std::filesystem::path(target_).filename().string());
  installHandlers();
  SignalsHeld held;
  Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return false;
  fd_ = std::move(fd);
  named_ = temp;
  temp_ = std::move(temp);
  slot_ = registerPath(named_);
  return true;
}

bool PendingFile::commit() {
  if (!direct_.empty()) return true;
  if (!fd_) {
    errno = ENOENT;
    return false;
  }
  bool ok = ::fchmod(fd_.get(), mode_) == 0;
  // Where the owner of an overwritten file can be kept (root, or a group of
  // one's own) it is; elsewhere the file becomes the writer's, as a new
  // file would.
  if (ok && keepOwner_ && calls_->fchown(fd_.get(), owner_, group_) != 0) {
  }
  // On the disk before it takes the name, so that a crash leaves the old
  // text or the new one, never an empty file under the target's name.
  ok = ok && calls_->fsync(fd_.get()) == 0;
  if (ok) {
    SignalsHeld held;
    if (named_.empty()) {
      // The unnamed file gets a hidden name first: a link cannot replace
      // a name, a rename can.
      std::string name = hiddenName(folderOf(target_), std::filesystem::path(target_).filename());
      for (int tries = 0; tries < 100; ++tries) {
        ok = fillRandom(name) && calls_->link(temp_.c_str(), name.c_str()) == 0;
        if (ok || errno != EEXIST) break;
      }
      if (ok) {
        named_ = std::move(name);
        slot_ = registerPath(named_);
      }
    }
    ok = ok && calls_->rename(named_.c_str(), target_.c_str()) == 0;
    if (ok) {
      unregisterPath(slot_);
      named_.clear();
      temp_.clear();
    }
  }
  if (ok) syncFolder(folderOf(target_));
  discard();
  return ok;
}

void PendingFile::discard() {
  const int saved = errno;
  if (!named_.empty()) {
    SignalsHeld held;
    ::unlink(named_.c_str());
    unregisterPath(slot_);
    named_.clear();
  }
  temp_.clear();
  fd_.close();
  errno = saved;
}

}  // namespace kc
