/*
 * Loading an option file always fails with kExitFailure and an unavailability message.
 */
#include "optfile.h"

namespace kc {

void loadOptionFile(Run& run) {
  fail(run, kExitFailure, "\nError: option files are not available in this build.\n");
}

}  // namespace kc
