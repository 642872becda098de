// Scoring a 5,000-group copy against its key, and the progress view over
// 10,000 stored sessions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "score/progressStore.h"
#include "score/progressView.h"
#include "score/scoreReport.h"
#include "score/symbols.h"
#include "score/weighting.h"
#include "util/utf8.h"

namespace {

// Decoded to code points so that indexing picks whole characters; the progress benchmark draws
// only from the first 12.
const std::u32string kChars = kc::decodeUtf8("KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X");

// A key of 5,000 groups of five and a copy with about one slip in twenty
// characters, of every kind: taken for another, dropped, added, swapped, a
// group skipped, a group added.
struct Texts {
  std::string key, copy;
};

// Seeded with 7, so the key and copy are the same on every run; the key ends every twelfth group
// (g % 12 == 11) with a line feed.
Texts makeTexts() {
  std::mt19937 gen(7);
  auto pick = [&] { return kChars[gen() % kChars.size()]; };
  Texts t;
  for (int g = 0; g < 5000; ++g) {
    std::u32string group;
    for (int k = 0; k < 5; ++k) group.push_back(pick());
    t.key += kc::encodeUtf8(group) + (g % 12 == 11 ? "\n" : " ");
    // Draws 0 to 5 alter the copy's group, so about 6 groups in 24 differ; a case 0 draw can pick
    // the same character and change nothing.
    switch (gen() % 24) {
      case 0:
        group[gen() % 5] = pick();
        break;
      case 1:
        group.erase(gen() % 5, 1);
        break;
      case 2:
        group.insert(gen() % 5, 1, pick());
        break;
      case 3:
        std::swap(group[1], group[2]);
        break;
      case 4:
        // Skips the append below, so this group is missing from the copy altogether.
        continue;  // skipped
      case 5:
        // An extra group written before this one, which still follows.
        t.copy += "XYZ ";
        break;
      default:
        break;
    }
    t.copy += kc::encodeUtf8(group) + " ";
  }
  return t;
}

void BM_scoreCopy5000Groups(benchmark::State& state) {
  const Texts t = makeTexts();
  for (auto _ : state) {
    // Both conversions and the report are inside the loop, so the time covers turning text into
    // symbols, scoring and formatting.
    const kc::Score score =
        kc::scoreCopy(kc::toSymbols(t.key, "key"), kc::toSymbols(t.copy, "copy"));
    benchmark::DoNotOptimize(kc::formatReport(score, {}, {}));
  }
}
BENCHMARK(BM_scoreCopy5000Groups)->Unit(benchmark::kMillisecond);

// Prefers /dev/shm when it is a writable directory, keeping the database in memory so disk speed
// does not weigh on the timing; the error_code overload keeps is_directory from throwing.
std::string benchFolder() {
  const char* shm = "/dev/shm";
  std::error_code ec;
  return std::filesystem::is_directory(shm, ec) && ::access(shm, W_OK) == 0
             ? shm
             : std::filesystem::temp_directory_path().string();
}

void BM_progressView10000Sessions(benchmark::State& state) {
  const std::string path =
      benchFolder() + "/keyclacker_bench_" + std::to_string(::getpid()) + ".db";
  std::filesystem::remove(path);
  {
    // The scope ends the writing store's lifetime before the loop opens the file for reading.
    kc::ProgressStore store = kc::ProgressStore::openForWriting(path, false);
    std::mt19937 gen(3);
    for (int i = 0; i < 10000; ++i) {
      std::string key, copy;
      for (int k = 0; k < 100; ++k) {
        const char32_t c = kChars[gen() % 12];
        key += kc::symbolText(c);
        // About one character in ten is copied as E, so most sessions record confusions.
        copy += gen() % 10 == 0 ? "E" : kc::symbolText(c);
        if (k % 5 == 4) key += " ", copy += " ";
      }
      const kc::Score s = kc::scoreCopy(kc::toSymbols(key, "key"), kc::toSymbols(copy, "copy"));
      kc::SessionRecord r;
      r.at = "2026-12-01 10:00:00";
      // Lessons cycle 10, 11, 12, so lesson 11 (i % 3 == 1) holds 3,333 of the 10,000 sessions.
      r.lesson = std::to_string(10 + i % 3);
      r.wpm = 20;
      r.sent = s.sent, r.right = s.right, r.extra = s.extra;
      r.chars = s.chars;
      r.confusions = s.confusions;
      store.recordSession(r);
    }
  }
  for (auto _ : state) {
    auto store = kc::ProgressStore::openForReading(path);
    // Arg 0 reads every session with no lesson filter; Arg 1 reads only lesson 11.
    const std::string lesson = state.range(0) == 0 ? "" : "11";
    const kc::LessonFilter filter =
        state.range(0) == 0 ? kc::LessonFilter{} : kc::LessonFilter{11, 11};
    benchmark::DoNotOptimize(kc::formatProgress(
        store->sessions(filter), store->charHistory(filter, kc::kWeakWindow), lesson));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_progressView10000Sessions)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
