/*
 * Holds the console helpers. readWord flushes pending output before waiting for input.
 * flushStandardOutput turns the final flush of standard output into an exit code. fillIn builds
 * message text from placeholders, and systemError gives the system's text for errno.
 */
#include "core/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>

#include "core/exitCodes.h"

namespace kc {

std::string readWord(Console& console) {
  // Both streams are flushed first so a question written to either of them shows before the
  // program waits for an answer.
  console.out.flush();
  console.msg().flush();
  std::string word;
  if (!(console.in >> word)) return {};
  return word;
}

int flushStandardOutput(Console& console) {
  console.out.flush();
  if (console.out) return kExitOk;
  // A failed stream can leave errno at zero; EIO then stands in so strerror still has a cause to
  // print.
  const int error = errno != 0 ? errno : EIO;
  if (error == EPIPE) return kExitOk;
  console.err << std::strerror(error) << "\n";
  console.err.flush();
  return kExitWrite;
}

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Each of %s, %d, %c, %v and %q takes the next value; a trailing %, an unknown letter or a
    // placeholder beyond the values is copied as written, so fillIn("%d of %d", {"3"}) gives "3 of
    // %d".
    if (pattern[i] == '%' && i + 1 < pattern.size() && next != values.end() &&
        std::strchr("sdcvq", pattern[i + 1]) != nullptr) {
      out.append(*next++);
      ++i;
    } else {
      out.push_back(pattern[i]);
    }
  }
  return out;
}

std::string systemError() { return std::strerror(errno); }

}  // namespace kc
