// The decode command: reads a recording of keyed Morse and prints its text.
#pragma once

#include <memory>
#include <string>

#include "app/run.h"

namespace kc {

// -decode=FILE: prints the text on standard output and lists the unknown
// patterns on the message stream. Returns 0; a recording that holds no
// Morse to read ends the run with exit 5, a file that cannot be opened with
// exit 1, standard output that cannot be written with exit 9.
// -decode=mic: decodes the sound input (-device=NAME, else the default)
// live, printing each character as it is recognised, until Esc or Ctrl-C
// (a terminating signal when standard input is no terminal, which the run
// then dies of, its text complete). Without a usable input: exit 1.
// With -device=list: lists the inputs instead.
int runDecode(Run& run);

// A recording of the learner's sending given to -score, decoded into a
// temporary copy that the scorer reads like a typed one; the file is
// removed with this object.
class SentCopy {
 public:
  SentCopy(const std::string& recording, const std::string& keyPath);
  ~SentCopy();
  SentCopy(const SentCopy&) = delete;
  SentCopy& operator=(const SentCopy&) = delete;
  const std::string& path() const { return path_; }
  // The fist report, lines ending in line feeds.
  const std::string& fistText() const { return fistText_; }
  // The learner's character speed in words a minute, as measured.
  double wpm() const { return wpm_; }

 private:
  std::string path_;
  std::string fistText_;
  double wpm_ = 0;
};

// A SentCopy when the file given to -score is a sound file (by its ending),
// else none. Throws Refusal as decodeFile.
std::unique_ptr<SentCopy> sentCopy(const std::string& scored, const std::string& keyPath);

}  // namespace kc
