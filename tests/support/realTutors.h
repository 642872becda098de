// The real Morse tutors driven from tests: ebook2cw keys a text to MP3 and
// multimon-ng reads the sound back; unixcw's cw keys a text on its silent
// sound system and says what it cannot send.
#pragma once

#include <string>
#include <string_view>

namespace kc::testing {

// The programs of names (blank-separated) that are not on PATH, blank-separated.
std::string missingPrograms(std::string_view names);

struct Ebook2cwRun {
  std::string log;       // everything ebook2cw printed
  std::string warnings;  // its "Warning:" lines, e.g. "Don't know CW for ..."
  std::string decoded;   // what multimon-ng reads from the MP3, blanks squeezed
};

// Keys text with "ebook2cw -u -c ''" (no paragraph switch, so every
// paragraph <BT> it would add is heard) at wpm to an MP3, converts it with
// sox to raw 16-bit mono 22050 Hz and decodes it with multimon-ng at the
// dot length of wpm: its own timing guess mistakes a run of dashes (MMMMM)
// for dots.
Ebook2cwRun keyWithEbook2cw(const std::string& text, int wpm = 25);

struct CwRun {
  std::string echo;        // the characters cw read and sounded
  std::string complaints;  // its "?c" messages for characters it cannot send
};

// Feeds text to "cw -s null" at 60 wpm. The silent sound system still waits
// out every element, so the waits are cut short by a preloaded library: cw
// reads and judges every character just the same.
CwRun keyWithCw(const std::string& text);

// The tutor text as multimon-ng prints it: prosigns in its names ("=",
// "+", "&", "-", "<SK>", "<SN>", "<SOS>", "<ERR_8>"), letters upper-case,
// pause commands gone, blanks and line ends squeezed to single spaces.
std::string decoderView(std::string_view tutorText);

// Runs of white space become one space; none at either end.
std::string squeezeBlanks(std::string_view text);

}  // namespace kc::testing
