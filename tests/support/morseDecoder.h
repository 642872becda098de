// A Morse decoder for the tests: finds the key-down stretches of a tone by
// envelope detection on the samples and reads them back as text with its
// own code table, independent of the program's, so that a wrong code in
// either shows up as a wrong letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kc::testing {

// A key-down stretch in samples, [start, end), measured where the
// envelope crosses half of the loudest envelope of the signal.
struct Mark {
  int64_t start = 0, end = 0;
};

// The envelope of a tone of the given frequency: the magnitude of the
// signal mixed down by the tone and averaged over whole periods (centred,
// so a symmetric edge keeps its half-way point).
std::vector<float> toneEnvelope(std::span<const float> samples, double frequency, int sampleRate);

// The key-down stretches of the signal.
std::vector<Mark> findMarks(std::span<const float> samples, double frequency, int sampleRate);

// The key-down stretches of a tone at a quarter of the sample rate, exact
// to the sample: every odd sample of such a tone is a peak, so its
// magnitude is the envelope itself (even samples take the mean of their
// neighbours).
std::vector<Mark> quarterRateMarks(std::span<const float> samples);

// Reads marks as text given the dot and the spacing unit in samples: a gap
// below half-way between a dot and a character gap is inside a character,
// below 5 spacing units between characters, else between words; silence
// longer than a word gap by 10 ms or more shows as "|S" and the extra
// milliseconds. Codes with no character read as "*"; codes shared by a
// character and a prosign read as the character ("-...-" is "=").
std::string readMarks(const std::vector<Mark>& marks, double dotSamples, double spacingSamples,
                      int sampleRate);

// The text a keyed signal carries, given its timing.
std::string decodeMorse(std::span<const float> samples, double frequency, int sampleRate,
                        double dotSeconds, double spacingSeconds);

// The samples of a sound file (mono), read with libsndfile; sampleRate is
// set to the file's rate. Empty when the file cannot be read.
std::vector<float> readSoundFile(const std::string& name, int& sampleRate);

}  // namespace kc::testing
