// A long MP3 is encoded as two halves on two cores and the halves' frames
// are joined: encoding dominates the time of an MP3, and a keyed text has
// silences where a seam can hide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "audio/keyer.h"
#include "audio/soundFile.h"

namespace kc {

// Starts a thread running work; throws std::system_error when no thread
// can be had (a limit on processes). Tests hand writeMp3Halves one that
// fails.
using ThreadStart = std::function<std::jthread(std::function<void()>)>;
std::jthread startThread(std::function<void()> work);

// The sample where a second half may start: the first frame boundary past
// the middle with silence over the encoder's lead-in and a margin before
// it, or nothing (a short text, fewer than 2 cores, no long enough silence).
std::optional<int64_t> mp3Seam(const Keyer& keyer, int sampleRate,
                               unsigned cores = std::thread::hardware_concurrency());

// How the halves went.
enum class Mp3Halves {
  kJoinedOnTwoThreads,
  kJoinedOnOneThread,  // no second thread could be started: one after the other
  kNotJoined,          // the caller encodes the text whole, over what was written
};

// Encodes the keyed text as MP3 into fd (empty, readable, a regular file)
// in two halves split at seam, the second on a thread of its own when one
// can be started; the second half goes to a scratch file beside target
// (the file the pending output replaces: through a link, the file it leads
// to) first; fileName names the file in messages. The bytes do not depend on the number of threads.
// Throws Refusal (exit 9) for a failed write.
Mp3Halves writeMp3Halves(const std::string& fileName, const std::string& target, int fd,
                         const SoundFormat& format, std::string_view text,
                         const AudioSettings& settings, int64_t seam, const AudioProgress& progress,
                         const ThreadStart& start = startThread);

}  // namespace kc
