// The decoder on sound fed block by block, as from a microphone: the same
// text as the whole recording gives, each character given out within
// about a character gap of its end, and nothing from the noise before the
// keying or after it.
#include "audio/decoderLive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "support/fistSignal.h"

namespace kc {
namespace {

using testing::Fist;

struct Heard {
  std::string text;
  std::vector<double> at;  // seconds of sound fed when each character came out
};

// Feeds the samples in blocks of `block` samples, as a sound card hands
// them over, then ends the sound.
Heard listen(const std::vector<float>& samples, int rate, size_t block) {
  LiveDecoder decoder(rate);
  Heard heard;
  auto take = [&](const std::string& text, size_t fed) {
    heard.text += text;
    for (const std::string& symbol : testing::symbolsOf(text)) {
      if (symbol != " ") heard.at.push_back(static_cast<double>(fed) / rate);
    }
  };
  for (size_t at = 0; at < samples.size(); at += block) {
    const size_t n = std::min(block, samples.size() - at);
    take(decoder.add(std::span<const float>(samples.data() + at, n)), at + n);
  }
  take(decoder.finish(), samples.size());
  return heard;
}

TEST(LiveDecoder, ReadsAsTheSoundComesInSoonAfterEachCharacter) {
  struct Row {
    const char* name;
    Fist fist;
    size_t block;
  };
  const std::string key = "CQ CQ DE W1AW <BT> KMURE SNAPT LWI.J Z<BT>FOY ,VG5/ Q92H3 TU <SK>";
  const Row rows[] = {
      {.name = "clean 20 wpm, blocks of 10 ms",
       .fist = {.wpm = 20, .toneHz = 700, .leadSeconds = 1.5},
       .block = 80},
      {.name = "hand at 30 wpm, +10 dB, blocks of 23 ms",
       .fist = {.wpm = 30, .drift = 0.1, .jitter = 0.1, .snrDb = 10, .seed = 3},
       .block = 184},
      {.name = "12 wpm at Farnsworth 6, 48 kHz in blocks of 5 ms",
       .fist = {.wpm = 12, .effectiveWpm = 6, .toneHz = 550, .sampleRate = 48000},
       .block = 240},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<float> samples = testing::keyFist(key, row.fist);
    const Heard heard = listen(samples, row.fist.sampleRate, row.block);
    EXPECT_EQ(heard.text, key);
    // Each character against where the whole recording says it ended: out
    // within one of the sender's gaps between characters and one block,
    // once the first second has found the tone and the first few marks
    // have shown the keying.
    const Decoding whole = decodeSamples(samples, row.fist.sampleRate, "t");
    ASSERT_EQ(heard.at.size(), whole.characters.size());
    std::vector<double> gaps;
    for (size_t i = 1; i < whole.characters.size(); ++i) {
      const DecodedCharacter& c = whole.characters[i];
      if (!c.wordBefore) {
        gaps.push_back(whole.marks[c.firstMark].start -
                       whole.marks[whole.characters[i - 1].lastMark].end);
      }
    }
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                     gaps.end());
    const double characterGap = gaps[gaps.size() / 2];
    const double blockSeconds = static_cast<double>(row.block) / row.fist.sampleRate;
    for (size_t i = 0; i < heard.at.size(); ++i) {
      const DecodedCharacter& c = whole.characters[i];
      const double end = whole.marks[c.lastMark].end;
      if (end < 1.5 || i < 3) continue;
      const double late = heard.at[i] - end;
      SCOPED_TRACE(c.text + " ending at " + std::to_string(end) + " s");
      EXPECT_GE(late, 0);
      EXPECT_LE(late, characterGap + blockSeconds);
    }
  }
}

// A microphone hears the room before the learner starts and after the
// learner stops: neither gives out characters, and keying after a long
// pause starts a new word.
TEST(LiveDecoder, NoiseBeforeAndAfterTheKeyingGivesNothing) {
  const Fist fist{.wpm = 22, .leadSeconds = 4, .snrDb = 12, .seed = 5};
  std::vector<float> samples = testing::keyFist("PARIS 73", fist);
  const std::vector<float> later =
      testing::keyFist("TU", {.wpm = 22, .leadSeconds = 12, .snrDb = 12, .seed = 6});
  samples.insert(samples.end(), later.begin(), later.end());
  EXPECT_EQ(listen(samples, fist.sampleRate, 160).text, "PARIS 73 TU");

  const std::vector<float> noise = testing::keyFist("E", {.leadSeconds = 8, .snrDb = 0, .seed = 7});
  EXPECT_EQ(
      listen(std::vector<float>(noise.begin(), noise.begin() + 8 * 8000 - 800), 8000, 80).text, "");
  EXPECT_EQ(listen(std::vector<float>(8 * 8000, 0.0f), 8000, 80).text, "");
}

}  // namespace
}  // namespace kc
