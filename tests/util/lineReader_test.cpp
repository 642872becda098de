/*
 * Checks readLineShaped through a table: each row gives an input, a LineShape and every read
 * expected up to the end, and readsOf turns the reads into tagged strings so that a whole run
 * compares as one vector. The shapes keep whole lines, keep only the first four bytes, end a line
 * at a NUL, or call dropSpaces as makeRoom, after which the four bytes kept are "abcd" and not
 * spaces.
 */
#include "util/lineReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kc {
namespace {

// Every read of the input until its end, as "L:" (a line) or "N:" (a line
// with a NUL byte) and the text kept.
std::vector<std::string> readsOf(const std::string& input, const LineShape& shape) {
  std::istringstream in(input);
  std::vector<std::string> reads;
  std::string line;
  // Only kEnd stops the loop: a kNul read is tagged "N:" and reading goes on, as the NUL row
  // expects "L:cd" after "N:ab".
  for (LineRead read; (read = readLineShaped(in, line, shape)) != LineRead::kEnd;) {
    reads.push_back((read == LineRead::kNul ? "N:" : "L:") + line);
    // No row expects more than three reads, so eleven are always too many.
    if (reads.size() > 10) break;  // a reader that never ends fails here, not by hanging
  }
  return reads;
}

void dropSpaces(std::string& text) {
  // For "      abcdefghij" the first non-space is at 6, so six bytes go; text of spaces only is
  // emptied whole.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

TEST(LineReader, KeepsWhatTheCallerAsksFor) {
  // Far longer than four bytes, so the whole shape must return it intact and the four-byte shape
  // must cut it and still find "end" after it.
  const std::string longLine(200000, 'x');
  const LineShape whole;
  const LineShape four{.keepBytes = 4};
  const LineShape nulEnds{.nulEnds = true};
  const LineShape headAfterSpaces{.keepBytes = 4, .makeRoom = dropSpaces};
  struct Row {
    const char* name;
    std::string input;
    const LineShape& shape;
    std::vector<std::string> reads;
  };
  const Row rows[] = {
      {.name = "empty file", .input = "", .shape = whole, .reads = {}},
      {.name = "no final line feed", .input = "ab\ncd", .shape = whole, .reads = {"L:ab", "L:cd"}},
      {.name = "empty lines count",
       .input = "\na\n\n",
       .shape = whole,
       .reads = {"L:", "L:a", "L:"}},
      {.name = "carriage returns stay",
       .input = "a\r\nb\r\n",
       .shape = whole,
       .reads = {"L:a\r", "L:b\r"}},
      {.name = "long line kept whole",
       .input = longLine + "\nend",
       .shape = whole,
       .reads = {"L:" + longLine, "L:end"}},
      {.name = "long line cut, next line whole",
       .input = longLine + "\nend\n",
       .shape = four,
       .reads = {"L:xxxx", "L:end"}},
      {.name = "line of exactly the bytes kept",
       .input = "abcd\nef",
       .shape = four,
       .reads = {"L:abcd", "L:ef"}},
      {.name = "cut line at the end of input",
       .input = "abcdefgh",
       .shape = four,
       .reads = {"L:abcd"}},
      // Reading past the NUL never ended on /dev/zero.
      {.name = "NUL reported, the rest left unread",
       .input = std::string("ab\0cd\nef", 8),
       .shape = nulEnds,
       .reads = {"N:ab", "L:cd", "L:ef"}},
      {.name = "NUL kept when it does not end",
       .input = std::string("ab\0cd\n", 6),
       .shape = whole,
       .reads = {std::string("L:ab\0cd", 7)}},
      {.name = "room made from leading spaces",
       .input = "      abcdefghij\nxy",
       .shape = headAfterSpaces,
       .reads = {"L:abcd", "L:xy"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readsOf(row.input, row.shape), row.reads);
  }
}

}  // namespace
}  // namespace kc
