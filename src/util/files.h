// Opening input files with the system's reason when it fails.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace kc {

// Opens the file for reading, past a UTF-8 byte-order mark at its start
// (some editors write one; it is no character of the text). A folder
// cannot be read as a file, so it is refused here with the system's "Is a
// directory" text instead of reading as empty. On failure returns false
// and sets error to the system's text.
bool openInput(const std::string& name, std::ifstream& in, std::string& error);

// Reads a whole file as openInput opens it; false (error set) when it
// cannot be opened or read.
bool readWholeFile(const std::string& name, std::string& content, std::string& error);

// The line that follows a bare system error text about a file the program
// writes: the file's name and the reason, and for a missing folder which
// folder it is. "Can't create <no/o.txt>: No such file or directory (the
// folder <no> does not exist)."
std::string fileErrorHint(std::string_view verb, const std::string& name,
                          const std::string& reason);

// The number of pieces of the file between runs of ASCII white space (its
// words, as a person counts them); 0 when it cannot be read.
int64_t countFileWords(const std::string& name);

// True when both names lead to the same existing file (same device and
// inode), or are the same text.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kc
