// The command line: option parser and the whole set-up up to the choice of
// the generator. Arguments are separated by NUL or line feed.
#include <string>

#include "app/setUp.h"
#include "fuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kc::fuzz::enterScratchFolder();
  std::vector<std::string> args = kc::fuzz::splitInput(data, size);
  // Paths could reach files outside the scratch folder or endless devices.
  for (const std::string& a : args)
    if (a.find('/') != std::string::npos) return -1;
  args.insert(args.begin(), "keyclacker");
  kc::fuzz::FuzzRun f;
  kc::fuzz::tolerateExit([&] { kc::setUp(f.run, args); });
  return 0;
}
