#pragma once
// Random numbers. `RandomGenerator` is a seedable generator object; `Random` is the program's
// global generator (seeded once from the clock, or from --seed so that a run can be reproduced).
// `Guid` makes 128-bit random keys from a generator of its own.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace cg {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0x9E3779B97F4A7C15ull) : _engine(seed) {}
  void Seed(uint64_t seed) { _engine.seed(seed); }

  uint64_t NextU64() { return _engine(); }
  // Uniform in [0, 1).
  double NextDouble() { return static_cast<double>(_engine() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [0, 1].
  float Value() { return static_cast<float>(static_cast<double>(_engine() >> 40) / 16777215.0); }
  // Uniform integer in [min, maxExclusive); returns min when the range is empty.
  int Range(int min, int maxExclusive);
  // Uniform float in [min, max].
  float Range(float min, float max) { return min + (max - min) * Value(); }
  glm::vec3 InsideUnitSphere();
  glm::vec3 OnUnitSphere();
  glm::vec2 InsideUnitCircle();
  glm::quat RotationUniform();

 private:
  std::mt19937_64 _engine;
};

// The global generator. Main thread only.
class Random {
 public:
  static RandomGenerator& Global();
  static void Seed(uint64_t seed) { Global().Seed(seed); }
  static float Value() { return Global().Value(); }
  static int Range(int min, int maxExclusive) { return Global().Range(min, maxExclusive); }
  static float Range(float min, float max) { return Global().Range(min, max); }
  static glm::vec3 InsideUnitSphere() { return Global().InsideUnitSphere(); }
  static glm::vec3 OnUnitSphere() { return Global().OnUnitSphere(); }
  static glm::vec2 InsideUnitCircle() { return Global().InsideUnitCircle(); }
  static glm::quat RotationUniform() { return Global().RotationUniform(); }
};

// A seed drawn from the clock and the process, for generators that need no reproducibility.
uint64_t ClockSeed();

struct Guid {
  std::array<uint8_t, 16> bytes{};

  // A random (version 4) GUID.
  static Guid New();
  static void Seed(uint64_t seed);
  std::string ToString() const;  // 8-4-4-4-12 lowercase hexadecimal
  auto operator<=>(const Guid&) const = default;
};

}  // namespace cg
