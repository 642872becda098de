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

#include "app/run.h"

namespace kc {

// Brings in the option file named by optFile (which is set). A missing
// file leads to the creation offer, which always ends the run (exit 0 when
// declined, 1 otherwise); a file that cannot be opened ends it with exit 1.
void loadOptionFile(Run& run);

// Sets the options of an open option file, stopping at its end marker.
// A name=value or name value line with an unregistered name ends the run
// with exit 7; help is refused with a warning.
void doOptFile(Run& run, std::istream& file);

}  // namespace kc
