// What the property-checking fuzz targets share: a check that stops the
// fuzzer where a property fails, and the line between an orderly refusal
// and a fault.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "core/refusal.h"

#define KC_CHECK(property) ::kc::fuzz::checkAt((property), #property, __FILE__, __LINE__)

namespace kc::fuzz {

// A failed property is a finding: it is named on standard error and the
// fuzzer saves the input that led here.
inline void checkAt(bool holds, const char* what, const char* file, int line) {
  if (holds) return;
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
  std::abort();
}

// Runs f and tells whether it ran to its end; false when it refused the
// input in order (a refusal with an exit code and the whole message for the
// user). Any other exception escapes and is a finding.
template <typename F>
bool ranWithoutRefusal(F&& f) {
  try {
    f();
    return true;
  } catch (const Refusal& r) {
    KC_CHECK(r.exitCode > 0);
    KC_CHECK(r.message.size() > 1 && r.message.back() == '\n');
    return false;
  }
}

}  // namespace kc::fuzz
