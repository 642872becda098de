// Time from the learner's Enter to the next item's first sound reaching the
// sound device, measured through a PulseAudio null sink: keyclacker
// -train=echo runs on a pseudo-terminal, parec records the sink's monitor
// in 2 ms pieces, each stamped as it arrives; an answer is typed once an
// item's sound has ended, and the time to the next onset is taken.
// Usage: liveLatency path/to/keyclacker items   (PULSE_SERVER set)
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex gLock;
std::vector<Clock::time_point> gOnsets;  // a sound after at least 150 ms of silence
Clock::time_point gLastLoud;
std::atomic<bool> gStop{false};

void record() {
  FILE* in = ::popen(
      "parec --device=kc_null.monitor --rate=48000 --channels=1 --format=s16le --raw "
      "--latency-msec=2 2>/dev/null",
      "r");
  int16_t piece[96];
  bool quiet = true;
  Clock::time_point quietSince = Clock::now();
  while (!gStop && std::fread(piece, sizeof piece, 1, in) == 1) {
    const auto now = Clock::now();
    int peak = 0;
    for (const int16_t s : piece) peak = std::max(peak, std::abs(static_cast<int>(s)));
    std::lock_guard<std::mutex> hold(gLock);
    if (peak > 1000) {
      if (quiet && now - quietSince > std::chrono::milliseconds(150)) gOnsets.push_back(now);
      quiet = false;
      gLastLoud = now;
    } else if (!quiet) {
      quiet = true;
      quietSince = now;
    }
  }
  ::pclose(in);
}

std::string practiceText(const std::string& bin, const std::string& options) {
  std::string text;
  FILE* p = ::popen((bin + " -codeGroups " + options + " -noLog 2>/dev/null").c_str(), "r");
  char buffer[4096];
  while (const size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
  ::pclose(p);
  std::string items;
  for (const char c : text)
    if (c != ' ' && c != '\n') items += static_cast<char>(std::tolower(c));
  return items;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  const std::string bin = argv[1];
  const int n = std::atoi(argv[2]);
  const std::string options = "-cgLen=1:1 -lesson=4 -num=" + std::to_string(n) + " -seed=5 -wpm=25";
  const std::string answers = practiceText(bin, options);
  std::thread recorder(record);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const std::string command = "exec " + bin + " -train=echo " + options + " -noLog";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    ::_exit(127);
  }
  std::vector<double> latencies;
  char buffer[4096];
  for (size_t i = 0; i < answers.size(); ++i) {
    // The item has sounded and fallen quiet for 300 ms.
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      if (::poll(&fd, 1, 20) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
      std::lock_guard<std::mutex> hold(gLock);
      if (gOnsets.size() > i && Clock::now() - gLastLoud > std::chrono::milliseconds(300)) break;
    }
    const std::string key(1, answers[i]);
    const Clock::time_point enter = Clock::now();
    [[maybe_unused]] ssize_t w = ::write(master, (key + "\r").c_str(), 2);
    if (i + 1 == answers.size()) break;
    for (int wait = 0; wait < 200; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::lock_guard<std::mutex> hold(gLock);
      if (gOnsets.size() > i + 1) {
        latencies.push_back(
            std::chrono::duration<double, std::milli>(gOnsets[i + 1] - enter).count());
        break;
      }
    }
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  gStop = true;
  recorder.detach();
  std::sort(latencies.begin(), latencies.end());
  if (latencies.empty()) {
    std::printf("no onsets measured\n");
    return 1;
  }
  std::printf(
      "Enter -> next item at the null sink: median %.1f ms, min %.1f, max %.1f (%zu items)\n",
      latencies[latencies.size() / 2], latencies.front(), latencies.back(), latencies.size());
  return 0;
}
