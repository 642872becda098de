// keyclacker: practice text for learning Morse code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/run.h"
#include "util/random.h"

namespace {

// A descriptor among 0, 1 and 2 that the caller closed would be handed to
// the next file opened, and the output file would then collect prompts and
// messages. Each closed one is held by /dev/null, opened for reading only:
// input ends at once and a write still fails as it would on the closed
// descriptor, so a practice text that cannot reach the screen is reported.
void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is this one.
    if (::open("/dev/null", O_RDONLY) != fd) return;
  }
}

// Past a file-size limit the system kills the writer with SIGXFSZ, which
// ends the run without a word. Ignored, the write fails with EFBIG and is
// reported like a full disk, with the old file kept. A caller's own choice
// (a handler, or ignoring it already) stands.
void failWritesPastFileSizeLimit() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  failWritesPastFileSizeLimit();
  std::ios::sync_with_stdio(false);
  // Piped or redirected, standard output carries the practice alone, so a
  // tutor reading it never keys a notice or a question. One seed drawn from
  // the clock makes every generator, so the seed shown on standard error
  // repeats the run with -seed.
  const bool screen = ::isatty(STDOUT_FILENO) != 0;
  kc::Run run(
      {std::cout, std::cerr, std::cin, ::isatty(STDERR_FILENO) != 0, screen ? nullptr : &std::cerr},
      kc::clockSeed());
  run.env = kc::readEnvironment();
  const std::vector<std::string> args(argv, argv + argc);
  return kc::runToExitCode(run, args);
}
