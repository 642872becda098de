// The one reader of text files line by line for the files a user names
// (option files, prosign files): a line ends at its line feed or at the end
// of input, and only as much of it is kept as the caller needs, so that a
// file of one endless line costs no more memory than its caller allows.
#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <string>

namespace kc {

// What a caller keeps of each line.
struct LineShape {
  // Bytes of a line kept; the rest of it, up to its line feed, is read past
  // without being stored.
  size_t keepBytes = std::numeric_limits<size_t>::max();
  // Called each time the kept bytes reach keepBytes: it may drop bytes that
  // decide nothing (white space at the start, say), and keeping goes on
  // while it leaves room.
  void (*makeRoom)(std::string& kept) = nullptr;
  // A NUL byte ends the reading of the line and is reported, the rest of
  // the line left unread (a file of NUL bytes may have no end); otherwise
  // it is kept like any other byte.
  bool nulEnds = false;
};

enum class LineRead {
  kEnd,   // the input was at its end: no line
  kLine,  // a line, complete (its line feed read, not kept) or cut to keepBytes
  kNul,   // a line that holds a NUL byte: line has what came before it
};

// Reads the next line into line (without its line feed; a carriage return
// before it stays). A line without a final line feed still counts.
LineRead readLineShaped(std::istream& in, std::string& line, const LineShape& shape);

}  // namespace kc
