// One open file descriptor, closed when its owner goes on every way out,
// exceptions included. Only the owner closes it, once.
#pragma once

#include <unistd.h>

#include <utility>

namespace kc {

class Fd {
 public:
  Fd() = default;
  // Takes over fd (a negative value holds nothing).
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes it now and reports how: false with errno set when the system
  // reports a failure (a write-back error of a file system that defers
  // them), which a writer must not ignore. Holding nothing, true.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }
  // Hands the descriptor over; this object then holds nothing.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace kc
