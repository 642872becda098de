// Text practice end to end on a fuzzed text file; the first byte chooses
// among the options that change how the file is read and shaped.
#include "fuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  std::vector<std::string> args = {"-textFile=text.txt"};
  if (pick & 1) args.push_back("-ordered");
  args.push_back("-num=" + std::to_string(1 + (pick >> 5) * 7));
  if (pick & 2) args.insert(args.end(), {"-inList=A-Z0-9.,?<>^", "-inLen=1:60"});
  if (pick & 4) args.push_back("-headCopy=2");
  if (pick & 8) args.push_back("-repeat=R3");
  if (pick & 16) args.insert(args.end(), {"-mixedMode=3", "-MMR", "-cgList=KM"});
  kc::fuzz::runOnFile("text.txt", std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                      args);
  return 0;
}
