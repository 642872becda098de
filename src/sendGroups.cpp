/*
 * Sending practice mode, which hands the run to modeNotAvailable.
 */
#include "sendGroups.h"

#include "driver.h"

namespace kc {

std::string doSendOpts(Run& run) { modeNotAvailable(run, "sending practice"); }

}  // namespace kc
