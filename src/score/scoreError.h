// The one failure type of the scoring core: a copy or key that cannot be
// read as text, a progress file that cannot be used. It carries the whole
// message the user reads; the caller prints it and picks the exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace kc {

class ScoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kc
