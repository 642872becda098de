/*
 * Prints the usage text and answers the help option. printUsage writes its heading and closing
 * hints on out and the option list on err. doHelp lists every option's current value for OPTIONS,
 * then ends the run with exit 1. Any other topic goes to fail.
 */
#include "help.h"

#include <ostream>

#include "options.h"
#include "util/utf8.h"

namespace kc {

void printUsage(Run& run) {
  run.console.out << "Usage of " << run.programPath << ":\n";
  // Out is flushed before the list goes to err, so on a terminal showing both streams the heading
  // comes first.
  run.console.out.flush();
  printOptionList(run.console.err);
  run.console.err.flush();
  run.console.out << "\nIf above was NOT from -help, scroll to the top for more details.\n"
                     "Usually: a misspelling, missing \"-\", missing space before \"-\", "
                     "illegal space after \"-\", unmatched \".";
  run.console.out.flush();
}

void doHelp(Run& run) {
  Settings& s = run.settings;
  // Upper-casing the stored value makes the topic match case insensitive.
  s.help = toUpper(s.help);
  std::ostream& out = run.console.out;
  if (s.help == "OPTIONS") {
    out << "\n\t\tYour command line plus default values are shown below.\n";
    for (const OptionRow* row : optionsByName()) {
      if (row->name == "help") continue;
      out << row->name << "=" << optionValueText(s, *row) << "\n";
    }
    out.flush();
    // Exit code 1 even after a full listing, the code exitCodes gives for help shown.
    throw ExitRequest{kExitFailure};
  }
  if (s.help == "FILES") {
    // FILES is a known topic name but only answered with this notice, on the same exit code as an
    // invalid topic.
    fail(run, kExitFailure, "\nThe FILES help topic is not available in this build.\n");
  }
  fail(run, kExitFailure,
       "\nError: Invalid value for the option <help>, \n\tchoices are (case insensitive): "
       "FILES, OPTIONS.\n");
}

}  // namespace kc
