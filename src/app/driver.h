// Start-up, the checks of every option against the others, the output
// file, and the choice of the one generator that runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "output/outputFile.h"

namespace kc {

// Runs the whole program on the given command line (argv[0] is the
// program's path). Returns the exit code of a completed run; every failure
// and every early end throws Refusal.
int runProgram(Run& run, const std::vector<std::string>& argv);

// The exit code of body: its own, or a refusal's after its message is
// printed on the console's message stream. Any other exception is a fault
// no refusal foresaw: it is named and ends with kExitInternal, so nothing
// ends in an abort.
int exitCodeOfRun(Console& console, const std::function<int()>& body);

// runProgram through exitCodeOfRun, for callers that want a number in
// every case.
int runToExitCode(Run& run, const std::vector<std::string>& argv);

// What a run that stopped on a fault no refusal foresaw prints before it
// ends with kExitInternal.
std::string unexpectedFaultMessage(std::string_view what);

}  // namespace kc
