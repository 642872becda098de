/*
 * Hashes the text and the keying settings into a 32-bit Ogg stream number, then walks an Ogg file
 * page by page, writing that number into each page header and recomputing the page checksum in
 * place. The same text with the same settings therefore gives the same bytes.
 */
#include "audio/oggSerial.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace kc {

uint32_t oggSerial(std::string_view text, const AudioSettings& settings) {
  uint32_t hash = 2166136261U;  // FNV-1a
  const auto mix = [&](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
  };
  mix(text);
  for (const double value : {settings.wpm, settings.effectiveWpm, settings.frequency}) {
    // std::to_string prints a double with six decimals, so equal settings always feed the hash the
    // same bytes.
    mix(std::to_string(value));
  }
  return hash;
}

bool renumberOggPages(int fd, uint32_t serial) {
  constexpr size_t kHeader = 27;  // up to the segment count
  // Big enough for the largest page: a 27-byte header, 255 lacing values and 255 segments of up to
  // 255 bytes each.
  std::vector<unsigned char> page(kHeader + 255 + 255 * size_t{255});
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, page.data(), kHeader + 255, at);
    if (got == 0) return true;
    if (got < 0) return false;
    if (static_cast<size_t>(got) < kHeader || std::memcmp(page.data(), "OggS", 4) != 0) {
      errno = EILSEQ;
      return false;
    }
    const size_t segments = page[26];
    if (static_cast<size_t>(got) < kHeader + segments) {
      errno = EILSEQ;
      return false;
    }
    size_t size = kHeader + segments;
    // For example, lacing values 255 and 10 give a page of 27 + 2 + 265 = 294 bytes.
    for (size_t i = 0; i < segments; ++i) size += page[kHeader + i];
    if (pread(fd, page.data(), size, at) != static_cast<ssize_t>(size)) {
      if (errno == 0) errno = EILSEQ;
      return false;
    }
    // The stream number sits little-endian in header bytes 14 to 17.
    for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
    ogg_page header{page.data(), static_cast<long>(kHeader + segments),
                    page.data() + kHeader + segments, static_cast<long>(size - kHeader - segments)};
    ogg_page_checksum_set(&header);
    // Only the header is written back, because the body is unchanged.
    if (pwrite(fd, page.data(), kHeader, at) != static_cast<ssize_t>(kHeader)) return false;
    at += static_cast<off_t>(size);
  }
}

}  // namespace kc
