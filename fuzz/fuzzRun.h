// Shared by the fuzz targets: a run on silent streams with fixed seeds, so
// that a finding replays exactly, and the split of fuzz data into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "core/refusal.h"

namespace kc::fuzz {

struct FuzzRun {
  explicit FuzzRun(std::string input = "")
      : out(nullptr), in(std::move(input)), run({out, out, in}, 1, 2, 3) {}
  std::ostream out;  // no buffer: everything written is dropped
  std::istringstream in;
  Run run;
};

// Runs f; a refusal is an expected outcome of bad input.
template <typename F>
void tolerateExit(F&& f) {
  try {
    f();
  } catch (const Refusal&) {
  } catch (const ExitRequest&) {
  }
}

// Splits the data at NUL bytes (or line feeds when there is no NUL).
inline std::vector<std::string> splitInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char separator = text.find('\0') != std::string::npos ? '\0' : '\n';
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace kc::fuzz

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/driver.h"

namespace kc::fuzz {

// Moves the process into a scratch folder of its own (once), so that files
// a run writes or names stay inside it; the folder goes when the fuzzer
// exits, so repeated runs leave nothing behind in /tmp.
inline void enterScratchFolder() {
  static std::string folder;
  if (!folder.empty()) return;
  char pattern[] = "/tmp/kc_fuzz_XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}

// Writes the data as the named input file and runs the whole program on
// it with the given options; a refusal is an expected outcome.
inline void runOnFile(const std::string& fileName, const std::string& content,
                      std::vector<std::string> args) {
  enterScratchFolder();
  std::ofstream(fileName, std::ios::binary | std::ios::trunc) << content;
  args.insert(args.begin(), "keyclacker");
  FuzzRun f;
  tolerateExit([&] { runProgram(f.run, args); });
}

}  // namespace kc::fuzz
