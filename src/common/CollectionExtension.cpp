#include "common/CollectionExtension.h"

namespace cg {

RandomGenerator& CollectionExtension::SystemRandom() {
  // Its own clock seed, mixed apart from the global generator's so the two never run in step.
  static RandomGenerator generator(ClockSeed() ^ 0x5DEECE66D1234567ull);
  return generator;
}

void CollectionExtension::SeedSystemRandom(uint64_t seed) { SystemRandom().Seed(seed); }

}  // namespace cg
