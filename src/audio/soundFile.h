// Sound files of keyed practice text: the format follows the file name's
// ending, libsndfile encodes, and the file is written beside the target
// under a temporary name and renamed over it only when complete, so a
// failed or interrupted run never leaves a partial file. Failures come back
// as AudioError carrying the message for the user; nothing here prints or
// ends the process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "audio/keyer.h"
#include "util/pendingFile.h"

namespace kc {

struct SoundFormat {
  std::string_view ending;  // ".wav", lower case
  int sfFormat;             // libsndfile's major | minor format
  int sampleRate;
};

// The format for the file name's ending (any case), or nullptr.
const SoundFormat* soundFormatFor(std::string_view fileName);

// The endings the program writes, for messages: ".wav, .flac, .ogg, .opus or .mp3".
std::string soundEndings();

// A failure to write a sound file; message is the complete text for the
// user ("\nError: ...\n").
struct AudioError {
  std::string message;
};

// The message that refuses a text holding unkeyable characters, or "" when
// every character of the text has a Morse code.
std::string unkeyableMessage(std::string_view text);

// Writes the text as Morse audio to a temporary file beside the named
// one and hands it back complete, not yet in the target's place: the
// caller commits it once the rest of the run has succeeded, and a run
// that fails leaves the target as it was. Throws as writeMorseAudio.
PendingFile prepareMorseAudio(const std::string& fileName, std::string_view text,
                              const AudioSettings& settings,
                              const AudioProgress& progress = nullptr);

// Writes the text as Morse audio to the named file, replacing it only when
// the new file is complete. Throws AudioError for an unknown ending, a text
// with unkeyable characters (checked before any file is made), a folder
// that cannot be written, and any write failure (the temporary file is
// removed). Requires valid settings (0 < effectiveWpm <= wpm, a tone below
// half the format's sample rate).
void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress = nullptr);

}  // namespace kc
