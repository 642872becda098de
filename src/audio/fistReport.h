// The fist report: how a sender's timing compares with the standard, read
// from a decoded recording. Lengths are in dots, each element measured
// against the sender's own dot around it, so a drifting speed does not
// count as bad timing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "audio/decoder.h"

namespace kc {

// The mean of some lengths in dots and their standard deviation.
struct Spread {
  double mean = 0, spread = 0;
  size_t count = 0;
};

struct FistReport {
  double wpm = 0;         // character speed, from the dot
  double overallWpm = 0;  // the standard words keyed per minute, gaps included
  Spread dot, dash, inside, character, word;
  std::vector<std::string> furthestOff;  // "your dash in Q is 2.2 dots", worst first
  std::vector<std::string> runTogether;  // "A N ran together into P"
  std::vector<std::string> splitApart;   // "P came apart into A N"
  std::string advice;                    // one sentence
};

// The report on the decoded recording; with the text that was meant to be
// sent (practice text, prosigns as "<BT>"), the characters that ran together
// or came apart against it. Requires at least one character.
FistReport fistReport(const Decoding& decoding, std::string_view key = {});

// The report as the learner reads it, lines ending in line feeds.
std::string fistReportText(const FistReport& report);

}  // namespace kc
