// Helpers shared by the tests: a run on string streams with seeded
// generators, the program run in-process or as a real binary in a fresh
// temporary folder, and compact text forms of structures.
#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "core/refusal.h"
#include "modes/generator.h"

namespace kc::testing {

struct TestRun {
  explicit TestRun(uint64_t seed = 1, std::string input = "");
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;
  Run run;
};

// Settings and lists as set-up leaves them for word practice: lesson 0:0,
// words of 1 to 5 capital letters, 100 of them, mixed groups of 5.
inline void wordSettings(Settings& s, Lists& lists) {
  s.num = 100;
  s.lesson = "0:0";
  s.inList = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  lists.inList = s.inList;
  s.inLenMin = 1;
  s.inLenMax = 5;
  lists.repeatCount = 1;
  s.cgLenMin = s.cgLenMax = 5;
}

// A mode's practice text on the test run, as the driver calls it.
inline std::string generate(TestRun& t, Generator mode) {
  return mode(t.run.settings, t.run.lists, t.run.random, t.run.console);
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// A temporary folder that is removed again; files are written into it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

// Runs the whole program in-process with the given arguments (without the
// program path) in the folder dir, on string streams.
Outcome runInProcess(const std::vector<std::string>& args, const std::string& dir,
                     const std::string& input = "", uint64_t seed = 1);

// Runs the real binary in dir with the given arguments and standard input,
// its standard output on a terminal as a learner sees it (notices and
// questions among the practice text); standard error goes to a file.
Outcome runBinary(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& input = "");
// The same as the unprivileged user nobody when the tests run as root, so
// that permissions hold as they do for a learner; dir must let nobody in.
Outcome runBinaryAsNobody(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& input = "");
// The same with standard output redirected to a file, as a script or a tutor
// reading a pipe has it.
Outcome runBinaryRedirected(const std::vector<std::string>& args, const std::string& dir,
                            const std::string& input = "");

// What a run without lessonChars.txt prints before anything else.
inline const std::string kLessonNotice =
    "\nUsing internal koch lesson order: KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X\n\n";

// The banner every run prints first on standard error.
std::string banner();
// The banner and the seed line of a run that made practice text (in-process
// runs use seed 1 unless given another).
std::string bannerWithSeed(uint64_t seed = 1);
// The text without its first "seed N" line: which seed a run drew from the
// clock is not what a test of its messages looks at.
std::string withoutSeedLine(const std::string& err);
// True when err is the banner and a seed line of any seed.
bool isBannerWithSomeSeed(const std::string& err);

// The practice text part of standard output (after any notices), without
// the final line feed.
std::string lastLine(const std::string& out);

}  // namespace kc::testing

namespace kc::testing {

// What f refused with: its exit code and message; exit code -1 and no
// message when it returned.
template <typename F>
Refusal refusalOf(F&& f) {
  try {
    f();
  } catch (const Refusal& refusal) {
    return refusal;
  }
  return {-1, ""};
}

// Runs f and returns the exit code it ended with, or -1 when it returned.
template <typename F>
int exitCodeOf(F&& f) {
  return refusalOf(std::forward<F>(f)).exitCode;
}

// The same, with the refusal's message printed on the console's message
// stream as the driver prints it.
template <typename F>
int exitCodeOf(Console& console, F&& f) {
  const Refusal refusal = refusalOf(std::forward<F>(f));
  console.msg() << refusal.message;
  return refusal.exitCode;
}

}  // namespace kc::testing
