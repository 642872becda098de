// min:max values.
#include "fuzzRun.h"
#include "options/optionValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kc::fuzz::tolerateExit([&] {
    // The text is split as the cgLen option's value; a pair whose max is below its min traps.
    const auto [min, max] = kc::minmaxSplit("cgLen", text);
    if (max < min) __builtin_trap();
  });
  return 0;
}
