#include "util/lineReader.h"

#include <utility>
#include <vector>

namespace kc {

namespace {

// A long line is gathered in pieces of this size and joined once at its
// end, so it costs about twice its length at the peak rather than the
// three times of a doubling buffer.
constexpr size_t kPieceBytes = size_t{1} << 16;

void joinPieces(std::vector<std::string>& pieces, std::string& line) {
  size_t total = line.size();
  for (const std::string& piece : pieces) total += piece.size();
  std::string whole;
  whole.reserve(total);
  for (std::string& piece : pieces) {
    whole += piece;
    piece = std::string();
  }
  whole += line;
  line = std::move(whole);
}

}  // namespace

LineRead readLineShaped(std::istream& in, std::string& line, const LineShape& shape) {
  line.clear();
  std::vector<std::string> pieces;
  size_t kept = 0;
  std::streambuf* buffer = in.rdbuf();
  bool any = false;
  LineRead result = LineRead::kLine;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!any) return LineRead::kEnd;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (c == 0 && shape.nulEnds) {
      // Not read past: a file of NUL bytes may have no end (/dev/zero).
      result = LineRead::kNul;
      break;
    }
    if (kept >= shape.keepBytes) {
      // Nothing more of this line is kept: read past it, so that the next
      // read starts on the next line.
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      break;
    }
    if (line.size() >= kPieceBytes) {
      pieces.push_back(std::move(line));
      line = std::string();
      line.reserve(kPieceBytes);
    }
    line.push_back(static_cast<char>(c));
    ++kept;
    if (kept == shape.keepBytes && shape.makeRoom != nullptr) {
      if (!pieces.empty()) joinPieces(pieces, line);
      shape.makeRoom(line);
      kept = line.size();
    }
  }
  if (!pieces.empty()) joinPieces(pieces, line);
  return result;
}

}  // namespace kc
