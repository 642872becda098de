// Help topics: the FILES text and the OPTIONS listing of the current values.
#pragma once

#include "core/console.h"
#include "core/lists.h"
#include "core/settings.h"

namespace kc {

// Prints the topic named by the help option (FILES or OPTIONS, any case)
// or the invalid-topic message on standard output; OPTIONS shows cgList as
// the characters of the lessons selected and inList in upper case, as the
// run would use them. Returns the exit code
// the run then ends with: 1, as no practice text was made, or 9 when the
// topic could not be written.
int showHelp(const Settings& s, const Lists& lists, Console& console);

}  // namespace kc
