#include "wordfile/tokenScanner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <limits>
#include <memory>
#include <streambuf>
#include <system_error>
#include <thread>

#include "util/fd.h"
#include "wordfile/rawTokenScanner.h"

namespace kc {

namespace {

// Bytes [from, to) of an open file, read by position, so that two parts of
// one file can be read at once. A read error ends the part, as it ends a
// stream.
class FileRange : public std::streambuf {
 public:
  FileRange(int fd, off_t from, off_t to) : fd_(fd), at_(from), to_(to) {}

 protected:
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    std::streamsize got = 0;
    if (gptr() < egptr()) {
      *s = *gptr();
      gbump(1);
      got = 1;
    }
    while (got < n && at_ < to_) {
      const auto want = static_cast<size_t>(std::min<off_t>(n - got, to_ - at_));
      const ssize_t r = ::pread(fd_, s + got, want, at_);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        at_ = to_;
        break;
      }
      at_ += r;
      got += r;
    }
    return got;
  }

  // Only where the reading stands: the scan counts offsets from there.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (off != 0 || dir != std::ios_base::cur) return pos_type(off_type(-1));
    return pos_type(at_ - (egptr() - gptr()));
  }

  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (xsgetn(&byte_, 1) != 1) return traits_type::eof();
    setg(&byte_, &byte_, &byte_ + 1);
    return traits_type::to_int_type(byte_);
  }

 private:
  int fd_;
  off_t at_;
  off_t to_;
  char byte_ = 0;
};

// The first ASCII white space at or after `from`, or -1 when there is none.
off_t whiteSpaceFrom(int fd, off_t from) {
  char block[1 << 16];
  for (;;) {
    const ssize_t r = ::pread(fd, block, sizeof block, from);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    for (ssize_t i = 0; i < r; ++i)
      if (isRawSpace(block[i])) return from + i;
    from += r;
  }
}

}  // namespace

void scanFileTokens(const std::string& path, std::istream& in, const TokenMatcher& matcher,
                    uint64_t rankSeed, TokenVisitor& visitor, const ScanLimits& limits) {
  const unsigned cores = limits.cores != 0 ? limits.cores : std::thread::hardware_concurrency();
  std::unique_ptr<TokenVisitor> twin = cores >= 2 ? visitor.twin() : nullptr;
  if (twin == nullptr) return scanTokens(in, matcher, rankSeed, visitor, limits);
  // Both parts are read from one descriptor of their own, so that they
  // come from the same file even if the name is given to another meanwhile.
  const Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) < limits.splitBytes)
    return scanTokens(in, matcher, rankSeed, visitor, limits);
  unsigned char head[3] = {};
  const bool marked =
      ::pread(file.get(), head, 3, 0) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  const off_t start = marked ? 3 : 0;
  // Tokens end at ASCII white space and nothing is carried from one to the
  // next, so parts cut there give the tokens of the whole.
  const off_t cut = whiteSpaceFrom(file.get(), start + (st.st_size - start) / 2);
  if (cut < 0) return scanTokens(in, matcher, rankSeed, visitor, limits);
  std::future<void> later;
  try {
    later = std::async(std::launch::async, [&] {
      FileRange range(file.get(), cut, std::numeric_limits<off_t>::max());
      std::istream part(&range);
      scanTokens(part, matcher, rankSeed, *twin, limits);
    });
  } catch (const std::system_error&) {
    return scanTokens(in, matcher, rankSeed, visitor, limits);  // no second thread to be had
  }
  FileRange range(file.get(), start, cut);
  std::istream part(&range);
  scanTokens(part, matcher, rankSeed, visitor, limits);
  later.get();
  visitor.absorb(*twin);
}

}  // namespace kc
