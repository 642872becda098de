// The run context: every option value, the values derived from them, the
// random generators, the shared lists and the console streams. One Run
// lives for one invocation; tests build their own with seeded generators
// and string streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/environment.h"
#include "core/console.h"
#include "core/exitCodes.h"
#include "core/lists.h"
#include "core/settings.h"
#include "util/random.h"

namespace kc {

inline constexpr std::string_view kProgramName = "keyclacker";
inline constexpr std::string_view kVersion = "1.0";

struct Run {
  Run(Console c, uint64_t seed, uint64_t shuffleSeed, uint64_t walkSeed);
  // A run whose three generators all follow from one seed, as -seed makes
  // them: the seed, the seed + 1 and the seed + 2.
  Run(Console c, uint64_t seed) : Run(c, seed, seed + 1, seed + 2) {}

  Settings settings;
  Lists lists;  // built once in set-up
  Random random;
  Console console;
  Environment env;  // empty in tests unless they set it

  std::string programPath = std::string(kProgramName);
  std::vector<std::string> args;  // command-line arguments after the program path
  std::string optionFileRead;     // the option file actually read, whatever optFile says after it

  uint64_t runSeed = 0;  // the seed of rng, shown so that a run can be repeated
};

}  // namespace kc
