// User text shown inside a message: escapes for what would not print or
// would garble a terminal, so that a user sees exactly what was typed.
#pragma once

#include <string>
#include <string_view>

namespace kc {

// Quotes a text with escapes, as the parser's messages show values.
std::string quoteText(std::string_view text);
// The same escapes without the quotes, for a value shown between < and >.
std::string escapedText(std::string_view text);

}  // namespace kc
