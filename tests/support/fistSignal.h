// Recordings of keyed Morse for the decoder's tests, made here rather than
// by the program's keyer so that a hand can be imitated: every element and
// gap varied at random, the speed drifting or changing mid-way, timing
// away from the standard, a lead-in of silence and white noise at a given
// signal-to-noise ratio. Random draws come from a seeded generator of its
// own, so a recording is the same on every machine.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kc::testing {

struct Fist {
  double wpm = 20;          // character speed at the start
  double effectiveWpm = 0;  // Farnsworth speed; 0 keeps the character speed
  double laterWpm = 0;      // the speed from the middle of the text on; 0 keeps it
  double drift = 0;         // the dot grows by this share from start to end
  double jitter = 0;        // each element and gap times a draw in [1 - jitter, 1 + jitter]
  double dashDots = 3;      // timing in dots (gaps between characters and words in
  double insideDots = 1;    // spacing units, which Farnsworth stretches)
  double characterUnits = 3;
  double wordUnits = 7;
  double toneHz = 600;
  double leadSeconds = 0.2;                                // silence before the first element
  double snrDb = std::numeric_limits<double>::infinity();  // tone to noise in 500 Hz
  int sampleRate = 8000;
  uint64_t seed = 1;
};

// The text keyed by the fist: words split at spaces, prosigns as "<BT>".
std::vector<float> keyFist(std::string_view text, const Fist& fist);

// The characters of a text, prosigns as one ("<BT>"), spaces as " ".
std::vector<std::string> symbolsOf(std::string_view text);

// Characters wrong, missing or extra in `read` against `key` (the edit
// distance over symbolsOf, word spaces included).
size_t characterErrors(std::string_view key, std::string_view read);

// Writes mono samples as a 16-bit WAV file; false on failure.
bool writeWav(const std::string& fileName, const std::vector<float>& samples, int sampleRate);

}  // namespace kc::testing
