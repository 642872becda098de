#include "app/liveRun.h"

#include <poll.h>
#include <unistd.h>

#include "app/conditionsRecord.h"
#include "audio/device.h"
#include "output/output.h"
#include "session/playLive.h"
#include "term/signals.h"

namespace kc {

namespace {

Timing runTiming(const Settings& s) {
  return morseTiming(static_cast<double>(s.wpm),
                     static_cast<double>(s.farnsworth > 0 ? s.farnsworth : s.wpm));
}

}  // namespace

bool listDevicesIfAsked(Run& run) {
  // Live decoding lists the inputs it would listen on instead.
  if (run.settings.device != "list" || run.settings.decode == "mic") return false;
  run.console.out << formatDeviceList(listOutputDevices());
  run.console.out.flush();
  return true;
}

int runDeviceList(Run& run) {
  run.console.out << formatDeviceList(listOutputDevices());
  return flushStandardOutput(run.console);
}

LivePlayback::LivePlayback(Run& run)
    : run_(run),
      signals_(std::make_unique<SignalWatch>()),
      // Nothing waits on a played text's next sound, so the device may hold
      // more and the ring run further ahead: fewer wake-ups, and a busy
      // machine has a second to spare before the sound would break.
      sink_(std::make_unique<DeviceSink>(DeviceOptions{
          .name = run.settings.device, .latencySeconds = 0.1, .aheadSeconds = 1.0})) {}

LivePlayback::~LivePlayback() = default;

bool LivePlayback::showsText() const {
  return run_.console.messages == nullptr && run_.settings.outFile.empty() &&
         ::isatty(STDOUT_FILENO) == 1;
}

int LivePlayback::play(const std::string& text) {
  const Settings& s = run_.settings;
  PlayJob job;
  job.keyed = shownText(s, text);
  if (showsText()) job.shown = job.keyed;
  job.timing = runTiming(s);
  job.tone = static_cast<double>(s.tone);
  job.conditions = runConditions(s);
  job.seed = run_.runSeed;
  SignalWatch& signals = *signals_;
  PlayHooks hooks{
      .wait =
          [&signals](std::chrono::milliseconds timeout) {
            pollfd fd{signals.wakeFd(), POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(timeout.count())) > 0) signals.drain();
          },
      .ending = [&signals] { return signals.ending(); },
  };
  const int signal = playLive(job, *sink_, run_.console.out, hooks);
  // A machine too busy to feed the card is worth knowing about: the
  // learner heard a gap that was not in the Morse.
  if (const int64_t dry = sink_->starved() + sink_->underflows(); dry > 0) {
    run_.console.err << "Note: the sound ran dry " << dry
                     << " times (the machine was too busy); the gaps were not in the text.\n";
    run_.console.err.flush();
  }
  return signal == 0 ? kExitOk : kExitSignalBase + signal;
}

}  // namespace kc
