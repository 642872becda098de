// Sound files of keyed practice text: the format follows the file name's
// ending, an encoder sink takes the keyed blocks, and the file is written
// beside the target under a temporary name and renamed over it only when
// complete, so a failed or interrupted run never leaves a partial file.
// Failures throw Refusal carrying the message for the user; nothing here
// prints or ends the process. The messages about an audio file are made
// here alone, for the checks before a run too.
#pragma once

#include <cstdint>
#include <optional>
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

// The messages about an audio file, each complete ("\nError: ...\n"):
// a name with an ending the program does not write;
std::string audioEndingRefusal(const std::string& fileName);
// a file that cannot be made (reason as a sentence, "Permission denied.");
std::string audioCreateFailure(const std::string& fileName, std::string_view reason);
// a file whose writing failed part way or at the end.
std::string audioWriteFailure(const std::string& fileName, std::string_view reason);

// Writes the keyed text as Morse audio to a temporary file beside the
// named one and hands it back complete, not yet in the target's place: the
// caller commits it once the rest of the run has succeeded, and a run that
// fails leaves the target as it was. Requires a text that can be keyed
// (unkeyableChars empty: the caller refuses it first) and valid settings
// (0 < effectiveWpm <= wpm, a tone below half the format's sample rate).
// A text with nothing to key (empty, or blanks and pauses only) gives no
// file at all: silence never replaces the learner's old audio. Throws
// Refusal: exit 1 for an unknown ending; exit 9 for a folder that cannot
// be written and any write failure (the temporary file is removed).
std::optional<PendingFile> prepareMorseAudio(const std::string& fileName, std::string_view text,
                                             const AudioSettings& settings,
                                             const AudioProgress& progress = nullptr);

// As prepareMorseAudio, and commits the file at once: the target is
// replaced only when the new file is complete, and not at all when the
// text has nothing to key.
void writeMorseAudio(const std::string& fileName, std::string_view text,
                     const AudioSettings& settings, const AudioProgress& progress = nullptr);

}  // namespace kc
