/*
 * Runs the program in several ways for the tests and helps read what it printed. runInProcess
 * calls runToExitCode with in-memory streams and seeded random sources from TestRun.
 * runBinaryRedirected runs KC_BINARY through the shell with a file for each stream. runBinary and
 * runBinaryAsNobody put standard output on a raw pseudo-terminal and keep standard input, standard
 * error and the progress data in a TempDir. TempDir owns a fresh temporary folder and removes it
 * when destroyed. The banner helpers build the banner text or strip or check the seed line in
 * standard error.
 */
#include "support/testRun.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "app/driver.h"
#include "support/changeDir.h"

namespace kc::testing {

// run gets the three streams and three seeds made from the one given: seed, seed + 1 and seed + 2.
TestRun::TestRun(uint64_t seed, std::string input)
    : in(std::move(input)), run({out, err, in}, seed, seed + 1, seed + 2) {}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kc_test_XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added back on the folder first, so a test that took them away does not
  // stop remove_all. Errors go to ec rather than being thrown.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  // A name with folders in it makes them: "f.txt/x" leaves a folder f.txt.
  std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
  std::ofstream(file(name), std::ios::binary) << content;
}

// A missing file reads as an empty string, since nothing is copied from a stream that failed to
// open.
std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

namespace {

// Each single quote inside becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

Outcome runInProcess(const std::vector<std::string>& args, const std::string& dir,
                     const std::string& input, uint64_t seed) {
  // The run takes place in dir while cd is alive.
  ChangeDir cd(dir);
  TestRun t(seed, input);
  std::vector<std::string> argv = {"keyclacker"};
  argv.insert(argv.end(), args.begin(), args.end());
  Outcome o;
  o.code = runToExitCode(t.run, argv);
  o.out = t.out.str();
  o.err = t.err.str();
  return o;
}

Outcome runBinaryRedirected(const std::vector<std::string>& args, const std::string& dir,
                            const std::string& input) {
  TempDir io;
  io.write("stdin", input);
  // Practice runs record their texts in the progress file; keep that out
  // of the home folder of whoever runs the tests.
  std::string command = "cd " + shellQuote(dir) +
                        " && XDG_DATA_HOME=" + shellQuote(io.file("data")) + " " +
                        shellQuote(KC_BINARY);
  for (const auto& a : args) command += " " + shellQuote(a);
  command += " <" + shellQuote(io.file("stdin")) + " >" + shellQuote(io.file("stdout")) + " 2>" +
             shellQuote(io.file("stderr"));
  // A status that is not a normal exit gives -1, as does system's own -1; a shell that cannot find
  // the binary passes on its own exit code.
  const int status = std::system(command.c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = slurp(io.file("stdout"));
  o.err = slurp(io.file("stderr"));
  return o;
}

namespace {

// Practice runs record their texts in the progress file: keep that out of
// the home folder of whoever runs the tests. Reports come in plain marks, as
// a row can compare them.
std::vector<std::string> childEnvironment(const std::string& data) {
  // The caller's environment passes through except XDG_DATA_HOME and NO_COLOR, which are replaced
  // so each appears once.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("NO_COLOR="))
      env.emplace_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + data);
  env.emplace_back("NO_COLOR=1");
  return env;
}

// Spawned rather than forked: copying the page tables of a test process
// under AddressSanitizer costs a quarter of a second a run.
pid_t spawnOnTerminal(std::vector<char*>& argv, const std::string& dir, const std::string& in,
                      const std::string& err, const std::string& data, int terminal, int screen) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, screen, 1);
  // err is opened without O_CREAT, which is why runOnTerminal writes an empty stderr file first.
  // Both terminal descriptors are closed after the dup, leaving the child only descriptor 1 on the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addclose(&actions, terminal);
  posix_spawn_file_actions_addclose(&actions, screen);
  std::vector<std::string> envText = childEnvironment(data);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Any spawn failure aborts the test process.
  if (failed != 0) std::abort();
  return child;
}

// Root reads and writes past every permission; nobody does not. Changing
// user needs a forked child of its own.
pid_t startAsNobody(std::vector<char*>& argv, const std::string& dir, const std::string& in,
                    const std::string& err, const std::string& data, int terminal, int screen) {
  // Unlike the spawned path, this child keeps the caller's whole environment and only sets the two
  // variables.
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("NO_COLOR", "1", 1);
  const int inFd = ::open(in.c_str(), O_RDONLY);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_TRUNC);
  if (inFd < 0 || errFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
  ::dup2(inFd, 0);
  ::dup2(screen, 1);
  ::dup2(errFd, 2);
  ::close(terminal);
  // The group is changed before the user, since setgid fails once the user is no longer root; 126
  // marks a failed switch.
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

Outcome runOnTerminal(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input, bool asNobody) {
  TempDir io;
  io.write("stdin", input);
  io.write("stderr", "");
  int terminal = -1;
  int screen = -1;
  // The parent closes its copy of screen once the child has started, so reading terminal ends with
  // EIO when no process holds the slave any more.
  if (::openpty(&terminal, &screen, nullptr, nullptr, nullptr) != 0) std::abort();
  // Raw, so that the line feeds arrive as the program wrote them.
  termios mode{};
  ::tcgetattr(screen, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(screen, TCSANOW, &mode);
  std::vector<std::string> argvText{KC_BINARY};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string in = io.file("stdin");
  const std::string err = io.file("stderr");
  const std::string data = io.file("data");
  // asNobody matters only when running as root; otherwise the run is spawned as the current user.
  const pid_t child = asNobody && ::geteuid() == 0
                          ? startAsNobody(argv, dir, in, err, data, terminal, screen)
                          : spawnOnTerminal(argv, dir, in, err, data, terminal, screen);
  ::close(screen);
  Outcome o;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      o.out.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO: the program and its screen are gone
    }
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A run ended by a signal gives -1.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.err = slurp(err);
  return o;
}

}  // namespace

Outcome runBinary(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& input) {
  return runOnTerminal(args, dir, input, false);
}

Outcome runBinaryAsNobody(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& input) {
  return runOnTerminal(args, dir, input, true);
}

std::string banner() {
  return "\n                           keyclacker\n                              v 1.0\n"
         "                            by AMBREL\n\n";
}

std::string bannerWithSeed(uint64_t seed) {
  return banner() + "seed " + std::to_string(seed) + "\n";
}

std::string withoutSeedLine(const std::string& err) {
  // Steps from one line start to the next. The first line that is "seed " followed only by digits
  // and a line end is cut out, so "a\nseed 42\nb" becomes "a\nb"; a seed line with no final line
  // end stays.
  for (size_t at = 0; at < err.size(); at = err.find('\n', at) + 1) {
    if (err.compare(at, 5, "seed ") == 0) {
      const size_t end = err.find('\n', at);
      const std::string digits = err.substr(at + 5, end - at - 5);
      if (end != std::string::npos && !digits.empty() &&
          digits.find_first_not_of("0123456789") == std::string::npos)
        return err.substr(0, at) + err.substr(end + 1);
    }
    if (err.find('\n', at) == std::string::npos) break;
  }
  return err;
}

bool isBannerWithSomeSeed(const std::string& err) {
  const std::string head = banner() + "seed ";
  // The text must be the banner, "seed ", at least one digit and a final line end, with nothing
  // else; "seed 7\n" is the shortest tail, two characters past head.
  if (err.rfind(head, 0) != 0 || err.size() < head.size() + 2 || err.back() != '\n') return false;
  const std::string digits = err.substr(head.size(), err.size() - head.size() - 1);
  return digits.find_first_not_of("0123456789") == std::string::npos;
}

// Returns what follows the last blank line after one final line end is dropped: "a\n\nb\nc\n"
// gives "b\nc". With no blank line it returns the whole text.
std::string lastLine(const std::string& out) {
  std::string s = out;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t pos = s.rfind("\n\n");
  return pos == std::string::npos ? s : s.substr(pos + 2);
}

}  // namespace kc::testing
