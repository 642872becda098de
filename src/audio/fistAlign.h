// The characters of a sending that ran together or came apart: the decoded
// characters aligned with the text that was meant, where two characters of
// the text read as one whose code is both of theirs run together, or one
// read as two.
#pragma once

#include <string_view>

#include "audio/fistReport.h"

namespace kc {

// Fills the report's runTogether and splitApart from the alignment.
void alignWithKey(const Decoding& decoding, std::string_view key, FistReport& report);

}  // namespace kc
