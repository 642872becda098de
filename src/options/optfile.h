// Option files: options kept one per line with comments, so that a user
// types only the file's name, and the offer to create a missing one from
// the current command line.
//
// Option-file grammar, line by line ("blank" is a space or a tab; a
// carriage return at the end of a line is dropped):
//   blank* "/*" ...        opens a block: this line and every later one is
//                          skipped, up to and including the first later line
//                          that begins with blank* "*"
//   blank* "#" blank* "END"   ends the reading; nothing may follow END
//   blank* ["#" | "//"] ...   comment or blank line
//   anything else           an option line:
//       the text from the first "#" on is cut off, then leading spaces and
//       "-" are removed (tabs are not), then
//         name "=" value   |   name " " value   |   name
//       A value loses the quotes (' and ") at both of its ends; white space
//       at its end stays. A name alone switches a true/false option on.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/settings.h"

namespace kc {

// Brings the option file named by optFile (which is set) into the
// settings; returns the name of the file read, which a line of it may have
// changed optFile away from. A missing file leads to the creation offer of
// the command line's arguments, which always ends the run (exit 0 when
// declined, 1 otherwise); a file that cannot be opened is refused with
// exit 1.
std::string loadOptionFile(Settings& settings, const std::vector<std::string>& args,
                           Console& console);

// Sets the options of an open option file, stopping at its end marker;
// fileName names it in messages. A name=value or name value line with an
// unregistered name is refused with exit 7, a NUL byte with exit 1; help is
// passed over with a warning.
void readOptionFile(Settings& settings, Console& console, std::istream& file, std::string fileName);

}  // namespace kc
