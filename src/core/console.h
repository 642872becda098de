// The console streams of a run and the helpers that word the program's
// messages.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kc {

struct Console {
  std::ostream& out;  // the practice text (and the help a user asked for)
  std::ostream& err;
  std::istream& in;
  bool errIsTerminal = false;  // standard error is a terminal: progress may be drawn there
  // Notices, questions and errors. Null: on out, as on a terminal. When
  // standard output is a pipe or a file it carries the practice alone, and
  // main points this at standard error.
  std::ostream* messages = nullptr;

  std::ostream& msg() const { return messages != nullptr ? *messages : out; }
};

// Reads one white-space delimited word; end of input gives "".
std::string readWord(Console& console);

// Flushes what was written to standard output, which the caller cleared
// (and errno with it) before writing. A write that failed is reported on
// standard error with the system's text; a reader that closed its pipe
// took what it wanted and is no failure. Returns 0, or 9 after a report.
int flushStandardOutput(Console& console);

// Fills each printf-style placeholder (%s, %d, %c, %v) in turn with the
// next argument, already in text form.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

// The system's text for the current errno.
std::string systemError();

}  // namespace kc
