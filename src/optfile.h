// Option files: options kept one per line with comments, and the offer
// to create a missing one from the current command line.
#pragma once

#include "run.h"

namespace kc {

// Brings in the option file named by optFile (which is set).
void loadOptionFile(Run& run);

}  // namespace kc
