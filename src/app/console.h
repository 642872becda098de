// The console streams of a run, the one exit request, and the helpers
// that print the program's messages.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kc {

struct Console {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
};

// Reads one white-space delimited word; end of input gives "".
std::string readWord(Console& console);

// Thrown to end the run; only main turns it into the process exit code.
struct ExitRequest {
  int code;
};

// Prints the message on the console's standard output and ends the run.
[[noreturn]] void fail(Console& console, int exitCode, std::string_view message);

// Fills each printf-style placeholder (%s, %d, %c, %v) in turn with the
// next argument, already in text form.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// The system's text for the current errno.
std::string systemError();

}  // namespace kc
