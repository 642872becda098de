// The keyer: arbitrary text (its unkeyable characters left out, as the
// program refuses them before keying) at a speed, Farnsworth speed, tone
// and sample rate in range, which the first five bytes choose, keyed into
// the sample collector as into any sink. Read back from the samples, it
// traps unless there are exactly as many as the keyed duration gives (with
// the lead-in and the tail), none beyond full scale, and the tones are the
// dots and dashes of every keyable character in order, each of its length,
// with the silence of the gap, word gap or pause the text has before each.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/keyer.h"
#include "audio/morseCode.h"
#include "audio/sink.h"
#include "audio/timing.h"
#include "fuzzChecks.h"
#include "options/optionTable.h"

namespace {

// Longer renderings are skipped: they would test nothing new, slowly.
constexpr int64_t kMaxSamples = int64_t{1} << 19;

// The text without the items the program cannot key; leaving one out can
// join its neighbours into a new item, so it is done until none is left.
std::string keyablePart(std::string text) {
  for (int round = 0; round < 4 && !kc::unkeyableChars(text).empty(); ++round) {
    std::string kept;
    kc::KeyReader reader(text);
    kc::KeyItem item;
    while (reader.next(item))
      if (item.kind != kc::KeyItem::Kind::kUnkeyable)
        kept.append(text, item.begin, item.end - item.begin);
    text = std::move(kept);
  }
  return text;
}

// One tone as the text asks for it: its length and the silence before it,
// in seconds.
struct Tone {
  double length;
  double silenceBefore;
};

// The tones of the text by the rules of Morse timing: a dash is three
// dots, one dot parts the elements of a character, three spacing units the
// characters, seven a word; a pause adds its time. Also the silence after
// the last tone (the closing word gap and any pause after it).
std::vector<Tone> expectedTones(std::string_view text, const kc::Timing& t, double& after) {
  std::vector<Tone> tones;
  double silence = 0;
  bool wordGap = false;
  kc::KeyReader reader(text);
  kc::KeyItem item;
  while (reader.next(item)) {
    if (item.kind == kc::KeyItem::Kind::kWordGap) wordGap = true;
    if (item.kind == kc::KeyItem::Kind::kPause) silence += static_cast<double>(item.pauseMs) / 1000;
    if (item.kind != kc::KeyItem::Kind::kSymbol) continue;
    if (!tones.empty()) silence += (wordGap ? 7 : 3) * t.spacing;
    for (size_t i = 0; i < item.code.size(); ++i) {
      tones.push_back(Tone{(item.code[i] == '-' ? 3 : 1) * t.dot, i == 0 ? silence : t.dot});
    }
    silence = 0;
    wordGap = false;
  }
  after = silence + (tones.empty() ? 0 : 7 * t.spacing);
  return tones;
}

// The stretches of sound, [first, last), parted by at least three silent
// samples (a tone below half the rate never has two zeros in a row).
std::vector<std::pair<int64_t, int64_t>> soundStretches(const std::vector<float>& samples) {
  std::vector<std::pair<int64_t, int64_t>> out;
  int64_t zeros = 3;
  for (size_t i = 0; i < samples.size(); ++i) {
    const auto n = static_cast<int64_t>(i);
    if (samples[i] == 0.0f) {
      ++zeros;
      continue;
    }
    if (zeros >= 3) out.emplace_back(n, n + 1);
    out.back().second = n + 1;
    zeros = 0;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  constexpr int kRates[] = {8000, 16000, 22050, 44100, 48000};
  const int64_t wpm = kc::kMinWpm + data[0] % (kc::kMaxWpm - kc::kMinWpm + 1);
  const int64_t farnsworth = data[1] % (wpm + 1);  // 0 keys at wpm
  const int64_t tone = kc::kMinTone + (data[2] | data[3] << 8) % (kc::kMaxTone - kc::kMinTone + 1);
  const int rate = kRates[data[4] % 5];
  const std::string text =
      keyablePart(std::string(reinterpret_cast<const char*>(data + 5), size - 5));
  KC_CHECK(kc::unkeyableChars(text).empty());
  const kc::Timing timing = kc::morseTiming(static_cast<double>(wpm),
                                            static_cast<double>(farnsworth > 0 ? farnsworth : wpm));
  // This keyer only tells the lengths; keyInto renders with one of its own.
  const kc::Keyer keyer(text, timing, static_cast<double>(tone), rate);
  if (keyer.totalSamples() > kMaxSamples) return 0;
  kc::SampleCollector sink(rate);
  const kc::AudioSettings settings{
      .wpm = static_cast<double>(wpm),
      .effectiveWpm = static_cast<double>(farnsworth > 0 ? farnsworth : wpm),
      .frequency = static_cast<double>(tone)};
  kc::keyInto(text, settings, sink);
  const std::vector<float>& samples = sink.samples;
  KC_CHECK(sink.finished);

  // The count: the keyed duration between the lead-in and the tail.
  const double seconds = kc::keyedSeconds(text, timing);
  KC_CHECK(static_cast<int64_t>(samples.size()) == keyer.totalSamples());
  KC_CHECK(keyer.totalSamples() ==
           keyer.leadSamples() + std::llround(seconds * rate) + keyer.tailSamples());
  KC_CHECK(std::all_of(samples.begin(), samples.end(),
                       [](float s) { return std::isfinite(s) && std::fabs(s) <= 1.0f; }));

  // The tones and silences, each within the rounding of its two edges.
  double after = 0;
  const std::vector<Tone> tones = expectedTones(text, timing, after);
  const auto stretches = soundStretches(samples);
  KC_CHECK(stretches.size() == tones.size());
  const double slack = 2 * std::ceil(keyer.edgeSamples() / 2) + 4;
  auto near = [slack, rate](int64_t measured, double seconds) {
    return std::fabs(static_cast<double>(measured) - seconds * rate) <= slack;
  };
  double total = 0;
  int64_t quietFrom = keyer.leadSamples();
  for (size_t i = 0; i < tones.size(); ++i) {
    const auto [first, last] = stretches[i];
    KC_CHECK(near(last - first, tones[i].length));
    KC_CHECK(near(first - quietFrom, tones[i].silenceBefore));
    quietFrom = last;
    total += tones[i].silenceBefore + tones[i].length;
  }
  KC_CHECK(near(static_cast<int64_t>(samples.size()) - quietFrom,
                after + static_cast<double>(keyer.tailSamples()) / rate));
  KC_CHECK(std::fabs(total + after - seconds) < 1e-6);
  return 0;
}
