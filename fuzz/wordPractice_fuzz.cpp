// Word practice end to end on a fuzzed word file; the first byte chooses
// among the options that change how the file is read and shaped.
#include "fuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  std::vector<std::string> args = {"-inFile=words.txt", "-lesson=0:0"};
  args.push_back((pick & 1) ? "-ordered" : "-unique");
  args.push_back("-num=" + std::to_string((pick & 1) ? (pick >> 5) : 1 + (pick >> 5) * 10));
  if (pick & 2) args.push_back("-inLen=1:60");
  if (pick & 4) args.push_back("-headCopy=" + std::to_string(1 + ((pick >> 3) & 1)));
  if (pick & 8) args.insert(args.end(), {"-mixedMode=2", "-cgList=ABC"});
  if (pick & 16) args.insert(args.end(), {"-must=E", "-repeat=2", "-sufLen=1:2"});
  kc::fuzz::runOnFile("words.txt", std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                      args);
  return 0;
}
