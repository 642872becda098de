// keyclacker: practice text for learning Morse code.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/run.h"
#include "util/random.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Piped or redirected, standard output carries the practice alone, so a
  // tutor reading it never keys a notice or a question.
  const bool screen = ::isatty(STDOUT_FILENO) != 0;
  kc::Run run({std::cout, std::cerr, std::cin, screen ? nullptr : &std::cerr}, kc::clockSeed(),
              kc::deviceSeed(), kc::deviceSeed());
  const std::vector<std::string> args(argv, argv + argc);
  return kc::runToExitCode(run, args);
}
