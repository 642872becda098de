// The run's side of scoring: the score and progress commands, the favorWeak
// step of set-up, and the record a practice run leaves for a later score.
// They pick from the run what the scoring library reads; its refusals
// (exit 3 for a key or copy, exit 4 for the progress file) pass through
// to the driver, which prints them.
#pragma once

#include <string>
#include <string_view>

#include "app/run.h"

namespace kc {

// The progress file this run reads or writes (-progressFile, else the
// default place), whether or not it exists; empty when there is no place
// for one. Files the run writes must not replace it.
std::string progressFileOf(const Run& run);

// -score with -key: prints the report and records the session (unless
// noLog). Returns 0; a key or copy that cannot be scored ends the run with
// exit 3, a progress file that cannot take the session with exit 4 (after
// the report).
int runScore(Run& run);

// -progress: prints the history, narrowed by lesson when one is given.
// Returns 0; a progress file that cannot be read ends the run with exit 4.
int runProgress(Run& run);

// -favorWeak: the code-group characters with the weakest of them repeated,
// by the history. Without history it says so on standard error and returns
// them as they are. Exit 4 when the progress file cannot be read.
std::u32string favorWeakChars(Run& run, const std::u32string& cgChars);

// Records what made the practice text, so that a later score of it knows
// the lesson, speeds, seed and options. Never ends the run: a progress file
// that cannot take it is named in one line on standard error.
void recordPracticeRun(Run& run, std::string_view text);

}  // namespace kc
