#pragma once
// One seed for the whole program, so that `--seed N` reproduces a run.
#include <cstdint>

namespace cg {

// A seed for one generator's stream, derived from the run's seed. Streams differ so that two
// generators seeded from the same run never draw the same sequence.
uint64_t DeriveSeed(uint64_t seed, uint64_t stream);

// Seeds every random generator of the program. A new generator takes the next free stream here.
void SeedAll(uint64_t seed);

}  // namespace cg
