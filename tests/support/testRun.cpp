#include "support/testRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/driver.h"

namespace kc::testing {

TestRun::TestRun(uint64_t seed, std::string input)
    : in(std::move(input)), run({out, err, in}, seed, seed + 1, seed + 2) {}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kc_test_XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream(file(name), std::ios::binary) << content;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(file(name));
}

namespace {

class ChangeDir {
 public:
  explicit ChangeDir(const std::string& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ChangeDir() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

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

Outcome runBinary(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& input) {
  TempDir io;
  io.write("stdin", input);
  // Practice runs record their texts in the progress file; keep that out
  // of the home folder of whoever runs the tests.
  std::string command = "cd " + shellQuote(dir) + " && XDG_DATA_HOME=" +
                        shellQuote(io.file("data")) + " " + shellQuote(KC_BINARY);
  for (const auto& a : args) command += " " + shellQuote(a);
  command += " <" + shellQuote(io.file("stdin")) + " >" + shellQuote(io.file("stdout")) + " 2>" +
             shellQuote(io.file("stderr"));
  const int status = std::system(command.c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = slurp(io.file("stdout"));
  o.err = slurp(io.file("stderr"));
  return o;
}

std::string banner() {
  return "\n                           keyclacker\n                              v 1.0\n"
         "                            by AMBREL\n\n";
}

std::string lastLine(const std::string& out) {
  std::string s = out;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  const size_t pos = s.rfind("\n\n");
  return pos == std::string::npos ? s : s.substr(pos + 2);
}

}  // namespace kc::testing
