/*
 * Hands the run and the mode name "permutations" to modeNotAvailable; no practice text is built
 * here.
 */
#include "permutations.h"

#include "driver.h"

namespace kc {

std::string permute(Run& run) { modeNotAvailable(run, "permutations"); }

}  // namespace kc
