#include "audio/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "audio/keyingRhythm.h"
#include "audio/morseCode.h"
#include "audio/toneFinder.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "prosigns/prosignTable.h"
#include "util/utf8.h"

namespace kc {
namespace {

// The first look at the keying sums over 15 ms: short enough to keep the
// gaps of 50 wpm apart, long enough to learn the speed through some noise.
constexpr double kFirstWindowSeconds = 0.015;
constexpr double kFirstMinimumSeconds = 0.010;
// The matched filter then sums over this share of the sender's dot: the
// whole dot would hide a gap keyed a little short.
constexpr double kMatchedShare = 0.7;
// Shorter marks and gaps, as a share of the dot, are clicks and dips.
constexpr double kMinimumShare = 0.4;
constexpr int kDotRounds = 4;
// The likeliest keying of the tone's share has no mark or gap shorter than
// this share of the dot, nor of the gap inside a character for a sender
// who keys that clearly shorter; and each edge costs as much as this many
// values of the tone at its full level, so that a stretch of noise that
// only just passes for a mark or a gap is none.
constexpr double kShortestShare = 0.7;
constexpr double kGapShare = 1.3;
constexpr double kSwitchCost = 2;
// No hand keys an element this long: a recording whose every mark is longer
// holds a carrier, not Morse.
constexpr double kLongestElementSeconds = 1.5;
// Keyed, the envelope's loud level stands at least this far above its
// quiet one, even at the noise the decoder is made for.
constexpr float kKeyedContrast = 1.6f;

using CodeTable = std::map<std::string, std::string, std::less<>>;

// Characters first, ASCII before accented letters, so that a code shared
// by letters of several languages reads as the first of them.
void addCharacters(CodeTable& table) {
  for (const auto& [first, last] : {std::pair<char32_t, char32_t>{U'!', U'_'}, {0xC0, 0x17F}}) {
    for (char32_t c = first; c <= last; ++c) {
      if (const auto code = morseOf(c)) {
        table.try_emplace(std::string(*code),
                          c == U'0' ? std::string("\u00D8") : encodeUtf8(std::u32string(1, c)));
      }
    }
  }
}

// A prosign is written where the program writes it for a character ("="
// and "+" are <BT> and <AR> in practice text) and where it shares its code
// only with an accented letter; among prosigns sharing a code, the one of
// the sending groups.
void addProsigns(CodeTable& table) {
  std::vector<std::string> taken;
  for (const bool sending : {true, false}) {
    for (const ProsignRow& row : kProsigns) {
      if ((row.sendCode != 0) != sending) continue;
      std::string code;
      for (const char letter : row.letters) code += *morseOf(static_cast<unsigned char>(letter));
      if (std::find(taken.begin(), taken.end(), code) != taken.end()) continue;
      const auto it = table.find(code);
      const bool written = row.alsoInput.size() == 1 && morseOf(row.alsoInput[0]) == code;
      const bool accented = it != table.end() && static_cast<unsigned char>(it->second[0]) >= 0x80;
      if (it == table.end() || written || accented) {
        table[code] = std::string(row.angle);
        taken.push_back(code);
      }
    }
  }
}

Refusal recordingRefusal(const std::string& text) {
  return Refusal{kExitRecording, "\nError: " + text + "\n"};
}

// A length of the timing around the mark nearest each baseband value.
template <class Pick>
auto atEachValue(const std::vector<KeyMark>& marks, const std::vector<LocalTiming>& timings,
                 size_t count, double rate, Pick pick) {
  std::vector<decltype(pick(timings[0]))> picked, lengths(count);
  for (const LocalTiming& t : timings) picked.push_back(pick(t));
  size_t m = 0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    while (m + 1 < marks.size() && marks[m + 1].start - t < t - marks[m].end) ++m;
    lengths[i] = picked[m];
  }
  return lengths;
}

// The first look at the keying, or none when the envelope never falls
// clearly below its loud level: a carrier, however noisy, is not keyed.
std::vector<KeyMark> firstLook(const std::vector<std::complex<float>>& baseband, double rate) {
  const int window = std::max(1, static_cast<int>(std::lround(kFirstWindowSeconds * rate)));
  const std::vector<float> envelope =
      matchedEnvelope(baseband, std::vector<int>(baseband.size(), window));
  const Levels levels = envelopeLevels(envelope);
  if (levels.down < kKeyedContrast * levels.up) return {};
  return cleanMarks(findMarks(envelope, levels, rate), [](double) { return kFirstMinimumSeconds; });
}

// Marks found with a filter summing over a share of the dot at each value,
// of the baseband's magnitude or of the tone's share of it.
template <class Values, class DotAt>
std::vector<KeyMark> matchedMarks(const Values& values, double rate, DotAt dotAt,
                                  Levels* levels = nullptr) {
  std::vector<int> window(values.size());
  // The dot changes only from mark to mark: rounding it anew for every
  // value would cost more than the sum.
  double dot = -1;
  int length = 1;
  for (size_t i = 0; i < window.size(); ++i) {
    if (dotAt(i) != dot) {
      dot = dotAt(i);
      length = std::max(1, static_cast<int>(std::lround(kMatchedShare * dot * rate)));
    }
    window[i] = length;
  }
  const std::vector<float> envelope = matchedEnvelope(values, window);
  auto minimum = [&](double t) { return kMinimumShare * dotAt(static_cast<size_t>(t * rate)); };
  const std::vector<KeyMark> rough =
      cleanMarks(findMarks(envelope, envelopeLevels(envelope), rate), minimum);
  // The levels of the two classes are pulled towards each other by the
  // edges; the middles of marks and gaps give the true ones, so that the
  // lengths are measured at half of the full swing.
  const Levels plateau = plateauLevels(envelope, rough, rate);
  if (levels != nullptr) *levels = plateau;
  return cleanMarks(findMarks(envelope, plateau, rate), minimum);
}

// The speed is learnt in steps: the whole recording's dot from the first
// look, sharpened until it settles, with the levels of the last look.
template <class Values>
std::vector<KeyMark> settledLook(const Values& values, double rate,
                                 const std::vector<KeyMark>& first, Levels& levels) {
  double dot = overallDot(first);
  std::vector<KeyMark> marks = first;
  for (int round = 0; round < kDotRounds; ++round) {
    marks = matchedMarks(
        values, rate, [dot](size_t) { return dot; }, &levels);
    const double next = overallDot(marks);
    const bool settled = std::abs(next - dot) < 0.05 * dot;
    dot = next;
    if (settled || marks.empty()) break;
  }
  return marks;
}

// Then each part's own dot from marks found with that, and the final marks
// with a filter matched to each part.
std::vector<KeyMark> matchedLook(const std::vector<std::complex<float>>& baseband, double rate,
                                 const std::vector<KeyMark>& first, Levels& levels) {
  std::vector<KeyMark> marks = settledLook(baseband, rate, first, levels);
  if (marks.empty()) return marks;
  const std::vector<double> dots = atEachValue(marks, localTimings(marks), baseband.size() + 1,
                                               rate, [](const LocalTiming& t) { return t.dot; });
  return matchedMarks(
      baseband, rate, [&dots](size_t i) { return dots[std::min(i, dots.size() - 1)]; }, &levels);
}

// The marks of the tone's share: found with the matched filter at the
// whole recording's dot, then as the likeliest keying with no element or
// gap shorter than the sender keys them around each part, then with the
// sender's rhythm, and last with their edges between values.
std::vector<KeyMark> coherentLook(const std::vector<float>& component, double rate,
                                  const std::vector<KeyMark>& first, Levels& levels) {
  std::vector<KeyMark> matched = settledLook(component, rate, first, levels);
  if (matched.empty()) return matched;
  // The shortest stretch is a share of the sender's dot, or of their gap
  // inside a character where they key that shorter.
  const std::vector<int> shortest = atEachValue(
      matched, localTimings(matched), component.size(), rate, [rate](const LocalTiming& t) {
        const double least = std::min(t.dot, kGapShare * t.insideGap);
        return std::max(1, static_cast<int>(std::lround(kShortestShare * least * rate)));
      });
  std::vector<KeyMark> likeliest =
      likeliestMarks(component, (levels.up + levels.down) / 2, shortest,
                     static_cast<float>(kSwitchCost * (levels.down - levels.up)), rate);
  if (likeliest.empty()) return likeliest;
  const std::vector<LocalTiming> timings = localTimings(likeliest);
  const std::vector<KeyMark> rhythmic = rhythmicMarks(component, levels, likeliest, timings, rate);
  const std::vector<int> window =
      atEachValue(likeliest, timings, component.size(), rate, [rate](const LocalTiming& t) {
        return std::max(1, static_cast<int>(std::lround(kMatchedShare * t.dot * rate)));
      });
  return finerEdges(matchedEnvelope(component, window), (levels.up + levels.down) / 2, rhythmic,
                    rate);
}

std::vector<DecodedCharacter> readCharacters(const std::vector<KeyMark>& marks,
                                             const std::vector<LocalTiming>& timings) {
  std::vector<DecodedCharacter> characters;
  DecodedCharacter current;
  bool wordNext = false;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (current.code.empty()) {
      current.firstMark = i;
      current.wordBefore = wordNext;
    }
    current.code += marks[i].end - marks[i].start >= timings[i].markSplit ? '-' : '.';
    const double gap = i + 1 < marks.size() ? marks[i + 1].start - marks[i].end : 0;
    if (i + 1 == marks.size() || gap >= timings[i].insideSplit) {
      current.lastMark = i;
      current.text = textOfCode(current.code);
      characters.push_back(current);
      current = {};
      wordNext = gap >= timings[i].wordSplit;
    }
  }
  return characters;
}

Decoding decodeBaseband(const Demodulator& demodulator, double toneHz, const std::string& name) {
  std::optional<Decoding> decoding = decodeKeying(demodulator.baseband(), demodulator.rate());
  if (!decoding) {
    char tone[32];
    std::snprintf(tone, sizeof tone, "%.0f Hz", toneHz);
    throw recordingRefusal(name + " holds a steady " + tone +
                           " tone that is never keyed: there are no dots or dashes to read.");
  }
  decoding->toneHz = toneHz;
  return std::move(*decoding);
}

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFilePtr = std::unique_ptr<SNDFILE, SoundFileCloser>;

SoundFilePtr openSound(const std::string& fileName, SF_INFO& info) {
  if (FILE* probe = std::fopen(fileName.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw Refusal{kExitFailure,
                  "\nError: cannot open " + fileName + ": " + std::strerror(errno) + ".\n"};
  }
  info = {};
  SoundFilePtr file(sf_open(fileName.c_str(), SFM_READ, &info));
  if (!file || info.channels < 1 || info.samplerate < 1) {
    throw recordingRefusal(fileName + " is not a sound file keyclacker can read (" +
                           sf_strerror(file.get()) + ").");
  }
  return file;
}

// Reads the whole file block by block, channels mixed, into `take`.
template <class Take>
void readMixed(const std::string& fileName, Take take) {
  SF_INFO info;
  const SoundFilePtr file = openSound(fileName, info);
  constexpr sf_count_t kFrames = 8192;
  std::vector<float> frames(static_cast<size_t>(kFrames * info.channels));
  std::vector<float> mono(kFrames);
  sf_count_t got = 0;
  while ((got = sf_readf_float(file.get(), frames.data(), kFrames)) > 0) {
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
      mono[static_cast<size_t>(i)] = sum / static_cast<float>(info.channels);
    }
    take(std::span<const float>(mono.data(), static_cast<size_t>(got)), info.samplerate);
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    throw recordingRefusal("cannot read " + fileName + " to its end (" + sf_strerror(file.get()) +
                           ").");
  }
}

}  // namespace

std::string textOfCode(std::string_view code) {
  static const CodeTable table = [] {
    CodeTable t;
    addCharacters(t);
    addProsigns(t);
    return t;
  }();
  const auto it = table.find(code);
  return it == table.end() ? "*" : it->second;
}

std::optional<Decoding> decodeKeying(const std::vector<std::complex<float>>& baseband,
                                     double rate) {
  const std::vector<KeyMark> first = firstLook(baseband, rate);
  const bool keyed = std::any_of(first.begin(), first.end(), [](const KeyMark& m) {
    return m.end - m.start < kLongestElementSeconds;
  });
  if (!keyed) return std::nullopt;
  Decoding decoding;
  Levels levels;
  if (const auto component = carrierComponent(baseband, rate, first)) {
    decoding.marks = coherentLook(*component, rate, first, levels);
  } else {
    decoding.marks = matchedLook(baseband, rate, first, levels);
  }
  decoding.keyedLevel = levels.down;
  decoding.quietLevel = levels.up;
  decoding.timings = localTimings(decoding.marks);
  decoding.characters = readCharacters(decoding.marks, decoding.timings);
  return decoding;
}

std::string Decoding::text() const {
  std::string text;
  for (const DecodedCharacter& c : characters) {
    if (c.wordBefore && !text.empty()) text += ' ';
    text += c.text;
  }
  return text;
}

Decoding decodeSamples(std::span<const float> samples, int sampleRate, const std::string& name) {
  ToneFinder finder(sampleRate);
  finder.add(samples);
  const double tone = finder.tone(name);
  Demodulator demodulator(tone, sampleRate);
  demodulator.add(samples);
  return decodeBaseband(demodulator, tone, name);
}

Decoding decodeFile(const std::string& fileName) {
  std::unique_ptr<ToneFinder> finder;
  readMixed(fileName, [&](std::span<const float> block, int rate) {
    if (!finder) finder = std::make_unique<ToneFinder>(rate);
    finder->add(block);
  });
  if (!finder) throw recordingRefusal(fileName + " is empty: there is nothing to decode.");
  const double tone = finder->tone(fileName);
  std::unique_ptr<Demodulator> demodulator;
  readMixed(fileName, [&](std::span<const float> block, int rate) {
    if (!demodulator) demodulator = std::make_unique<Demodulator>(tone, rate);
    demodulator->add(block);
  });
  return decodeBaseband(*demodulator, tone, fileName);
}

std::string unknownListing(const Decoding& decoding) {
  std::string listing;
  for (const DecodedCharacter& c : decoding.characters) {
    if (c.text != "*") continue;
    char at[64];
    std::snprintf(at, sizeof at, "* at %.1f s: ", decoding.marks[c.firstMark].start);
    listing += at + c.code + "\n";
  }
  return listing;
}

}  // namespace kc
