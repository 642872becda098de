// The decoder: arbitrary sound at several sample rates, which the first
// byte chooses. The second byte says what the rest is: raw 16-bit samples,
// or keying made from it (each byte a stretch of tone or silence of its
// own length, at a tone and level of the input's choosing, over noise made
// of the same bytes), so that the fuzzer reaches the tone finder, the
// element filter and the timing learnt from the sender as well as the
// refusals. It traps when the decoder throws anything but a refusal with
// the recording's exit code, or when what it reads does not hold together:
// marks in order within the recording, every character made of its own
// marks, one dot or dash each, and read as the text of that code. Time
// beyond linear in the length shows as libFuzzer's slow units and timeouts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "fuzzChecks.h"

namespace {

// At most this many seconds of sound: longer tells nothing new, slowly.
constexpr double kMaxSeconds = 20;

std::vector<float> rawSamples(const uint8_t* data, size_t size) {
  std::vector<float> out(size / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto v = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    out[i] = static_cast<float>(v) / 32768.0f;
  }
  return out;
}

// Keying: bytes 0 and 1 the tone (200 to 1400 Hz), byte 2 its level and
// byte 3 the noise's; then one byte a stretch, the high bit for tone, the
// rest its length in units of 4 ms.
std::vector<float> keyedSamples(const uint8_t* data, size_t size, int rate) {
  if (size < 4) return {};
  const double tone = 200 + (data[0] | data[1] << 8) % 1201;
  const double level = data[2] / 255.0;
  const double noise = data[3] / 1024.0;
  std::vector<float> out;
  const auto limit = static_cast<size_t>(kMaxSeconds * rate);
  for (size_t i = 4; i < size && out.size() < limit; ++i) {
    const bool on = (data[i] & 0x80) != 0;
    const auto length = static_cast<size_t>((data[i] & 0x7F) * 0.004 * rate);
    for (size_t n = 0; n < length && out.size() < limit; ++n) {
      const double t = static_cast<double>(out.size()) / rate;
      const double hiss = noise * (static_cast<double>(data[(out.size() * 7) % size]) / 128 - 1);
      out.push_back(
          static_cast<float>((on ? level * std::sin(2 * std::numbers::pi * tone * t) : 0) + hiss));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  constexpr int kRates[] = {8000, 11025, 16000, 22050, 44100, 48000};
  const int rate = kRates[data[0] % std::size(kRates)];
  const std::vector<float> samples =
      (data[1] & 1) == 0 ? rawSamples(data + 2, size - 2) : keyedSamples(data + 2, size - 2, rate);
  kc::Decoding decoding;
  try {
    decoding = kc::decodeSamples(samples, rate, "fuzz.wav");
  } catch (const kc::Refusal& r) {
    KC_CHECK(r.exitCode == kc::kExitRecording);
    KC_CHECK(r.message.size() > 1 && r.message.back() == '\n');
    return 0;
  }
  // Each character is its marks, in order, one dot or dash a mark, and
  // reads as the text of its code.
  size_t nextMark = 0;
  for (const kc::DecodedCharacter& c : decoding.characters) {
    KC_CHECK(c.firstMark >= nextMark && c.firstMark <= c.lastMark);
    KC_CHECK(c.lastMark < decoding.marks.size());
    KC_CHECK(c.code.size() == c.lastMark - c.firstMark + 1);
    KC_CHECK(c.code.find_first_not_of(".-") == std::string::npos);
    KC_CHECK(c.text == kc::textOfCode(c.code));
    nextMark = c.lastMark + 1;
  }
  const double seconds = static_cast<double>(samples.size()) / rate;
  for (size_t i = 0; i < decoding.marks.size(); ++i) {
    const kc::KeyMark& m = decoding.marks[i];
    KC_CHECK(m.start >= 0 && m.start < m.end && m.end <= seconds + 0.1);
    KC_CHECK(i == 0 || decoding.marks[i - 1].end <= m.start);
  }
  return 0;
}
