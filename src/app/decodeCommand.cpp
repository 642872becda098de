#include "app/decodeCommand.h"

#include <cerrno>
#include <ostream>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/decoder.h"
#include "audio/fistReport.h"
#include "audio/soundFile.h"
#include "core/exitCodes.h"
#include "core/refusal.h"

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

SentCopy::SentCopy(const std::string& recording, const std::string& keyPath) {
  const Decoding decoding = decodeFile(recording);
  std::ifstream keyFile(keyPath, std::ios::binary);
  const std::string key((std::istreambuf_iterator<char>(keyFile)),
                        std::istreambuf_iterator<char>());
  const FistReport report = fistReport(decoding, key);
  fistText_ = fistReportText(report);
  wpm_ = report.wpm;
  std::string name = "/tmp/keyclacker-sent-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    throw Refusal{kExitWrite, "\nError: cannot make a temporary file for the decoded sending: " +
                                  std::string(std::strerror(errno)) + ".\n"};
  }
  path_ = name;
  const std::string text = decoding.text() + "\n";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written) {
    unlink(path_.c_str());
    throw Refusal{kExitWrite, "\nError: cannot write the decoded sending to " + path_ + ".\n"};
  }
}

SentCopy::~SentCopy() {
  if (!path_.empty()) unlink(path_.c_str());
}

std::unique_ptr<SentCopy> sentCopy(const std::string& scored, const std::string& keyPath) {
  if (soundFormatFor(scored) == nullptr) return nullptr;
  return std::make_unique<SentCopy>(scored, keyPath);
}

}  // namespace kc
