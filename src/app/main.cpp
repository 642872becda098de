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
  // One seed drawn from the clock makes every generator, so the seed shown
  // on standard error repeats the run with -seed.
  kc::Run run({std::cout, std::cerr, std::cin, isatty(STDERR_FILENO) != 0}, kc::clockSeed());
  const std::vector<std::string> args(argv, argv + argc);
  return kc::runToExitCode(run, args);
}
