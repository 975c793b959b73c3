/*
 * Mixes the run's one seed with a fixed stream number for each generator and hands every generator
 * its own result, so a run repeats from a single number.
 */
#include "app/Seeding.h"

#include "common/CollectionExtension.h"
#include "platform/core/Random.h"

namespace cg {

namespace {
// Renumbering a stream changes what its generator draws for every seed.
enum Stream : uint64_t { kGlobalStream = 0, kGuidStream = 1, kCollectionStream = 2 };
}

uint64_t DeriveSeed(uint64_t seed, uint64_t stream) {
  // splitmix64 over (seed, stream): nearby seeds and streams give unrelated results.
  uint64_t x = seed + (stream + 1) * 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void SeedAll(uint64_t seed) {
  Random::Seed(DeriveSeed(seed, kGlobalStream));
  Guid::Seed(DeriveSeed(seed, kGuidStream));
  CollectionExtension::SeedSystemRandom(DeriveSeed(seed, kCollectionStream));
}

}  // namespace cg
