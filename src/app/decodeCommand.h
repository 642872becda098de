// The decode command: reads a recording of keyed Morse and prints its text.
#pragma once

#include "app/run.h"

namespace kc {

// -decode=FILE: prints the text on standard output and lists the unknown
// patterns on the message stream. Returns 0; a recording that holds no
// Morse to read ends the run with exit 5, a file that cannot be opened with
// exit 1, standard output that cannot be written with exit 9.
int runDecode(Run& run);

}  // namespace kc
