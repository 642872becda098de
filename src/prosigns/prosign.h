// Supported prosigns and the prosign file.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include <unordered_map>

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

// The prosigns of the named file. Throws Refusal with exit 1, naming the
// file and the system's reason, when it cannot be opened.
std::vector<std::string> readProsignFile(const std::string& name);

// Each prosign of a file under a code of its own, both ways.
struct ProsignCodes {
  std::unordered_map<std::string, char32_t> codeOf;
  std::unordered_map<char32_t, std::string> textOf;
};

// Gives each prosign a code of its own, in order, so that it can be drawn
// like a character.
ProsignCodes assignProsignCodes(const std::vector<std::string>& prosigns);

}  // namespace kc
