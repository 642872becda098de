/*
 * Hands the lesson-list mode to modeNotAvailable under the name "lesson list".
 */
#include "lessonlist.h"

#include "driver.h"

namespace kc {

std::string lessonlist(Run& run) { modeNotAvailable(run, "lesson list"); }

}  // namespace kc
