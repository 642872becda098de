/*
 * Text-file practice is not offered: the run goes to modeNotAvailable with the mode's name.
 */
#include "text.h"

#include "driver.h"

namespace kc {

std::string textPractice(Run& run) { modeNotAvailable(run, "text file"); }

}  // namespace kc
