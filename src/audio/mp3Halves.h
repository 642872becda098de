// A long MP3 is encoded as two halves on two cores and the halves' frames
// are joined: encoding dominates the time of an MP3, and a keyed text has
// silences where a seam can hide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/keyer.h"
#include "audio/soundFile.h"

namespace kc {

// The sample where a second half may start: the first frame boundary past
// the middle with silence over the encoder's lead-in and a margin before
// it, or nothing (a short text, a single core, no long enough silence).
std::optional<int64_t> mp3Seam(const Keyer& keyer, int sampleRate);

// Encodes the keyed text as MP3 into fd (empty, readable, a regular file)
// in two halves at once, split at seam; the second half goes to a scratch
// file beside fileName first. Returns false when the halves cannot be
// joined (the caller then encodes it whole, over what was written); throws
// AudioError for a failed write.
bool writeMp3Halves(const std::string& fileName, int fd, const SoundFormat& format,
                    std::string_view text, const AudioSettings& settings, int64_t seam,
                    const AudioProgress& progress);

}  // namespace kc
