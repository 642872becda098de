// Helpers of the sound file tests: the names in a test folder, a text of
// repeated words, how far a decoded MP3 is from the keyer's own samples,
// and a run in a child process that reports a refusal.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "audio/keyer.h"
#include "core/refusal.h"
#include "support/morseDecoder.h"
#include "support/testRun.h"

namespace kc::testing {

// Names in the folder, with a trailing "/" for folders.
inline std::set<std::string> listing(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  }
  return names;
}

inline std::string repeated(std::string_view word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(word) + " ";
  return text;
}

// The decoded MP3 against the keyer's own samples, 1105 samples later (the
// encoder's and the decoder's delay): the largest difference.
inline double mp3Error(const std::string& name, std::string_view text,
                       const AudioSettings& settings) {
  int rate = 0;
  const std::vector<float> decoded = testing::readSoundFile(name, rate);
  Keyer keyer(text, morseTiming(settings.wpm, settings.effectiveWpm), settings.frequency, rate);
  std::vector<float> keyed(static_cast<size_t>(keyer.totalSamples()));
  for (size_t at = 0; at < keyed.size();) at += keyer.render(std::span(keyed).subspan(at));
  constexpr size_t kLag = 1105;
  if (decoded.size() < keyed.size() + kLag) return 1;
  double worst = 0;
  for (size_t i = 0; i < keyed.size(); ++i)
    worst = std::max(worst, static_cast<double>(std::abs(decoded[i + kLag] - keyed[i])));
  return worst;
}

// Runs f in a child process and returns its wait status; the child ends
// with 0 when f returns, with the refusal's code when it throws one (whose
// message goes to the file named report), and with 99 for anything else.
template <typename F>
int inChild(const std::string& report, F&& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      f();
    } catch (const Refusal& error) {
      std::ofstream(report) << error.message;
      code = error.exitCode;
    } catch (...) {
      // Anything else must not run on in the child as a second test run.
      code = 99;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace kc::testing
