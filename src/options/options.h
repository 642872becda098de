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

#include "core/console.h"
#include "core/settings.h"
#include "options/optionTable.h"

namespace kc {

struct ParseResult {
  int numSet = 0;  // options set by this parse
  std::vector<std::string> remaining;
  // Why the command line was refused, whole with its line feeds (the
  // parser's message and a hint); empty when it was not. Parsing stops at
  // the refused argument.
  std::string complaint;
  bool usageAsked = false;  // "-h": parsing stopped there
};

// Parses the arguments into the settings. A refused command line, or "-h",
// ends the parse; the caller shows the complaint and the usage text.
ParseResult parseArgs(Settings& settings, const std::vector<std::string>& args);

// "Usage of" line and closing text on standard output, the option list on
// standard error, followed there by afterList (a refusal repeated where the
// long list has not pushed it off the screen). Does not end the run.
void printUsage(Console& console, std::string_view programPath, std::string_view afterList = {});

// The option list on the given stream, sorted by name.
void printOptionList(std::ostream& out);

}  // namespace kc
