// Supported prosigns and the prosign file.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists.h"

namespace kc {

// True when the text, upper-cased, is one of the ten two-letter prosigns
// in "<XX>" or "^XX" form, or "<SOS>" / "^SOS".
bool ckProsign(std::string_view text);

// True when the text begins like a prosign: "<" two ASCII letters ">", "^"
// two ASCII letters, or "<SOS>". Only the beginning is looked at.
bool hasProsignShape(std::string_view text);

// True when a prosign shape begins anywhere in the field, or "<sos>" stands
// in it in lower case: the field is then meant as a prosign.
bool containsProsignShape(std::string_view field);

// The prosigns of a prosign file, upper-cased, in file order, duplicates
// kept: one prosign per line, optionally followed by a comment; lines that
// are empty or start with "#" are skipped, and a well-shaped but
// unsupported prosign ends the reading.
std::vector<std::string> readProsigns(std::istream& file);

// The prosigns of the named file; none when it cannot be opened, and then
// `message` holds the error to show, with the system's reason.
std::optional<std::vector<std::string>> readProsignFile(const std::string& name,
                                                        std::string& message);

// Gives each prosign a code of its own, in order, so that it can be drawn
// like a character: fills prosignCodeOf and prosignOfCode.
void assignProsignCodes(const std::vector<std::string>& prosigns, Lists& lists);

}  // namespace kc
