/*
 * Hands the call-sign mode to modeNotAvailable under the name "call signs".
 */
#include "callSign.h"

#include "driver.h"

namespace kc {

std::string doCallSigns(Run& run) { modeNotAvailable(run, "call signs"); }

}  // namespace kc
