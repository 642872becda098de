// The run's side of live sound: -device=list, and -play, which sounds the
// practice text through the sound card as it is printed.
#pragma once

#include <memory>
#include <string>

#include "app/run.h"

namespace kc {

class DeviceSink;
class SignalWatch;

// -device=list: prints the outputs found and returns true; false for any
// other -device value, and with -decode=mic (which lists the inputs).
bool listDevicesIfAsked(Run& run);

// The report of -device given without -play or -train: the outputs found.
// Returns 0.
int runDeviceList(Run& run);

// -play: the device is opened first, so a run without a usable output ends
// (exit 1, with what to do instead) before anything is written or recorded.
class LivePlayback {
 public:
  explicit LivePlayback(Run& run);
  ~LivePlayback();

  // On a terminal, without an output file, the text is shown item by item
  // as it sounds, instead of printed whole first.
  bool showsText() const;
  // Sounds the text (showing it when showsText()). Returns 0, or the exit
  // code of a run stopped by Ctrl-C or another ending signal.
  int play(const std::string& text);

 private:
  Run& run_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<DeviceSink> sink_;
};

}  // namespace kc
