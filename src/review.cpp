/*
 * Hands the run and the mode name "review" to modeNotAvailable; no practice text is built here.
 */
#include "review.h"

#include "driver.h"

namespace kc {

std::string review(Run& run) { modeNotAvailable(run, "review"); }

}  // namespace kc
