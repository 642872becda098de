// -train: a live practice session on the terminal, with the practice text
// of the other options (code groups of the current lesson by default)
// played through the sound card, scored and recorded at the end.
#pragma once

#include "app/run.h"

namespace kc {

// Runs the session. Refuses before it starts, with nothing recorded: exit 1
// when standard input is not a terminal or no sound output can be opened,
// exit 4 when the progress file cannot be read or written (locked,
// damaged, of a newer program). Returns 0; a session ended by SIGTERM or
// SIGHUP is recorded and the process then dies of the signal.
int runTraining(Run& run);

}  // namespace kc
