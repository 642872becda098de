// Everything before the mode runs: the banner, parsing, the checks, the
// output file (opened, when one is named) and the derived values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "output/outputFile.h"

namespace kc {

// Parses the command line (argv[0] is the program's path) and the option
// file it names into run.settings, with the min:max values and the lesson
// selection. Throws Refusal for a refused command line (exit 2, after the
// usage text), after "-h" (exit 0) and for bad values.
void parseSettings(Run& run, const std::vector<std::string>& argv);

// The whole set-up; returns the output file when one is named. Throws
// Refusal for every fault and for a run that ends early.
std::optional<OutputFile> setUp(Run& run, const std::vector<std::string>& argv);

}  // namespace kc
