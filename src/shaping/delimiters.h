// Delimiter strings written between practice items, and the shared rule
// for drawing them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "util/random.h"

namespace kc {

// The delimiter strings of the options: empty unless delimiters are used or
// review is set. Throws Refusal with exit 1 past the delimiterNum bound,
// 77 for a malformed prosign field, 7/98/99 for list errors.
std::vector<std::string> delimiterListOf(const Settings& s);

// The strings of one field: each character of a range, or the field itself.
std::vector<std::string> delimiterFieldStrings(std::string_view field);

// Appends delimiter strings with the bound drawn afresh before each string
// (exactly delimMax of them when min = max). An empty list adds nothing.
void appendDelimitersFresh(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                           std::string& out);

// Appends a count of strings drawn once (exactly delimMax when min = max).
void appendDelimitersCounted(const Settings& s, Rng& rng, const std::vector<std::string>& list,
                             std::string& out);

}  // namespace kc
