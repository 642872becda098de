#include "wordfile/word.h"

#include <cstring>

namespace kc {

uint64_t hashBytes(std::string_view bytes, uint64_t seed) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = seed ^ (n * kMul);
  while (n >= 8) {
    uint64_t v = 0;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    // The last 1 to 7 bytes as a little-endian number, read by fixed-size
    // loads that may overlap: a memcpy of a variable length is a call, and
    // most words end here.
    uint64_t v = 0;
    if (n >= 4) {
      uint32_t lo = 0;
      uint32_t hi = 0;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + n - 4, 4);
      v = lo | (static_cast<uint64_t>(hi) << (8 * (n - 4)));
    } else {
      const auto byte = [p](size_t i) {
        return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
      };
      v = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
    }
    h = (h ^ v) * kMul;
    h ^= h >> 29;
  }
  return fmix(h);
}

}  // namespace kc
