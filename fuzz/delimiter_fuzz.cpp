// The delimiter option: two bytes choose delimiterNum, the rest is the text.
#include "fuzzRun.h"
#include "options/optionValues.h"
#include "shaping/delimiters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  kc::fuzz::FuzzRun f;
  kc::Settings& s = f.run.settings;
  // delimMin is 0 to 3 and delimMax adds 0 to 3 more, so max is never below min and reaches at
  // most 6; the high bit, unused by % 4, picks review.
  s.delimMin = data[0] % 4;
  s.delimMax = s.delimMin + data[1] % 4;
  s.review = (data[0] & 0x80) != 0;
  s.delimiter.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  kc::fuzz::tolerateExit([&] {
    const std::vector<std::string> list = kc::delimiterListOf(s);
    std::string out;
    // Both calls append to the same out with the same generator, so the counted variant runs on
    // the fresh variant's output and generator state.
    kc::appendDelimitersFresh(s, f.run.random.rng, list, out);
    kc::appendDelimitersCounted(s, f.run.random.rng, list, out);
  });
  return 0;
}
