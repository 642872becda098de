// Micro benchmarks of the hot text paths.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/run.h"
#include "modes/codeGroups.h"
#include "output/output.h"
#include "util/utf8.h"

namespace {

// Builds a Run on the given streams with the same constructor arguments on every call, set to ask
// for 5,000 groups of exactly five characters drawn from this character list, with repeatCount 1.
kc::Run makeRun(std::ostringstream& out, std::istringstream& in) {
  kc::Run run({out, out, in}, 1, 2, 3);
  run.settings.num = 5000;
  run.settings.cgLenMin = run.settings.cgLenMax = 5;
  run.lists.repeatCount = 1;
  run.lists.cgChars = kc::decodeUtf8("KMURESNAPTLWI.JZ{FOY,VG5/Q92H38B?47C1D60X");
  return run;
}

void BM_makeGroups5000(benchmark::State& state) {
  std::ostringstream out;
  std::istringstream in;
  for (auto _ : state) {
    // The Run is rebuilt inside the loop, so every iteration generates from the same starting
    // state, and the build's cost is part of the time measured.
    kc::Run run = makeRun(out, in);
    benchmark::DoNotOptimize(kc::makeGroups(run.settings, run.lists, run.random, run.console));
  }
}
BENCHMARK(BM_makeGroups5000);

void BM_layoutAndRender(benchmark::State& state) {
  std::ostringstream out;
  std::istringstream in;
  kc::Run run = makeRun(out, in);
  // The text is generated once, outside the loop, so only layout and rendering are timed.
  const std::string text = kc::makeGroups(run.settings, run.lists, run.random, run.console);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kc::renderText(kc::layoutText(run.settings, text), false));
  }
}
BENCHMARK(BM_layoutAndRender);

}  // namespace

BENCHMARK_MAIN();
