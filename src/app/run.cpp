/*
 * Builds a run from its console and three seeds, showing the first.
 */
#include "app/run.h"

namespace kc {

Run::Run(Console c, uint64_t seed, uint64_t shuffleSeed, uint64_t walkSeed)
    : random(seed, shuffleSeed, walkSeed), console(c), runSeed(seed) {}

}  // namespace kc
