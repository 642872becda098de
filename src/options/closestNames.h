// Hints for a name that is no option, on the command line and in option
// files alike.
#pragma once

#include <string>
#include <string_view>

namespace kc {

// For a name that is no option: "did you mean -num?" naming the closest
// options, each after `mark`; empty when none is close.
std::string closestNames(std::string_view name, std::string_view mark = "-");

}  // namespace kc
