// The output formatter: the first byte picks the display format and send.
#include "fuzzRun.h"
#include "output/output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kc::fuzz::FuzzRun f;
  kc::Settings& s = f.run.settings;
  static const char* const kFormats[] = {"", "LF", "TAB", "LF_TAB"};
  s.displayFormat = kFormats[data[0] & 3];
  if ((data[0] & 4) != 0) s.send = "1";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  kc::printStrBuf(s, f.run.console, nullptr, text);
  return 0;
}
