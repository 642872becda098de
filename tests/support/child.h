// The real binary started as a child process under conditions a shell
// cannot set up portably: descriptors closed, a file-size or address-space
// limit, standard output on a given file, standard input fed piece by piece
// through a pipe, and signals sent while it runs.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace kc::testing {

struct ChildSetup {
  std::vector<std::string> args;         // without the program path
  std::string dir;                       // the folder it runs in
  std::set<int> closed = {};             // descriptors among 0, 1, 2 closed in the child
  std::string out = "";                  // standard output: this file, or a file of the child's own
  rlim_t fileSizeLimit = RLIM_INFINITY;  // SIGXFSZ at its default, as a shell leaves it
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // ignored under AddressSanitizer
  mode_t umask = 022;
};

class Child {
 public:
  explicit Child(const ChildSetup& setup);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Writes to the child's standard input (when it is open).
  void send(const std::string& input);
  void closeInput();
  // Waits until standard output or standard error holds text, up to about
  // ten seconds: with standard output not a terminal, questions and notices
  // come on standard error.
  bool waitForOutput(const std::string& text);
  void signal(int number);
  // Closes standard input and waits: the exit code, or 128 + the signal.
  int wait();
  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string ioDir_;
  std::string outPath_;
  int status_ = -1;
};

// True when the program is built with AddressSanitizer, whose shadow memory
// does not fit under an address-space limit (the tests' own code is built
// without it).
bool underAddressSanitizer();

// The names in a folder, sorted.
std::vector<std::string> folderNames(const std::string& dir);

}  // namespace kc::testing
