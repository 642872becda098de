// An in-place radix-2 FFT for the few places that look at a spectrum: the
// decoder finding the keyed tone, and the tests measuring noise and other
// stations. The length must be a power of two.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace kc {

template <typename T>
void fft(std::vector<std::complex<T>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    // The turn is worked out in double whatever T is, so a float transform
    // drifts no more than its own arithmetic makes it.
    const double angle = -2 * std::numbers::pi / static_cast<double>(len);
    const std::complex<T> step(static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle)));
    for (size_t i = 0; i < n; i += len) {
      std::complex<T> w(1, 0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<T> u = a[i + k];
        const std::complex<T> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace kc
