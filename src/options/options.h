// The options and our own command-line parser.
//
// Command-line grammar:
//   arg      := "-" name ["=" value] | "--" name ["=" value]
//   A text or integer option without "=" takes the next argument as value.
//   A true/false option alone is true; it never takes the next argument.
//   Parsing stops at the first argument that is not "-..." or is "-" alone;
//   "--" alone ends the options and is dropped. The last of repeated options
//   wins. Integers follow literal syntax: sign, then 0x / 0o / 0 / 0b prefix.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "options/optionTable.h"

namespace kc {

struct ParseResult {
  int numSet = 0;  // options set by this parse
  std::vector<std::string> remaining;
};

// Parses the arguments into run.settings. A refused command line prints
// the parser's message and the usage text and ends the run with exit 2;
// "-h" prints the usage text and ends it with exit 0.
ParseResult parseArgs(Run& run, const std::vector<std::string>& args);

// "Usage of" line and closing text on standard output, the option list on
// standard error, followed there by afterList (a refusal repeated where the
// long list has not pushed it off the screen). Does not end the run.
void printUsage(Run& run, std::string_view afterList = {});

// The option list on the given stream, sorted by name.
void printOptionList(std::ostream& out);

}  // namespace kc
