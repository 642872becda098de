/*
 * Runs a private PulseAudio server and a parec recorder as child processes, and pipes sound
 * through sox into multimon-ng. NullSink's constructor checks that each tool is on PATH, starts
 * the server in a fresh temporary folder, points PULSE_SERVER and PULSE_CLIENTCONFIG at it, and
 * waits until pactl can reach it; problem_ stays empty only when all of that worked.
 * startRecording spawns parec on the sink's monitor and stopRecording ends it. The destructor
 * stops the recorder before the server, puts PULSE_SERVER back and removes the folder.
 * NoSoundServer points PULSE_SERVER at a socket path in its own folder that nothing listens on,
 * and restores it the same way.
 */
#include "support/nullSink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace kc::testing {

namespace {

// mkdtemp replaces the trailing XXXXXX of the pattern in place, so pattern itself becomes the
// folder's name; an empty string marks failure.
std::string makeFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / stem).string();
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

// Forks a child in its own process group, with stdin and stderr on /dev/null and stdout truncated
// into outFile, then runs args[0] found on PATH with exactly env as its environment. If that exec
// fails, the child exits 127. The parent gets the pid, or -1 when fork fails.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& outFile) {
  std::vector<char*> argv, envp;
  // The strings are copied first because argv and envp point into their buffers, which must stay
  // valid until exec.
  std::vector<std::string> a = args, e = env;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(null, 2);
  // Descriptors 3 to 63 are closed so the child does not keep the test's other files and pipes in
  // that range open.
  for (int fd = 3; fd < 64; ++fd) ::close(fd);
  ::execvpe(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// Sends SIGTERM and polls for up to 200 × 10 ms, about two seconds, before SIGKILL and a blocking
// wait. pid becomes -1 either way, so a second call does nothing; a pid of 0 or below is skipped.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// No client may start a server of its own when ours is not reachable.
void writeClientConfig(const std::string& dir) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before any client reads it.
  std::ofstream(dir + "/client.conf") << "autospawn = no\n";
  ::setenv("PULSE_CLIENTCONFIG", (dir + "/client.conf").c_str(), 1);
}

}  // namespace

bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An early return on a missing tool leaves server_ at -1 and dir_ empty, so the destructor has
// nothing to stop or remove.
NullSink::NullSink() {
  for (const char* tool : {"pulseaudio", "parec", "pactl", "multimon-ng", "sox"}) {
    if (!haveCommand(tool)) {
      problem_ = std::string(tool) + " is not installed (make deps installs it)";
      return;
    }
  }
  dir_ = makeFolder("kc_pulse_XXXXXX");
  const std::string socket = dir_ + "/native";
  // The server loads a 48 kHz mono null sink named kc_null, whose monitor startRecording records,
  // and listens with anonymous access on a socket inside dir_. HOME and XDG_RUNTIME_DIR point at
  // dir_ too.
  server_ = spawn({"pulseaudio", "--daemonize=no", "--use-pid-file=false", "-n",
                   "--exit-idle-time=-1", "--disallow-module-loading=false",
                   // On a busy machine a server at normal priority drops sound.
                   "--high-priority=yes", "--realtime=yes",
                   "--load=module-null-sink sink_name=kc_null rate=48000 channels=1",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket},
                  {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + dir_, "PATH=/usr/bin:/bin"},
                  dir_ + "/server.log");
  // The caller's PULSE_SERVER is kept so the destructor can put it back; hadServer_ tells an unset
  // variable from an empty one.
  hadServer_ = std::getenv("PULSE_SERVER") != nullptr;
  if (hadServer_) savedServer_ = std::getenv("PULSE_SERVER");
  ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  writeClientConfig(dir_);
  // Up to 500 tries 20 ms apart, about ten seconds; pactl inherits the PULSE_SERVER just set, so
  // success means the private server answers.
  for (int i = 0; i < 500; ++i) {
    if (std::system("pactl info >/dev/null 2>&1") == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  problem_ = "the private PulseAudio server did not start";
}

NullSink::~NullSink() {
  // The recorder is a client of the server, so it goes first.
  stopRecording();
  stop(server_);
  if (hadServer_) {
    ::setenv("PULSE_SERVER", savedServer_.c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void NullSink::startRecording(const std::string& rawFile) {
  // parec gets only these variables, so PULSE_SERVER must already be set, as the constructor does.
  // Its raw samples reach rawFile through spawn's stdout.
  recorder_ = spawn({"parec", "--device=kc_null.monitor", "--rate=48000", "--channels=1",
                     "--format=s16le", "--raw", "--latency-msec=10"},
                    {"PULSE_SERVER=" + std::string(std::getenv("PULSE_SERVER")),
                     "PULSE_CLIENTCONFIG=" + dir_ + "/client.conf", "HOME=" + dir_},
                    rawFile);
  // parec needs a moment to connect, longer on a busy machine; sound before
  // that would be lost, and the decoder would miss more than the first
  // character. The idle sink's monitor hands on silence, so the recording
  // has begun once a tenth of a second of it has come.
  for (int i = 0; i < 500; ++i) {
    std::error_code error;
    // 48000 × 2 / 10 = 9600 bytes is a tenth of a second of 16-bit mono. file_size reports the
    // largest value on error, hence the error check. After 500 × 10 ms, about five seconds, the
    // wait gives up and recording goes on anyway.
    if (std::filesystem::file_size(rawFile, error) >= 48000 * 2 / 10 && !error) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void NullSink::stopRecording() {
  if (recorder_ <= 0) return;
  // The monitor hands on what was played a little later.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop(recorder_);
}

// Reads until fread returns 0, at end or on error, so the result is whatever arrived; pclose's
// exit status is discarded.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::string multimonReads(const std::string& soundFile) {
  return commandOutput("sox '" + soundFile +
                       "' -t raw -r 22050 -e signed -b 16 -c 1 - 2>/dev/null | "
                       "multimon-ng -t raw -a MORSE_CW -q - 2>/dev/null");
}

std::string decodeRecording(const std::string& rawFile) {
  // pad 0 1 appends one second of silence after the recording before it reaches multimon-ng.
  const std::string out =
      commandOutput("sox -t raw -r 48000 -e signed -b 16 -c 1 '" + rawFile +
                    "' -t raw -r 22050 -e signed -b 16 -c 1 - pad 0 1 2>/dev/null | "
                    "multimon-ng -t raw -a MORSE_CW -q - 2>/dev/null");
  std::string joined;
  // Line ends become spaces and trailing spaces are dropped: "AB\nC\n" gives "AB C".
  for (char c : out) joined += c == '\n' ? ' ' : c;
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  return joined;
}

NoSoundServer::NoSoundServer() {
  dir_ = makeFolder("kc_nosound_XXXXXX");
  had_ = std::getenv("PULSE_SERVER") != nullptr;
  if (had_) saved_ = std::getenv("PULSE_SERVER");
  ::setenv("PULSE_SERVER", ("unix:" + dir_ + "/none").c_str(), 1);
  writeClientConfig(dir_);
}

NoSoundServer::~NoSoundServer() {
  if (had_) {
    ::setenv("PULSE_SERVER", saved_.c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
  ::unsetenv("PULSE_CLIENTCONFIG");
  std::filesystem::remove_all(dir_);
}

}  // namespace kc::testing
