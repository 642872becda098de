/*
 * Builds no practice text for the word file mode: it hands the run to modeNotAvailable with that
 * mode's name.
 */
#include "words.h"

#include "driver.h"

namespace kc {

std::string wordPractice(Run& run) { modeNotAvailable(run, "word file"); }

}  // namespace kc
