/*
 * Turns the raw 64-bit output of a Mersenne Twister into ranges, points, rotations and GUIDs. Two
 * separate static generators, one global and one for GUIDs, are clock-seeded on first use, so
 * making a GUID does not shift the global sequence. Reproducing a run's GUIDs therefore takes
 * Guid::Seed as well as Random::Seed.
 */
#include "platform/core/Random.h"

#include <chrono>
#include <cmath>
#include <unistd.h>

namespace cg {

uint64_t ClockSeed() {
  auto t = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t x = t ^ (static_cast<uint64_t>(::getpid()) << 32);
  // splitmix64 finaliser, so that close clock values give unrelated seeds
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

int RandomGenerator::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // With min 3 and maxExclusive 13 the span is 10; a draw whose upper 32 bits are 0x80000000
  // scales to 5, giving 8.
  auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Multiply-shift keeps the draw uniform enough for spans far below 2^32 without a loop.
  uint64_t r = (_engine() >> 32) * span >> 32;
  return min + static_cast<int>(r);
}

glm::vec3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    // Rejects points in the corners of the cube. About 52% of the tries pass, so the number of
    // engine draws per call varies.
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

glm::vec3 RandomGenerator::OnUnitSphere() {
  // Bands of equal height on a sphere have equal area, so a uniform z with a uniform angle covers
  // it evenly.
  float z = Range(-1.f, 1.f);
  float a = Range(0.f, 6.28318530718f);
  float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec2 RandomGenerator::InsideUnitCircle() {
  for (;;) {
    glm::vec2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

glm::quat RandomGenerator::RotationUniform() {
  // Shoemake's method: uniform over the unit quaternions.
  float u1 = Value(), u2 = Range(0.f, 6.28318530718f), u3 = Range(0.f, 6.28318530718f);
  float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
  return glm::normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

RandomGenerator& Random::Global() {
  static RandomGenerator g(ClockSeed());
  return g;
}

namespace {
RandomGenerator& GuidGenerator() {
  // The XOR keeps this seed apart from the global generator's even if both read the same clock
  // value.
  static RandomGenerator g(ClockSeed() ^ 0xA5A5A5A5A5A5A5A5ull);
  return g;
}
}  // namespace

void Guid::Seed(uint64_t seed) { GuidGenerator().Seed(seed); }

Guid Guid::New() {
  Guid g;
  uint64_t a = GuidGenerator().NextU64(), b = GuidGenerator().NextU64();
  for (int i = 0; i < 8; ++i) {
    g.bytes[i] = static_cast<uint8_t>(a >> (8 * i));
    g.bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
  }
  // Only the high bits are replaced: 0xFF becomes 0x4F here and 0xBF in byte 8.
  g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
  g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

std::string Guid::ToString() const {
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(hex[bytes[i] >> 4]);
    s.push_back(hex[bytes[i] & 15]);
  }
  return s;
}

}  // namespace cg
