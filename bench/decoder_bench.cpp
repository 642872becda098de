// The decoder's speed as a multiple of real time: "realTime" is seconds of
// recording decoded per second, for samples in memory and for a WAV file
// read from disk (the work of `-decode`), and for sound fed in blocks of
// 10 ms as a microphone hands it over (the work of `-decode=mic`: its
// share of one core is 1 / realTime).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "audio/decoderLive.h"
#include "audio/keyer.h"

namespace {

constexpr int kRate = 22050;

// Five minutes of code groups at 20 wpm, as the keyer writes them.
const std::vector<float>& recording() {
  static const std::vector<float> samples = [] {
    std::string text;
    const std::string groups = "KMURE SNAPT LWI.J Z=FOY ,VG5/ Q92H3 8B?47 C1D60 X ";
    while (kc::keyedSeconds(text, kc::morseTiming(20, 20)) < 300) text += groups;
    kc::Keyer keyer(text, kc::morseTiming(20, 20), 600, kRate);
    std::vector<float> out(static_cast<size_t>(keyer.totalSamples()));
    keyer.render(out);
    return out;
  }();
  return samples;
}

double seconds() { return static_cast<double>(recording().size()) / kRate; }

void BM_decodeSamples(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(kc::decodeSamples(recording(), kRate, "bench"));
  }
  state.counters["realTime"] = benchmark::Counter(
      seconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decodeSamples)->Unit(benchmark::kMillisecond);

void BM_decodeWavFile(benchmark::State& state) {
  const std::string name = "/tmp/keyclacker-decoder-bench-" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(name.c_str(), SFM_WRITE, &info);
  sf_write_float(file, recording().data(), static_cast<sf_count_t>(recording().size()));
  sf_close(file);
  for (auto _ : state) benchmark::DoNotOptimize(kc::decodeFile(name));
  unlink(name.c_str());
  state.counters["realTime"] = benchmark::Counter(
      seconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decodeWavFile)->Unit(benchmark::kMillisecond);

void BM_decodeLive(benchmark::State& state) {
  constexpr size_t kBlock = kRate / 100;
  size_t characters = 0;
  for (auto _ : state) {
    kc::LiveDecoder decoder(kRate);
    const std::vector<float>& samples = recording();
    for (size_t at = 0; at < samples.size(); at += kBlock) {
      const size_t n = std::min(kBlock, samples.size() - at);
      characters += decoder.add(std::span<const float>(samples.data() + at, n)).size();
    }
    characters += decoder.finish().size();
  }
  benchmark::DoNotOptimize(characters);
  state.counters["realTime"] = benchmark::Counter(
      seconds() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_decodeLive)->Unit(benchmark::kMillisecond);

}  // namespace
