#include "app/decodeCommand.h"

#include <cerrno>
#include <ostream>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/decoder.h"
#include "audio/decoderLive.h"
#include "audio/deviceInput.h"
#include "audio/fistReport.h"
#include "audio/soundFile.h"
#include "core/exitCodes.h"
#include "core/refusal.h"
#include "term/terminal.h"

namespace kc {

namespace {

// How long the loop waits for a key or a signal before it takes what the
// input heard meanwhile: short against a character gap at any speed.
constexpr std::chrono::milliseconds kPoll{20};

// True when the learner asked to end: Esc, Ctrl-C, or the terminal gone.
bool endKey(const std::optional<Key>& key) {
  return key && (key->kind == KeyKind::kEscape || key->kind == KeyKind::kInterrupt ||
                 key->kind == KeyKind::kEndOfInput);
}

// Waits up to kPoll for a signal when there is no terminal to read keys on.
void waitForSignal(SignalWatch& signals) {
  pollfd fd{signals.wakeFd(), POLLIN, 0};
  if (fd.fd < 0) {
    ::poll(nullptr, 0, static_cast<int>(kPoll.count()));
  } else if (::poll(&fd, 1, static_cast<int>(kPoll.count())) > 0) {
    signals.drain();
  }
}

// Whatever the input heard since the last call, decoded; returns the text.
std::string decodeHeard(DeviceSource& source, LiveDecoder& decoder, std::vector<float>& block) {
  std::string text;
  while (const size_t n = source.read(block)) {
    text += decoder.add(std::span<const float>(block.data(), n));
  }
  return text;
}

// -decode=mic: the characters as they are recognised, until Esc or Ctrl-C
// on the terminal, or a signal that ends the run when standard input is
// not one.
int runLiveDecode(Run& run) {
  Console& console = run.console;
  if (run.settings.device == "list") {
    console.out.clear();
    errno = 0;
    console.out << formatInputList(listInputDevices());
    return flushStandardOutput(console);
  }
  DeviceSource source(run.settings.device);
  SignalWatch signals;
  std::unique_ptr<Terminal> terminal;
  if (::isatty(STDIN_FILENO) == 1) terminal = std::make_unique<Terminal>(STDIN_FILENO, signals);
  console.err << "Listening on " << source.name() << " at " << source.sampleRate()
              << " Hz: key on your practice oscillator. "
              << (terminal ? "Esc or Ctrl-C ends.\n" : "Ctrl-C ends.\n");
  console.err.flush();
  LiveDecoder decoder(source.sampleRate());
  std::vector<float> block(4096);
  bool toneShown = false;
  for (;;) {
    if (terminal) {
      if (endKey(terminal->nextKey(kPoll))) break;
    } else {
      waitForSignal(signals);
    }
    if (signals.ending() != 0) break;
    const std::string text = decodeHeard(source, decoder, block);
    if (!toneShown && decoder.toneHz() > 0) {
      console.err << "Tone at " << std::lround(decoder.toneHz()) << " Hz.\n";
      console.err.flush();
      toneShown = true;
    }
    console.out << text;
    console.out.flush();
  }
  console.out << decodeHeard(source, decoder, block) << decoder.finish() << "\n";
  console.out.flush();
  terminal.reset();
  if (source.dropped() > 0) {
    console.err << "Note: " << source.dropped()
                << " samples were lost while the machine was too busy to take them.\n";
  }
  if (const int signal = signals.ending(); signal != 0) dieOfSignal(signal);
  return kExitOk;
}

}  // namespace

int runDecode(Run& run) {
  if (run.settings.decode == "mic") return runLiveDecode(run);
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
