/*
 * Decodes Morse from audio samples so that tests can check what the program keyed. toneEnvelope
 * measures the strength of one frequency at every sample by mixing with a sine and a cosine and
 * averaging over whole tone periods. marksAbove cuts an envelope at half its peak into tone marks.
 * readMarks turns mark lengths into dots and dashes and gap lengths into character ends and word
 * spaces, then looks up the code table. decodeMorse chains these steps, and readSoundFile loads
 * samples with libsndfile.
 */
#include "support/morseDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace kc::testing {
namespace {

// Written out here rather than taken from the program, so the two tables
// check each other.
const std::map<std::string, std::string>& codeTable() {
  // Built once on first use and keyed by code, so decoding looks up a dot-dash string. If a code
  // appeared twice, emplace would keep the first text.
  static const std::map<std::string, std::string> table = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"A", ".-"},          {"B", "-..."},     {"C", "-.-."},      {"D", "-.."},
        {"E", "."},           {"F", "..-."},     {"G", "--."},       {"H", "...."},
        {"I", ".."},          {"J", ".---"},     {"K", "-.-"},       {"L", ".-.."},
        {"M", "--"},          {"N", "-."},       {"O", "---"},       {"P", ".--."},
        {"Q", "--.-"},        {"R", ".-."},      {"S", "..."},       {"T", "-"},
        {"U", "..-"},         {"V", "...-"},     {"W", ".--"},       {"X", "-..-"},
        {"Y", "-.--"},        {"Z", "--.."},     {"0", "-----"},     {"1", ".----"},
        {"2", "..---"},       {"3", "...--"},    {"4", "....-"},     {"5", "....."},
        {"6", "-...."},       {"7", "--..."},    {"8", "---.."},     {"9", "----."},
        {".", ".-.-.-"},      {",", "--..--"},   {"?", "..--.."},    {"'", ".----."},
        {"!", "-.-.--"},      {"/", "-..-."},    {"(", "-.--."},     {")", "-.--.-"},
        {"&", ".-..."},       {":", "---..."},   {";", "-.-.-."},    {"=", "-...-"},
        {"+", ".-.-."},       {"-", "-....-"},   {"_", "..--.-"},    {"\"", ".-..-."},
        {"$", "...-..-"},     {"@", ".--.-."},   {"Ä", ".-.-"},      {"À", ".--.-"},
        {"Ç", "-.-.."},       {"É", "..-.."},    {"È", ".-..-"},     {"Ñ", "--.--"},
        {"Ö", "---."},        {"Ü", "..--"},     {"Ĝ", "--.-."},     {"Ĥ", "----"},
        {"Ĵ", ".---."},       {"Ŝ", "...-."},    {"Þ", ".--.."},     {"Ð", "..--."},
        {"Ś", "...-..."},     {"Ź", "--..-."},   {"Ż", "--..-"},     {"ß", "...--.."},
        {"<HH>", "........"}, {"<KA>", "-.-.-"}, {"<SK>", "...-.-"}, {"<SOS>", "...---..."},
    };
    std::map<std::string, std::string> byCode;
    for (const auto& [text, code] : rows) byCode.emplace(code, text);
    return byCode;
  }();
  return table;
}

// A window of whole tone periods (as near as whole samples allow) no
// longer than the limit, so that the mixing products at twice the tone
// cancel.
int64_t periodWindow(double frequency, int sampleRate, int64_t limit) {
  // Tries 1 to 16 periods, each rounded to whole samples, and keeps the one nearest a whole number
  // of periods. It stops at the first window past the limit once one has been found. At 600 Hz and
  // 8000 Hz (period 13.33) with a limit of 80, it gives 40 samples, exactly three periods.
  const double period = sampleRate / frequency;
  int64_t best = 0;
  double bestError = 1;
  for (int k = 1; k <= 16; ++k) {
    const int64_t window = std::max<int64_t>(1, std::llround(k * period));
    if (window > limit && best > 0) break;
    const double error = std::abs(static_cast<double>(window) / period - k);
    // Only a strict improvement replaces the best, so a tie keeps the shorter window.
    if (error < bestError - 1e-9) {
      bestError = error;
      best = window;
    }
  }
  return best;
}

// Marks where the envelope is at least half its largest value.
std::vector<Mark> marksAbove(const std::vector<float>& envelope) {
  std::vector<Mark> marks;
  if (envelope.empty()) return marks;
  // Half the peak envelope is the threshold. An all-zero envelope gives no marks rather than one
  // long mark.
  const float threshold = *std::max_element(envelope.begin(), envelope.end()) / 2;
  if (threshold <= 0) return marks;
  bool on = false;
  for (size_t i = 0; i < envelope.size(); ++i) {
    const bool above = envelope[i] >= threshold;
    // A mark starts at the first sample at or above the threshold and ends at the first sample
    // below it. A mark still open at the end is closed at the envelope's size.
    if (above && !on) marks.push_back({static_cast<int64_t>(i), 0});
    if (!above && on) marks.back().end = static_cast<int64_t>(i);
    on = above;
  }
  if (on) marks.back().end = static_cast<int64_t>(envelope.size());
  return marks;
}

}  // namespace

std::vector<float> toneEnvelope(std::span<const float> samples, double frequency, int sampleRate) {
  const size_t n = samples.size();
  // Prefix sums of the sample times 2·sin and 2·cos make every window's sum the difference of two
  // entries, so the whole pass is linear. The factor 2 makes a tone of amplitude A read as A.
  std::vector<double> sumI(n + 1), sumQ(n + 1);
  const double step = 2 * std::numbers::pi * frequency / sampleRate;
  for (size_t i = 0; i < n; ++i) {
    const double phase = step * static_cast<double>(i);
    sumI[i + 1] = sumI[i] + 2 * samples[i] * std::sin(phase);
    sumQ[i + 1] = sumQ[i] + 2 * samples[i] * std::cos(phase);
  }
  // The window is kept to 10 ms, so short elements are not smeared.
  const int64_t window = periodWindow(frequency, sampleRate, sampleRate / 100);
  // An odd window centres on the sample; an even one half a sample before.
  const int64_t half = window / 2;
  std::vector<float> envelope(n);
  for (int64_t i = 0; i < static_cast<int64_t>(n); ++i) {
    const int64_t lo = std::max<int64_t>(0, i - half);
    // Near the ends the window is clipped but still divided by its full width, so the envelope
    // falls off there.
    const int64_t hi = std::min<int64_t>(static_cast<int64_t>(n), i - half + window);
    const auto width = static_cast<double>(window);
    const double i2 = (sumI[hi] - sumI[lo]) / width, q2 = (sumQ[hi] - sumQ[lo]) / width;
    envelope[i] = static_cast<float>(std::sqrt(i2 * i2 + q2 * q2));
  }
  return envelope;
}

std::vector<Mark> findMarks(std::span<const float> samples, double frequency, int sampleRate) {
  return marksAbove(toneEnvelope(samples, frequency, sampleRate));
}

std::vector<Mark> quarterRateMarks(std::span<const float> samples) {
  std::vector<float> envelope(samples.size());
  // Magnitudes come from the odd samples, and each even sample takes the mean of its neighbours.
  // This suits a tone whose peaks land on odd samples, such as one at a quarter of the sample rate
  // starting at phase zero, whose even samples are zero.
  for (size_t n = 1; n < samples.size(); n += 2) envelope[n] = std::abs(samples[n]);
  for (size_t n = 2; n < samples.size(); n += 2) {
    envelope[n] =
        n + 1 < samples.size() ? (envelope[n - 1] + envelope[n + 1]) / 2 : envelope[n - 1];
  }
  return marksAbove(envelope);
}

std::string readMarks(const std::vector<Mark>& marks, double dotSamples, double spacingSamples,
                      int sampleRate) {
  std::string text, code;
  auto endCharacter = [&] {
    if (code.empty()) return;
    const auto it = codeTable().find(code);
    text += it == codeTable().end() ? "*" : it->second;
    code.clear();
  };
  // A gap ends a character once it reaches halfway between a dot and three spacing units. From
  // five spacing units on it also gives a space. A gap at least 10 ms longer than the standard
  // seven units adds a marker: with 480-sample units at 8000 Hz, a 4160-sample gap gives " |S100
  // ".
  const double insideLimit = (dotSamples + 3 * spacingSamples) / 2;
  const double wordLimit = 5 * spacingSamples;
  const double wordGap = 7 * spacingSamples;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (i > 0) {
      const double gap = static_cast<double>(marks[i].start - marks[i - 1].end);
      if (gap >= insideLimit) endCharacter();
      if (gap >= wordLimit) {
        text += ' ';
        const double extraMs = (gap - wordGap) * 1000.0 / sampleRate;
        if (extraMs >= 10) text += "|S" + std::to_string(std::llround(extraMs)) + " ";
      }
    }
    // A mark shorter than two dots reads as a dot, and any longer one as a dash. A code missing
    // from the table becomes "*".
    code += static_cast<double>(marks[i].end - marks[i].start) < 2 * dotSamples ? '.' : '-';
  }
  endCharacter();
  return text;
}

std::string decodeMorse(std::span<const float> samples, double frequency, int sampleRate,
                        double dotSeconds, double spacingSeconds) {
  return readMarks(findMarks(samples, frequency, sampleRate), dotSeconds * sampleRate,
                   spacingSeconds * sampleRate, sampleRate);
}

std::vector<float> readSoundFile(const std::string& name, int& sampleRate) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  // If the file cannot be opened, the result is empty and sampleRate is left unchanged.
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  // Trimmed to the frames actually read. Multi-channel samples stay interleaved and are not mixed
  // down.
  samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0) * info.channels));
  sampleRate = info.samplerate;
  return samples;
}

}  // namespace kc::testing
