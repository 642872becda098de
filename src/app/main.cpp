// keyclacker: practice text for learning Morse code.
#include <iostream>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/run.h"
#include "util/random.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  kc::Run run({std::cout, std::cerr, std::cin}, kc::clockSeed(), kc::deviceSeed(),
              kc::deviceSeed());
  run.env = kc::readEnvironment();
  const std::vector<std::string> args(argv, argv + argc);
  return kc::runToExitCode(run, args);
}
