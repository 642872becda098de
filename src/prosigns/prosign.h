// Supported prosigns and the prosign file.
#pragma once

#include <istream>
#include <string_view>

#include "app/run.h"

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

// Reads a prosign file: one prosign per line, optionally followed by a
// comment; lines that are empty or start with "#" are skipped. In code
// group, mixed or permutation runs each prosign gets a code of its own
// (prosignCodeOf / prosignOfCode); otherwise the texts are collected in
// prosignWords. A well-shaped but unsupported prosign ends the reading.
void doProSigns(Run& run, std::istream& file);

// Opens the prosign file named by prosignFile and reads it; exit 1 with
// the system's error text when it cannot be opened.
void readProsignFile(Run& run);

}  // namespace kc
