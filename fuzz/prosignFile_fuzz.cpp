// The prosign file, read in the code branch and in the word branch.
#include <sstream>

#include "fuzzRun.h"
#include "prosigns/prosign.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool codes : {false, true}) {
    kc::fuzz::FuzzRun f;
    f.run.settings.codeGroups = codes;
    std::istringstream file(text);
    kc::doProSigns(f.run, file);
    for (const auto& [code, prosign] : f.run.prosignOfCode)
      if (!kc::ckProsign(prosign)) __builtin_trap();
    for (const auto& prosign : f.run.prosignWords)
      if (!kc::ckProsign(prosign)) __builtin_trap();
  }
  return 0;
}
