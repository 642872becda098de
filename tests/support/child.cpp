/*
 * Runs the program binary as a child process under the conditions a ChildSetup asks for, and
 * connects it to the test through a pipe for standard input and two files for standard output and
 * error. The constructor makes a private temporary folder and forks. startChild rewires
 * descriptors, limits and signals in the child before exec, and the parent keeps only the pipe's
 * write end. send and closeInput feed input, and waitForOutput polls the two files. wait reaps the
 * child once and caches its status. The destructor reads that status to decide whether the child
 * must be killed first, then removes the folder.
 */
#include "support/child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kc::testing {

namespace {

// Reads the whole file as bytes. A file that does not exist yet gives an empty string, so polling
// can begin before the child has written anything.
std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void startChild(const ChildSetup& setup, int inputRead, int inputWrite,
                             const std::string& outPath, const std::string& errPath,
                             const std::vector<char*>& argv) {
  ::close(inputWrite);
  // Exit codes 120, 121 and 127 tell apart a failed chdir, output files that could not be opened,
  // and a failed exec. _exit skips the parent's exit handlers and does not flush stdio buffers
  // copied by fork.
  if (::chdir(setup.dir.c_str()) != 0) ::_exit(120);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0) ::_exit(121);
  // Practice runs record their texts in the progress file: keep that out
  // of the home folder of whoever runs the tests, as runBinary does.
  const std::string data = errPath.substr(0, errPath.rfind('/')) + "/data";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::dup2(inputRead, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  // Closes every inherited descriptor from 3 up, including the pipe ends and the two files, which
  // are already duplicated onto 0 to 2.
  for (int fd = 3; fd < 64; ++fd) ::close(fd);
  // Requested closes come after dup2, so a descriptor the test wants closed stays closed in the
  // program.
  for (int fd : setup.closed) ::close(fd);
  ::umask(setup.umask);
  // As a shell leaves them: a file-size limit kills a writer that does not
  // see to it itself.
  ::signal(SIGXFSZ, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
  // The soft and hard limits are both set to the value. A limit left at RLIM_INFINITY is never
  // applied.
  const rlimit size{setup.fileSizeLimit, setup.fileSizeLimit};
  if (setup.fileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &size);
  const rlimit space{setup.addressSpaceLimit, setup.addressSpaceLimit};
  if (setup.addressSpaceLimit != RLIM_INFINITY && !underAddressSanitizer())
    ::setrlimit(RLIMIT_AS, &space);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(KC_SANITIZED_PROGRAM)
  return true;
#else
  return false;
#endif
}

// mkdtemp fills in the X characters of pattern in place. The result is a folder unique to this
// child, holding stderr and, unless setup.out names a file, stdout too.
Child::Child(const ChildSetup& setup) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kc_child_XXXXXX").string();
  ioDir_ = ::mkdtemp(pattern.data());
  outPath_ = setup.out.empty() ? ioDir_ + "/stdout" : setup.out;
  const std::string errPath = ioDir_ + "/stderr";
  std::vector<std::string> args = {KC_BINARY};
  args.insert(args.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  // argv points into args, so args must stay alive until fork. The child gets its own copy and
  // passes argv to execv, with KC_BINARY as argv[0].
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::abort();
  pid_ = ::fork();
  // startChild never returns, so only the parent goes on past this line.
  if (pid_ == 0) startChild(setup, pipeEnds[0], pipeEnds[1], outPath_, errPath, argv);
  ::close(pipeEnds[0]);
  input_ = pipeEnds[1];
}

Child::~Child() {
  // A negative status_ means the child has not been reaped. It is killed and waited for so that no
  // process outlives the test. remove_all is given an error_code so that cleanup never throws.
  if (status_ < 0 && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  std::error_code ec;
  std::filesystem::remove_all(ioDir_, ec);
}

void Child::send(const std::string& input) {
  // A child that stopped reading must not take the test down with it.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  size_t done = 0;
  // write may take only part of the data, so the loop resumes at done. It gives up on an error or
  // a zero count.
  while (input_ >= 0 && done < input.size()) {
    const ssize_t n = ::write(input_, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::signal(SIGPIPE, previous);
}

void Child::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool Child::waitForOutput(const std::string& text) {
  // Makes 1000 checks 10 ms apart, about ten seconds in all. Each check rereads both files from
  // the start.
  for (int i = 0; i < 1000; ++i) {
    if (slurp(outPath_).find(text) != std::string::npos ||
        slurp(ioDir_ + "/stderr").find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Child::signal(int number) { ::kill(pid_, number); }

int Child::wait() {
  // Input is closed first, so a child that reads until end of input can finish instead of blocking
  // forever.
  closeInput();
  if (status_ >= 0) return status_;
  int raw = 0;
  // Retried while a signal interrupts the wait. Any other failure caches -1.
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) return status_ = -1;
  }
  // A normal exit gives its code. A signal gives 128 plus its number, so a SIGKILL gives 137.
  // Later calls return the cached value.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

std::string Child::out() const { return slurp(outPath_); }
std::string Child::err() const { return slurp(ioDir_ + "/stderr"); }

std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // Sorted so that a comparison does not depend on the order the file system lists entries in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kc::testing
