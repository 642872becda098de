/*
 * Opens named input files past a UTF-8 byte-order mark, reads them whole, counts their words,
 * tells whether two names lead to one file, and builds the error line for a file being written.
 * readWholeFile and countFileWords both read through openInput, so each sees the text without the
 * mark.
 */
#include "util/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

namespace kc {

namespace {

// Steps past the three bytes of a byte-order mark; anything else is put
// back (the first read fills the buffer, so the bytes are still there).
void skipByteOrderMark(std::streambuf& buffer) {
  constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  int matched = 0;
  for (const unsigned char byte : kMark) {
    // sgetc looks without consuming; a mismatch at the second byte leaves one consumed byte to put
    // back.
    if (buffer.sgetc() != byte) break;
    buffer.sbumpc();
    ++matched;
  }
  if (matched == 3) return;
  while (matched-- > 0) buffer.sungetc();
}

}  // namespace

bool openInput(const std::string& name, std::ifstream& in, std::string& error) {
  struct stat st {};
  // Checked before opening, because an ifstream on a folder can open and read as empty.
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  errno = 0;
  in.open(name, std::ios::binary);
  if (!in) {
    // When the open fails without setting errno, the reason given is ENOENT.
    error = std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  skipByteOrderMark(*in.rdbuf());
  return true;
}

bool readWholeFile(const std::string& name, std::string& content, std::string& error) {
  std::ifstream in;
  if (!openInput(name, in, error)) return false;
  std::ostringstream buffer;
  errno = 0;
  // An empty file copies nothing, which sets failbit on buffer; only a
  // read error on the file counts.
  buffer << in.rdbuf();
  if (in.bad()) {
    error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  content = std::move(buffer).str();
  return true;
}

std::string fileErrorHint(std::string_view verb, const std::string& name,
                          const std::string& reason) {
  std::string hint = std::string(verb) + " <" + name + ">: " + reason;
  const size_t slash = name.find_last_of('/');
  // slash > 0 leaves out a name such as /x, whose folder is the root.
  if (slash != std::string::npos && slash > 0) {
    const std::string folder = name.substr(0, slash);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) hint += " (the folder <" + folder + "> does not exist)";
  }
  return hint + ".\n";
}

int64_t countFileWords(const std::string& name) {
  std::ifstream in;
  std::string error;
  if (!openInput(name, in, error)) return 0;
  int64_t words = 0;
  bool inWord = false;
  char buffer[1 << 16];
  // The last partial block fails the read but gcount still holds its bytes, so the loop runs once
  // more for them.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize k = 0; k < in.gcount(); ++k) {
      const char c = buffer[k];
      // Tab through carriage return covers tab, line feed, vertical tab, form feed and carriage
      // return.
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      if (!space && !inWord) ++words;
      inWord = !space;
    }
  }
  return words;
}

bool sameFile(const std::string& a, const std::string& b) {
  // Equal texts match even when no such file exists; otherwise a name that cannot be stat'ed never
  // matches.
  if (a == b) return true;
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace kc
