/*
 * Builds a callback that draws an audio render's progress bar on standard error; the lambda itself
 * keeps its start time and whether it has drawn yet.
 */
#include "output/progressBar.h"

#include <chrono>
#include <ostream>
#include <string>

namespace kc {

std::function<void(int64_t, int64_t)> progressBar(Console& console) {
  if (!console.errIsTerminal) return nullptr;
  return [&err = console.err, start = std::chrono::steady_clock::now(), shown = false](
             int64_t done, int64_t total) mutable {
    if (!shown && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
    shown = true;
    constexpr int kWidth = 40;
    // Example: done 3 of total 4 fills 30 of the 40 columns and shows 75%; a total of 0 counts as
    // complete.
    const auto filled = total > 0 ? static_cast<int>(done * kWidth / total) : kWidth;
    err << "\rAudio [" << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(kWidth - filled), ' ') << "] "
        << (total > 0 ? done * 100 / total : 100) << "%";
    if (done == total) err << "\r" << std::string(kWidth + 16, ' ') << "\r";
    err.flush();
  };
}

}  // namespace kc
