#include "app/decodeCommand.h"

#include <cerrno>
#include <ostream>

#include "audio/decoder.h"

namespace kc {

int runDecode(Run& run) {
  const Decoding decoding = decodeFile(run.settings.decode);
  run.console.out.clear();
  errno = 0;
  run.console.out << decoding.text() << "\n";
  const std::string unknown = unknownListing(decoding);
  if (!unknown.empty()) {
    run.console.msg() << "Patterns with no character:\n" << unknown;
    run.console.msg().flush();
  }
  return flushStandardOutput(run.console);
}

}  // namespace kc
