// Opening input files with the system's reason when it fails.
#pragma once

#include <fstream>
#include <string>

namespace kc {

// Opens the file for reading. A folder cannot be read as a file, so it is
// refused here with the system's "Is a directory" text instead of reading
// as empty. On failure returns false and sets error to the system's text.
bool openInput(const std::string& name, std::ifstream& in, std::string& error);

// True when both names lead to the same existing file (same device and
// inode), or are the same text.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kc
