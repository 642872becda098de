// The Morse decoder: reads a recording of keyed Morse back as text. It finds
// the tone itself, integrates over each element with a filter matched to
// the sender's own speed, and learns the sender's timing from the recording
// (see keyingTiming.h), so that a learner's hand is read as keyed and not
// as the standard says it should have been. In heavy noise the edges are
// placed where the tone and the sender's rhythm agree (keyingRhythm.h).
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/keyingDetector.h"
#include "audio/keyingTiming.h"

namespace kc {

// One character read back: its marks are marks[firstMark..lastMark].
struct DecodedCharacter {
  std::string text;         // "A", "Ø" for zero, "<BT>" for a prosign, "*" when unknown
  std::string code;         // its dots and dashes as keyed
  bool wordBefore = false;  // a word gap came before it
  size_t firstMark = 0, lastMark = 0;
};

struct Decoding {
  double toneHz = 0;
  std::vector<KeyMark> marks;
  std::vector<LocalTiming> timings;  // one per mark
  std::vector<DecodedCharacter> characters;
  float keyedLevel = 0;  // the envelope's level while the key is down
  float quietLevel = 0;  // and while it is up
  // The characters with one space at each word gap.
  std::string text() const;
};

// The text for a code as the program writes it ("-...-" is "<BT>", "-----"
// is "Ø"), or "*" when no character or prosign has that code.
std::string textOfCode(std::string_view code);

// Decodes the baseband of a keyed tone (a Demodulator's values, `rate` a
// second); mark times count from its first value. None when nothing in it
// is keyed: the envelope never falls clearly below its loud level, or no
// mark is as short as an element a hand keys.
std::optional<Decoding> decodeKeying(const std::vector<std::complex<float>>& baseband, double rate);

// Decodes mono samples at the given rate. `name` names the recording in
// messages. Throws Refusal (kExitRecording) for a recording that is silent,
// holds no steady tone between 300 and 1200 Hz or two of them, or whose tone
// is never keyed.
Decoding decodeSamples(std::span<const float> samples, int sampleRate, const std::string& name);

// Decodes a sound file libsndfile reads (WAV, FLAC, Ogg, MP3 among them);
// channels are mixed. Throws Refusal as decodeSamples, and for a file that
// cannot be opened or is not sound.
Decoding decodeFile(const std::string& fileName);

// Every character read as "*", one line each: where it starts and the dots
// and dashes heard ("* at 12.3 s: ..--.-.\n"); empty when there is none.
std::string unknownListing(const Decoding& decoding);

}  // namespace kc
