// Sound file encoders as audio sinks: each writes the blocks it is handed to
// an open descriptor in one format. libsndfile encodes WAV, FLAC, Ogg Vorbis
// and Opus; MP3 goes to LAME itself, because through libsndfile LAME keeps
// its slow analysis for music, which a keyed tone does not need (the frames
// are the same). A failed write throws Refusal (exit 9) naming the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sink.h"
#include "audio/soundFile.h"

namespace kc {

// An encoder for the format on fd, which stays open when the sink goes.
// Throws Refusal (exit 9) when the encoder cannot be set up; fileName names the
// file in messages.
std::unique_ptr<AudioSink> openEncoder(int fd, const SoundFormat& format,
                                       const std::string& fileName);

// An encoder for a pipe or a device, which cannot be sought in: as
// openEncoder, except that WAV is written with its sizes first, from the
// samples the sound will have (which must fit a WAV file).
std::unique_ptr<AudioSink> openStreamEncoder(int fd, const SoundFormat& format,
                                             const std::string& fileName, int64_t samples);

bool isMp3(const SoundFormat& format);
bool isOgg(const SoundFormat& format);

}  // namespace kc
