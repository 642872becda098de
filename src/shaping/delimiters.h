// Delimiter strings written between practice items, and the shared rule
// for drawing them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"

namespace kc {

// Checks the delimiterNum bound (exit 1) and, when delimiters are used or
// review is set, parses the delimiter option into the delimiter list
// (exit 77 for a malformed prosign field, 7/99 for list errors).
void setupDelimiters(Run& run);

// Handles one range or plain field.
void processDelimiter(Run& run, std::string_view field);

// Appends delimiter strings with the bound drawn afresh before each string
// (exactly delimMax of them when min = max). An empty list adds nothing.
void appendDelimitersFresh(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                           std::string& out);

// Appends a count of strings drawn once (exactly delimMax when min = max).
void appendDelimitersCounted(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                             std::string& out);

}  // namespace kc
