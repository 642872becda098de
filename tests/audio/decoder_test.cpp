// The decoder on the program's own audio and on recordings it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "audio/decoder.h"
#include "audio/keyer.h"
#include "audio/keyingRhythm.h"
#include "audio/soundFile.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "support/fistSignal.h"
#include "support/testRun.h"

namespace kc {
namespace {

// Each row pairs a pattern of dots and dashes with the text textOfCode must give for it. The rows
// pick the patterns that could read more than one way: zero as the slashed Ø, equals as <BT>, plus
// as <AR>, the SK pattern rather than VA, a pattern shared by accented letters as the first of
// them, eight dots as <HH>, and "*" for a pattern with no character.
TEST(Decoder, CodesReadAsTheProgramWritesThem) {
  struct Row {
    const char* name;
    const char* code;
    const char* text;
  };
  const Row rows[] = {
      {.name = "letter", .code = "--.-", .text = "Q"},
      {.name = "digit zero as written in practice text", .code = "-----", .text = "Ø"},
      {.name = "digit", .code = "....-", .text = "4"},
      {.name = "equals sign is BT", .code = "-...-", .text = "<BT>"},
      {.name = "plus sign is AR", .code = ".-.-.", .text = "<AR>"},
      {.name = "SK, not its twin VA", .code = "...-.-", .text = "<SK>"},
      {.name = "VE before the accented letter", .code = "...-.", .text = "<VE>"},
      {.name = "prosign of its own", .code = "-.-.-", .text = "<KA>"},
      {.name = "SOS", .code = "...---...", .text = "<SOS>"},
      {.name = "ampersand stays itself", .code = ".-...", .text = "&"},
      {.name = "hyphen stays itself", .code = "-....-", .text = "-"},
      {.name = "shared accented code reads as the first letter", .code = ".-.-", .text = "Ä"},
      {.name = "punctuation", .code = "..--..", .text = "?"},
      {.name = "unknown pattern", .code = "..--.-.", .text = "*"},
      {.name = "eight dots is HH", .code = "........", .text = "<HH>"},
  };
  // All rows share one assertion, so SCOPED_TRACE puts the row's name on any failure.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(textOfCode(row.code), row.text);
  }
}

// Renders text through the program's own Keyer, so the decoder hears exactly what a learner hears.
// morseTiming turns the character speed and the Farnsworth speed into element lengths, and the
// buffer is sized from totalSamples before render fills it.
std::vector<float> keyed(const std::string& text, double wpm, double effectiveWpm, double tone,
                         int rate) {
  Keyer keyer(text, morseTiming(wpm, effectiveWpm), tone, rate);
  std::vector<float> samples(static_cast<size_t>(keyer.totalSamples()));
  keyer.render(samples);
  return samples;
}

// Every character of the program's own audio is read back, at every speed
// a learner practises, with its Farnsworth spacing and tone.
TEST(Decoder, ReadsTheKeyersAudioExactly) {
  struct Row {
    const char* name;
    double wpm, effectiveWpm, tone;
    int rate;
  };
  // The text mixes prosigns, the slashed zero, digits, punctuation and five-letter groups, so
  // every kind of character passes through keyer and decoder in each row.
  const std::string text =
      "CQ DE W1AW <BT> 5NN Ø73 KMURE SNAPT LWI.J ,VG5/ Q92H3 8B?47 <AR> HI <SK>";
  const Row rows[] = {
      {.name = "10 wpm", .wpm = 10, .effectiveWpm = 10, .tone = 600, .rate = 8000},
      {.name = "18 wpm, Farnsworth 5", .wpm = 18, .effectiveWpm = 5, .tone = 700, .rate = 8000},
      {.name = "25 wpm at 22050 Hz", .wpm = 25, .effectiveWpm = 25, .tone = 450, .rate = 22050},
      {.name = "30 wpm, Farnsworth 12", .wpm = 30, .effectiveWpm = 12, .tone = 1100, .rate = 8000},
      {.name = "40 wpm", .wpm = 40, .effectiveWpm = 40, .tone = 800, .rate = 8000},
      {.name = "40 wpm, Farnsworth 10", .wpm = 40, .effectiveWpm = 10, .tone = 320, .rate = 8000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row must come back as the same text, and the tone found must lie within 3 Hz of the
    // tone keyed, at 8000 Hz and at 22050 Hz alike.
    const Decoding d =
        decodeSamples(keyed(text, row.wpm, row.effectiveWpm, row.tone, row.rate), row.rate, "t");
    EXPECT_EQ(d.text(), text);
    EXPECT_NEAR(d.toneHz, row.tone, 3);
  }
}

// The sender's own gaps and speed, not the standard's.
TEST(Decoder, FollowsTheSendersTiming) {
  using testing::Fist;
  struct Row {
    const char* name;
    Fist fist;
  };
  const std::string text = "PARIS QTH ANTENNA 599 TU <BT> WX SUNNY";
  // Each row moves one part of the rhythm away from the standard, as its name tells, and the
  // decoder must still give the text exactly: it has to measure dots, gaps and speed from the
  // sound itself.
  const Row rows[] = {
      {.name = "speed doubles mid-way", .fist = {.wpm = 14, .laterWpm = 28}},
      {.name = "speed falls mid-way", .fist = {.wpm = 30, .laterWpm = 18}},
      {.name = "long lead-in silence", .fist = {.wpm = 20, .leadSeconds = 7}},
      {.name = "short character gaps", .fist = {.wpm = 20, .characterUnits = 2.2, .wordUnits = 5}},
      {.name = "long dashes and wide words",
       .fist = {.wpm = 16, .dashDots = 4, .characterUnits = 4, .wordUnits = 12}},
      {.name = "heavy dots", .fist = {.wpm = 22, .dashDots = 2.4, .insideDots = 0.7}},
      {.name = "speed drifting up by a third", .fist = {.wpm = 15, .drift = -0.25}},
      {.name = "a low tone at 48 kHz", .fist = {.wpm = 25, .toneHz = 340, .sampleRate = 48000}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<float> samples = testing::keyFist(text, row.fist);
    EXPECT_EQ(decodeSamples(samples, row.fist.sampleRate, "t").text(), text);
  }
}

// The keying helper only keys text, and no text keys a pattern without a character. So the
// decoding of "AB <SOS> C" is taken and its second character is swapped for an unknown one, to
// test what text() and unknownListing make of it.
TEST(Decoder, ListsUnknownPatternsWithTheirCode) {
  // "..--.-." has no character: it reads as "*" and is listed.
  testing::Fist fist{.wpm = 20, .leadSeconds = 1};
  const std::vector<float> samples = testing::keyFist("AB <SOS> C", fist);
  Decoding d = decodeSamples(samples, fist.sampleRate, "t");
  ASSERT_EQ(d.text(), "AB <SOS> C");
  // Only the text and the code change; the marks stay, so the listed time is where the B was
  // keyed.
  d.characters[1].text = textOfCode("..--.-.");
  d.characters[1].code = "..--.-.";
  // Worked number: 1 s of lead-in, then 0.06 s per dot at 20 wpm (1.2 / 20). A takes 5 dots (dot,
  // gap, dash of 3), and a character gap takes 3, so B starts at 1 + 0.06 × 8 = 1.48 s.
  const double start = d.marks[d.characters[1].firstMark].start;
  // A (5 dots) and a character gap (3) come before it.
  EXPECT_NEAR(start, 1 + 0.06 * (5 + 3), 0.005);
  EXPECT_EQ(d.text(), "A* <SOS> C");
  // The listing gives the character, its start to one decimal (1.48 s shows as 1.5 s) and its
  // code, one line per unknown character.
  EXPECT_EQ(unknownListing(d), "* at 1.5 s: ..--.-.\n");
}

// A steady sine at the given frequency and level, with no keying and no soft edges: a carrier held
// for the whole length.
std::vector<float> tone(double seconds, double hz, int rate, double level) {
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (size_t n = 0; n < samples.size(); ++n) {
    samples[n] = static_cast<float>(
        level * std::sin(2 * std::numbers::pi * hz * static_cast<double>(n) / rate));
  }
  return samples;
}

// Uniform noise from a fixed seed, so every run refuses the same samples. mt19937 gives 32-bit
// values, and dividing by 2^32 puts them in [0, 1); taking away 0.5 and scaling gives [-level/2,
// level/2).
std::vector<float> noise(double seconds, int rate, double level) {
  std::mt19937 random(7);
  std::vector<float> samples(static_cast<size_t>(seconds * rate));
  for (float& x : samples) {
    x = static_cast<float>(level * (static_cast<double>(random()) / 4294967296.0 - 0.5));
  }
  return samples;
}

// Adds b into a copy of a. The result keeps a's length: samples of b past a's end are dropped, and
// a beyond b's end is left as it was.
std::vector<float> mixed(std::vector<float> a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
  return a;
}

// Each recording must be refused with kExitRecording and a message that names it by the label
// passed in, "rec". The rows run from no sound at all, through sound without a usable tone, to a
// tone that is never keyed and two tones at once.
TEST(Decoder, RefusesRecordingsWithoutMorse) {
  struct Row {
    const char* name;
    std::vector<float> samples;
    std::string message;
  };
  const int rate = 8000;
  const testing::Fist a{.wpm = 20, .toneHz = 600};
  const testing::Fist b{.wpm = 23, .toneHz = 900, .seed = 3};
  const Row rows[] = {
      {.name = "silence",
       .samples = std::vector<float>(rate * 3, 0.0f),
       .message = "\nError: rec is silent: there is nothing to decode.\n"},
      {.name = "nothing at all",
       .samples = {},
       .message = "\nError: rec is silent: there is nothing to decode.\n"},
      {.name = "noise only",
       .samples = noise(5, rate, 0.5),
       .message = "\nError: rec holds no steady tone between 300 Hz and 1200 Hz: record the "
                  "practice oscillator clearly above the noise.\n"},
      {.name = "a tone outside the band",
       .samples = tone(3, 2000, rate, 0.5),
       .message = "\nError: rec holds no steady tone between 300 Hz and 1200 Hz: record the "
                  "practice oscillator clearly above the noise.\n"},
      {.name = "a tone never keyed",
       .samples = tone(4, 700, rate, 0.5),
       .message = "\nError: rec holds a steady 700 Hz tone that is never keyed: there are no "
                  "dots or dashes to read.\n"},
      {.name = "a carrier in noise",
       .samples = mixed(tone(4, 500, rate, 0.3), noise(4, rate, 0.3)),
       .message = "\nError: rec holds a steady 500 Hz tone that is never keyed: there are no "
                  "dots or dashes to read.\n"},
      {.name = "two senders at once",
       .samples =
           mixed(testing::keyFist("CQ CQ DE K1ABC", a), testing::keyFist("TEST DE W9XYZ", b)),
       .message = "\nError: rec holds two tones at once (600 Hz and 900 Hz): record one signal "
                  "at a time.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Returning at all counts as a failure. A throw of any type other than Refusal is not caught
    // here and ends the test.
    try {
      decodeSamples(row.samples, rate, "rec");
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.exitCode, kExitRecording);
      EXPECT_EQ(refusal.message, row.message);
    }
  }
}

// Each file is written by the program's own writer at 24 wpm with Farnsworth 18 and must decode to
// the same text, whatever its ending.
TEST(Decoder, ReadsSoundFilesAndRefusesOthers) {
  testing::TempDir dir;
  const std::string text = "VVV DE DL1ABC <AR>";
  for (const std::string name : {"a.wav", "a.flac", "a.ogg", "a.mp3"}) {
    SCOPED_TRACE(name);
    AudioSettings settings;
    settings.wpm = 24;
    settings.effectiveWpm = 18;
    writeMorseAudio(dir.file(name), text, settings);
    EXPECT_EQ(decodeFile(dir.file(name)).text(), text);
  }
  // A text file named like a WAV file is refused with kExitRecording and the sound library's
  // reason in brackets. A file that is not there gets kExitFailure and the system's message
  // instead.
  dir.write("notes.wav", "CQ CQ DE W1AW\n");
  struct Row {
    const char* name;
    std::string file;
    int exitCode;
    std::string message;
  };
  const Row rows[] = {
      {.name = "text in a .wav",
       .file = dir.file("notes.wav"),
       .exitCode = kExitRecording,
       .message = "\nError: " + dir.file("notes.wav") +
                  " is not a sound file keyclacker can read (Format not recognised.).\n"},
      {.name = "missing file",
       .file = dir.file("none.wav"),
       .exitCode = kExitFailure,
       .message =
           "\nError: cannot open " + dir.file("none.wav") + ": No such file or directory.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      decodeFile(row.file);
      ADD_FAILURE() << "not refused";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal.exitCode, row.exitCode);
      EXPECT_EQ(refusal.message, row.message);
    }
  }
}

// A baseband keyed from stretches of values: on/off lengths in turn.
struct Keying {
  // One value per millisecond, true while the key is down.
  std::vector<bool> down;
  std::vector<KeyMark> marks;  // in seconds, at a thousand values a second
  // Lengths alternate starting with a gap: even places are off and odd places are on, and each on
  // stretch is recorded as a mark in seconds. For example, {100, 60, 60} gives a mark from 0.1 s
  // to 0.16 s. With repeats, the whole pattern is laid again straight after itself.
  explicit Keying(const std::vector<int>& lengths, int repeats = 1) {
    for (int r = 0; r < repeats; ++r) {
      for (size_t k = 0; k < lengths.size(); ++k) {
        const auto from = static_cast<double>(down.size()) / 1000;
        down.resize(down.size() + static_cast<size_t>(lengths[k]), k % 2 == 1);
        if (k % 2 == 1) marks.push_back({from, static_cast<double>(down.size()) / 1000});
      }
    }
  }
};

// The tone's share follows a tone off the frequency found, at any phase,
// and is refused for a tone that starts at a phase of its own each time.
TEST(KeyingDetector, TonesShareFollowsItsPhase) {
  struct Row {
    const char* name;
    double turnHz, phase;
    bool eachOwnPhase;
  };
  const Row rows[] = {
      {.name = "on the tone", .turnHz = 0, .phase = 0, .eachOwnPhase = false},
      {.name = "2.5 Hz above", .turnHz = 2.5, .phase = 1, .eachOwnPhase = false},
      {.name = "4 Hz below", .turnHz = -4, .phase = -2, .eachOwnPhase = false},
      {.name = "each mark at its own phase", .turnHz = 0, .phase = 0, .eachOwnPhase = true},
  };
  const double rate = 1000;
  // Each round is 100 + 60 + 60 + 180 + 60 + 60 + 180 = 700 values, a dot, dash, dot at a 60-value
  // unit. 25 rounds give 17500 values, 17.5 s at this rate.
  const Keying keying({100, 60, 60, 180, 60, 60, 180}, 25);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::mt19937 random(3);
    std::vector<std::complex<float>> baseband(keying.down.size());
    double phase = row.phase;
    // Keyed values are a phasor of size 0.3 turning at turnHz from the row's phase; unkeyed values
    // are zero. In the last row, every rise after the first value draws a fresh phase of up to
    // about 4.3 radians, so no single phase runs through all the marks.
    for (size_t i = 0; i < baseband.size(); ++i) {
      if (row.eachOwnPhase && i > 0 && keying.down[i] && !keying.down[i - 1]) {
        phase = static_cast<double>(random()) / 1e9;
      }
      const double turn = phase + 2 * std::numbers::pi * row.turnHz * static_cast<double>(i) / rate;
      baseband[i] = keying.down[i] ? std::polar(0.3f, static_cast<float>(turn)) : 0.0f;
    }
    // With one continuing phase, carrierComponent must give back the keying's shape, 0.3 when down
    // and 0 when up, even 4 Hz off the tone. With a phase of its own for each mark, it must give
    // nothing at all.
    const auto component = carrierComponent(baseband, rate, keying.marks);
    ASSERT_EQ(component.has_value(), !row.eachOwnPhase);
    if (!component) continue;
    for (size_t i = 0; i < baseband.size(); ++i) {
      ASSERT_NEAR((*component)[i], keying.down[i] ? 0.3 : 0.0, 0.01) << "at value " << i;
    }
  }
}

// Stretches shorter than the shortest a hand keys are neither marks nor
// gaps, however far the values stand from the middle; and through noise as
// strong as the tone each value, the edges land within a few values.
TEST(KeyingDetector, LikeliestMarksKeepOnlyWhatAHandKeys) {
  struct Row {
    const char* name;
    std::vector<int> lengths;    // gap, mark, gap, ... in values
    std::vector<KeyMark> marks;  // expected, in values
    double noise;                // standard deviation, the tone at 1
    double within;               // edges within this many values
  };
  // Worked example: "clean" lays a 50 gap, a 30 mark, a 30 gap and a 90 mark, so the marks are
  // [50, 80) and [110, 200). In the second row the 10-value dip is under the shortest stretch, so
  // the two 40-value marks join into [50, 140). In the third row the 10-value click is dropped.
  const Row rows[] = {
      {"clean", {50, 30, 30, 90, 50}, {{50, 80}, {110, 200}}, 0, 0},
      {"a dip shorter than a gap", {50, 40, 10, 40, 50}, {{50, 140}}, 0, 0},
      {"a click in a gap", {50, 10, 50, 30, 50}, {{110, 140}}, 0, 0},
      {"a gap just long enough", {50, 30, 20, 30, 50}, {{50, 80}, {100, 130}}, 0, 0},
      {"noise as loud as the tone",
       {60, 35, 35, 105, 35, 35, 105, 105, 60},
       {{60, 95}, {130, 235}, {270, 305}, {410, 515}},
       1,
       6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Keying keying(row.lengths);
    std::mt19937_64 random(11);
    // The noise is drawn from a fixed seed, so the loud row is the same on every run.
    std::normal_distribution<float> gaussian(0, static_cast<float>(row.noise));
    std::vector<float> component;
    for (const bool down : keying.down)
      component.push_back((down ? 1.0f : 0.0f) + gaussian(random));
    // Every value's shortest stretch is 20 values. The rows' 10-value stretches fall under it, and
    // the 20-value gap exactly meets it and is kept.
    const std::vector<int> shortest(component.size(), 20);
    const std::vector<KeyMark> marks = likeliestMarks(component, 0.5f, shortest, 2, 1);
    ASSERT_EQ(marks.size(), row.marks.size());
    for (size_t k = 0; k < marks.size(); ++k) {
      EXPECT_NEAR(marks[k].start, row.marks[k].start, row.within) << "mark " << k;
      EXPECT_NEAR(marks[k].end, row.marks[k].end, row.within) << "mark " << k;
    }
  }
}

// Edges found on whole values move to where the envelope crosses the
// middle between values; one with no crossing nearby stays.
TEST(KeyingDetector, EdgesFallBetweenValues) {
  // Worked example: the rise crosses 0.5 between 0.25 at value 10 and 1 at value 11, a third of
  // the way: (0.5 − 0.25) / 0.75. The fall crosses between 0.75 at value 31 and 0 at value 32,
  // also a third of the way: 0.25 / 0.75. The mark on [36, 39) sits on zeros, with no crossing to
  // move to.
  std::vector<float> envelope(40, 0.0f);
  std::fill(envelope.begin() + 11, envelope.begin() + 32, 1.0f);
  envelope[10] = 0.25f;
  envelope[31] = 0.75f;
  const std::vector<KeyMark> marks = finerEdges(envelope, 0.5f, {{11, 31}, {36, 39}}, 1);
  EXPECT_NEAR(marks[0].start, 10 + 1.0 / 3, 1e-6);
  EXPECT_NEAR(marks[0].end, 31 + 1.0 / 3, 1e-6);
  EXPECT_EQ(marks[1].start, 36);
}

// Where the tone leaves an edge in doubt, it goes where the mark and the
// gap come out nearest the sender's lengths; where the tone is clear, the
// tone decides.
TEST(KeyingRhythm, DoubtfulEdgesTakeTheSendersLengths) {
  // The timing is in values: a 30 dot, a 90 dash, and gaps of 30 and 90. Cut at 130, the first
  // mark is a 30 dot followed by a 30 inside gap, both matching the sender. Cut at 145, it is a 45
  // mark followed by a 15 gap, neither of which matches. So a half share moves the edge to 130,
  // while a full share keeps the tone's 145.
  LocalTiming t{.dot = 30, .dash = 90, .insideGap = 30, .characterGap = 90};
  struct Row {
    const char* name;
    float doubtful;  // the tone's share over values [130, 145)
    double end;      // where the first mark ends
  };
  const Row rows[] = {
      {.name = "in doubt", .doubtful = 0.5f, .end = 130},
      {.name = "clearly keyed", .doubtful = 1, .end = 145},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<float> component(300, 0.0f);
    for (const auto& [from, to] : {std::pair{100, 130}, {160, 190}, {220, 250}}) {
      std::fill(component.begin() + from, component.begin() + to, 1.0f);
    }
    std::fill(component.begin() + 130, component.begin() + 145, row.doubtful);
    const std::vector<KeyMark> given = {{100, 145}, {160, 190}, {220, 250}};
    const std::vector<KeyMark> marks =
        rhythmicMarks(component, {.up = 0, .down = 1}, given, {t, t, t}, 1);
    ASSERT_EQ(marks.size(), given.size());
    EXPECT_NEAR(marks[0].end, row.end, 1);
    EXPECT_NEAR(marks[0].start, 100, 1);
    EXPECT_NEAR(marks[1].start, 160, 1);
  }
}

// A window of a dozen characters may hold a single word gap, among
// character gaps spread by an uneven hand: it still sets the split between
// the two.
TEST(KeyingTiming, OneWordGapAmongManyCharacterGaps) {
  // Gaps between characters, in dots. All but one are character gaps spread from 2.25 to 3.82
  // around 3; the single 6.7 is the word gap.
  const double gaps[] = {2.25, 3.82, 2.6,  3.27, 2.8,  3.68, 2.93,
                         6.7,  2.57, 3.09, 2.65, 3.41, 2.84, 3.26};
  std::vector<KeyMark> marks;
  double t = 0;
  for (const double gap : gaps) {
    marks.push_back({t, t + 1});  // a character of two dots
    marks.push_back({t + 2, t + 3});
    t += 3 + gap;
  }
  // Every character is two dots one dot apart, so the dot must come out at 1 and the character gap
  // near 3. The split must fall between the widest character gap, 3.82, and the word gap, 6.7, for
  // every mark, including those whose window holds the word gap.
  const std::vector<LocalTiming> timings = localTimings(marks);
  for (size_t i = 0; i < timings.size(); ++i) {
    SCOPED_TRACE("mark " + std::to_string(i));
    EXPECT_NEAR(timings[i].dot, 1, 0.01);
    EXPECT_GT(timings[i].wordSplit, 3.82);
    EXPECT_LT(timings[i].wordSplit, 6.7);
    EXPECT_NEAR(timings[i].characterGap, 3, 0.3);
  }
}

}  // namespace
}  // namespace kc
