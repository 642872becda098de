// libsndfile numbers an Ogg stream from the clock, so the same text made
// twice would differ in every page header. The stream gets a number made
// from the text and the settings instead, and each page its checksum again.
#pragma once

#include <cstdint>
#include <string_view>

#include "audio/keyer.h"

namespace kc {

// The stream number for this text keyed with these settings.
uint32_t oggSerial(std::string_view text, const AudioSettings& settings);

// Sets the stream number of every page of the Ogg file open on fd (which
// must be readable and seekable); false with errno set when the file cannot
// be read or written back, EILSEQ when it is not a run of Ogg pages.
bool renumberOggPages(int fd, uint32_t serial);

}  // namespace kc
