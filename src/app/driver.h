// Start-up, the checks of every option against the others, the output
// file, and the choice of the one generator that runs.
#pragma once

#include <string>
#include <vector>

#include "app/run.h"

namespace kc {

// Runs the whole program on the given command line (argv[0] is the
// program's path). Returns the exit code of a completed run; every failure
// prints its message and throws ExitRequest.
int runProgram(Run& run, const std::vector<std::string>& argv);

// runProgram with the exit request turned into its code, for callers that
// want a number in every case.
int runToExitCode(Run& run, const std::vector<std::string>& argv);

}  // namespace kc
