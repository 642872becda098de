// The option file reader.
#include <sstream>

#include "fuzzRun.h"
#include "options/optfile.h"
#include "options/optionTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kc::fuzz::FuzzRun f;
  // Defaults are set and the option file is named options.txt before reading, so the reader meets
  // settings in the state a run gives them.
  kc::setDefaults(f.run.settings);
  f.run.settings.optFile = "options.txt";
  std::istringstream file(text);
  kc::fuzz::tolerateExit(
      [&] { kc::readOptionFile(f.run.settings, f.run.console, file, "options.txt"); });
  return 0;
}
