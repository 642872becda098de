// Start-up, the checks of every option against the others, the output
// file, and the choice of the one generator that runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "output/outputFile.h"

namespace kc {

// Everything before the generator runs: the banner, parsing, the checks,
// the output file (opened, when one is named) and the derived values.
// Every failure prints its message and throws ExitRequest.
std::optional<OutputFile> setUp(Run& run, const std::vector<std::string>& argv);

// The text cut at the end of the item where its audio at -wpm/-farnsworth
// reaches -minutes (a note on standard error when it is shorter).
std::string cutToMinutes(Run& run, const std::string& text);

// Runs the whole program on the given command line (argv[0] is the
// program's path). Returns the exit code of a completed run; every failure
// prints its message and throws ExitRequest.
int runProgram(Run& run, const std::vector<std::string>& argv);

// runProgram with the exit request turned into its code, for callers that
// want a number in every case.
int runToExitCode(Run& run, const std::vector<std::string>& argv);

}  // namespace kc
