// List values and ranges: the first byte picks the option name.
#include "fuzzRun.h"
#include "options/optionValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* kNames[] = {"cgList", "must", "suflist", "prelist", "delimiter", "inList"};
  // The first byte modulo six picks the option name, so a byte of 10 gives 4, "delimiter"; the
  // rest of the input is the value.
  const char* name = kNames[data[0] % 6];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (std::string_view(name) == "delimiter") {
    kc::fuzz::tolerateExit([&] { kc::checkedDelimiterField(text); });
  } else {
    kc::fuzz::tolerateExit([&] { kc::checkedListChars(text, name); });
  }
  // Range expansion runs for every name, the delimiter included, after the check above.
  kc::fuzz::tolerateExit([&] { kc::expandListRanges(text, name); });
  return 0;
}
