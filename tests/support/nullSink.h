// A private PulseAudio server with a null sink, for tests that play real
// sound: its own runtime folder, no system service, no D-Bus, started and
// stopped by the test (CI runs as root with no services, so the server is
// started in user mode with root allowed). Clients reach it through
// PULSE_SERVER, which the constructor sets for this process and its
// children; ALSA's pulse plug-in then makes it PortAudio's default output.
// The sink's monitor is recorded with parec and decoded with multimon-ng.
#pragma once

#include <sys/types.h>

#include <string>

namespace kc::testing {

class NullSink {
 public:
  NullSink();
  ~NullSink();
  NullSink(const NullSink&) = delete;
  NullSink& operator=(const NullSink&) = delete;

  // Empty when the server runs; else why not (a missing binary, say).
  const std::string& problem() const { return problem_; }

  // Records what the sink plays, as raw 16-bit mono at 48 kHz, until
  // stopRecording.
  void startRecording(const std::string& rawFile);
  void stopRecording();

 private:
  std::string dir_;
  pid_t server_ = -1;
  pid_t recorder_ = -1;
  std::string problem_;
  std::string savedServer_;
  bool hadServer_ = false;
};

// True when the command is found on PATH.
bool haveCommand(const std::string& name);

// What a shell command writes to standard output; empty when it can't run.
std::string commandOutput(const std::string& command);

// What multimon-ng's Morse decoder reads, as it writes it, in any sound file
// sox reads (it takes raw 16-bit samples at 22050 Hz, which sox makes).
std::string multimonReads(const std::string& soundFile);

// What multimon-ng's Morse decoder reads in a raw recording (16-bit mono,
// 48 kHz), its lines joined.
std::string decodeRecording(const std::string& rawFile);

// Points sound clients at a server that does not exist, and back on
// destruction: a machine with no sound output at all.
class NoSoundServer {
 public:
  NoSoundServer();
  ~NoSoundServer();
  NoSoundServer(const NoSoundServer&) = delete;
  NoSoundServer& operator=(const NoSoundServer&) = delete;

 private:
  std::string dir_;
  std::string saved_;
  bool had_ = false;
};

}  // namespace kc::testing
