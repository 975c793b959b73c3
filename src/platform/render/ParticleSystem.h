#pragma once
// A particle effect with a CPU simulation: emission over time and distance and in bursts,
// lifetime, start speed, size, rotation and colour, gravity and drag, size and colour over the
// particle's life, an emitter shape, and local or world simulation space. The effect draws as
// camera-facing sprites with its first material.
//
// Simulation space: in Local space particles live in the node's space and follow it as it moves
// (and are scaled with it); in World space they are placed in the world when born and stay behind
// a moving emitter. Changing `simulationSpace` while particles are alive carries them over
// without a jump.
//
// Playback: Play starts emission (after the start delay; a prewarmed looping effect starts as if
// it had run one full duration); Stop ends emission and lets the live particles finish, or clears
// them too. A non-looping effect stops by itself once its duration is over and its last particle
// died. With `withChildren` the calls also reach every particle effect on the node's other
// components and on its descendants (child effects). An effect plays on its own when it becomes
// enabled on an active node if `playOnAwake` is set (starting at its first update, with the
// settings it has then), and is cleared when disabled.
//
// The simulation runs in LateUpdate, after the frame's movement and tweens, in game time (or
// real time with useUnscaledTime). Particles are kept in one buffer that grows up to
// maxParticles and never shrinks, so once an effect has reached its peak count an update
// allocates nothing. Random draws come from a small generator of the effect, seeded from the
// global cg::Random on every Play (or from randomSeed when autoRandomSeed is off).
#include "platform/anim/Keyframes.h"
#include "platform/core/Color.h"
#include "platform/render/Gradient.h"
#include "platform/render/Renderer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace cg {

// The values equal what content and the game's switchers use: Local 0, World 1.
enum class SimulationSpace { Local = 0, World = 1 };
enum class EmitterShape { Point, Sphere, Hemisphere, Cone, Box };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

// A value drawn uniformly from [min, max] (a constant when they are equal).
struct FloatRange {
  float min = 0.f;
  float max = 0.f;
  template <class R>
  static void Reflect(R& r) {
    r.Field("min", &FloatRange::min);
    r.Field("max", &FloatRange::max);
  }
  bool operator==(const FloatRange&) const = default;
};

// A colour drawn as a uniform blend between min and max.
struct ColorRange {
  Color min;
  Color max;
  template <class R>
  static void Reflect(R& r) {
    r.Field("min", &ColorRange::min);
    r.Field("max", &ColorRange::max);
  }
  bool operator==(const ColorRange&) const = default;
};

struct ParticleBurst {
  float time = 0.f;        // seconds into each cycle of the duration
  int count = 10;
  int cycles = 1;          // how many times it repeats within the cycle
  float interval = 0.01f;  // seconds between repeats
  float probability = 1.f;  // chance of each repeat happening, 0..1
  template <class R>
  static void Reflect(R& r) {
    r.Field("time", &ParticleBurst::time).Range(0.0, 1e6);
    r.Field("count", &ParticleBurst::count).Range(0, 1e6);
    r.Field("cycles", &ParticleBurst::cycles).Range(1, 1e6);
    r.Field("interval", &ParticleBurst::interval).Range(0.0001, 1e6);
    r.Field("probability", &ParticleBurst::probability).Range(0.0, 1.0);
  }
  bool operator==(const ParticleBurst&) const = default;
};

// Where particles are born and where they head, in the node's space (forward is +Z).
//   Point       at the origin, along +Z
//   Sphere      inside the sphere of `radius`, outwards
//   Hemisphere  the half of that sphere in front (+Z), outwards
//   Cone        on a disc of `radius` facing +Z, tilted outwards by up to `angle` degrees at the rim
//   Box         inside a box of `boxSize`, along +Z
struct ParticleShape {
  EmitterShape type = EmitterShape::Cone;
  float radius = 1.f;
  float angle = 25.f;
  glm::vec3 boxSize{1.f};
  // 1 fills the volume (or disc); 0 emits from the surface (or rim) only.
  float radiusThickness = 1.f;
  // Heads every particle in a random direction instead.
  bool randomDirection = false;
  template <class R>
  static void Reflect(R& r) {
    r.Field("type", &ParticleShape::type);
    r.Field("radius", &ParticleShape::radius).Range(0.0, 1e6);
    r.Field("angle", &ParticleShape::angle).Range(0.0, 90.0);
    r.Field("boxSize", &ParticleShape::boxSize).Range(0.0, 1e6);
    r.Field("radiusThickness", &ParticleShape::radiusThickness).Range(0.0, 1.0);
    r.Field("randomDirection", &ParticleShape::randomDirection);
  }
  bool operator==(const ParticleShape&) const = default;
};

// One live particle, in the space the effect simulates in (SimulatedSpace()).
struct Particle {
  glm::vec3 position{0.f};
  glm::vec3 velocity{0.f};  // units per second
  glm::vec4 startColor{1.f};
  glm::vec4 color{1.f};     // start colour times the colour over lifetime
  float startSize = 1.f;
  float size = 1.f;         // start size times the size over lifetime, world units
  float rotation = 0.f;     // degrees about the view axis
  float angularVelocity = 0.f;  // degrees per second
  float age = 0.f;          // seconds
  float lifetime = 1.f;     // seconds
};

class ParticleSystem : public Renderer {
 public:
  explicit ParticleSystem(Node& node) : Renderer(node, RendererKind::Particles) {}
  ~ParticleSystem() override;

  static constexpr glm::vec3 kGravity{0.f, -9.81f, 0.f};

  // ---- main settings ---------------------------------------------------------------------------
  float duration = 5.f;  // seconds of one emission cycle
  bool looping = true;
  bool prewarm = false;  // looping effects only
  FloatRange startDelay{0.f, 0.f};
  FloatRange startLifetime{5.f, 5.f};
  FloatRange startSpeed{5.f, 5.f};
  FloatRange startSize{1.f, 1.f};
  FloatRange startRotation{0.f, 0.f};    // degrees
  FloatRange angularVelocity{0.f, 0.f};  // degrees per second
  ColorRange startColor;
  float gravityModifier = 0.f;  // times kGravity; negative makes particles rise
  float drag = 0.f;             // fraction of the velocity lost per second (exponential)
  SimulationSpace simulationSpace = SimulationSpace::Local;
  float simulationSpeed = 1.f;
  bool useUnscaledTime = false;
  bool playOnAwake = true;
  int maxParticles = 1000;
  bool autoRandomSeed = true;
  uint32_t randomSeed = 0;

  // ---- emission -------------------------------------------------------------------------------
  bool emission = true;
  float rateOverTime = 10.f;     // particles per second
  float rateOverDistance = 0.f;  // particles per world unit the emitter moves
  std::vector<ParticleBurst> bursts;
  ParticleShape shape;

  // ---- over lifetime (empty: unchanged) --------------------------------------------------------
  ColorGradient colorOverLifetime;
  std::vector<CurveKey> sizeOverLifetime;  // linear; key times 0..1 of the life; multiplies startSize

  // ---- control --------------------------------------------------------------------------------
  // Starts emission. An effect that is already emitting carries on; one that has stopped
  // emitting (stopped, or past the end of a non-looping duration) starts a new cycle and keeps
  // its live particles.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  // Freezes the simulation until Play.
  void Pause(bool withChildren = true);
  // Removes every live particle; playback goes on.
  void Clear(bool withChildren = true);
  // Emits `count` particles now at the emitter, whether playing or not (up to maxParticles).
  void Emit(int count);
  // Advances the simulation by `seconds` at once (in steps of at most 1/30 s), as if that much
  // time had passed with the emitter where it is.
  void Simulate(float seconds, bool withChildren = true);

  // True from the moment a playOnAwake effect is enabled.
  bool IsPlaying() const { return _state == State::Playing || (_autoPlayPending && playOnAwake); }
  bool IsPaused() const { return _state == State::Paused; }
  // Not playing, not paused, and no particle left.
  bool IsStopped() const { return !IsPlaying() && _state == State::Stopped && _count == 0; }
  // Playing and inside an emission cycle (after the start delay, before the end of a
  // non-looping duration).
  bool IsEmitting() const;
  // Playing, or particles left (with children: of any child effect too).
  bool IsAlive(bool withChildren = true) const;
  // Seconds into the current cycle of the duration.
  float Time() const;

  int ParticleCount() const { return static_cast<int>(_count); }
  // The live particles, in SimulatedSpace(). Their sizes and colours are brought up to date here.
  std::span<const Particle> Particles() const {
    MakeLooks();
    return {_particles.get(), _count};
  }
  // The space the live particles are stored in (follows simulationSpace at the next update).
  SimulationSpace SimulatedSpace() const { return _bufferSpace; }
  glm::vec3 ParticleWorldPosition(size_t index) const;
  // Buffer size; grows up to maxParticles and never shrinks.
  size_t Capacity() const { return _capacity; }

  Bounds WorldBounds() const override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  template <class R>
  static void Reflect(R& r);

 private:
  enum class State { Stopped, Playing, Paused };

  // A small fast generator (PCG32); the effect draws a few numbers per particle.
  struct Rng {
    uint64_t state = 0x853C49E6748FEA9Bull;
    uint64_t inc = 0xDA3E39CB94B95BDBull;
    void Seed(uint64_t seed);
    uint32_t Next();
    float Value() { return static_cast<float>(Next() >> 8) * (1.f / 16777216.f); }  // [0, 1)
    float Range(const FloatRange& r) { return r.min + (r.max - r.min) * Value(); }
    glm::vec3 OnUnitSphere();
  };

  void PlaySelf();
  void StopSelf(ParticleStopBehavior behavior);
  void Restart();
  void Step(float dt);
  void SimulateParticles(float dt, const glm::mat4& toWorld);
  void EmitWindow(float from, float to, float dt, const glm::mat4& toWorld, const glm::vec3& previousWorldPosition);
  // Emits `count` particles born at `birth` seconds before the end of the step.
  void EmitAt(int count, float birth, float dt, const glm::mat4& toWorld, const glm::vec3& previousWorldPosition);
  void EmitOne(float preAge, const glm::mat4& toWorld, const glm::vec3& worldOrigin);
  bool Reserve(size_t needed);
  void ConvertSpace(const glm::mat4& toWorld);
  void UpdateBounds();
  // Sizes and colours of the particles simulated since they were last made, and the bounds.
  void MakeLooks() const;
  template <class F>
  void ForEachEffect(bool withChildren, F&& f);
  template <class F>
  void ForEachEffect(bool withChildren, F&& f) const;

  std::unique_ptr<Particle[]> _particles;
  size_t _count = 0;
  size_t _capacity = 0;
  State _state = State::Stopped;
  SimulationSpace _bufferSpace = SimulationSpace::Local;
  float _time = 0.f;          // seconds since Play, start delay included
  float _delay = 0.f;         // this cycle's start delay
  float _emitCarry = 0.f;     // fraction of a particle owed by the rates
  bool _haveLastPosition = false;
  glm::vec3 _lastWorldPosition{0.f};
  // Of the live particles, in the buffer's space; with the sizes, made when read.
  mutable Bounds _bounds;
  glm::vec3 _boundsLo{0.f}, _boundsHi{0.f};  // running extremes while a step simulates and emits
  mutable float _boundsLargest = 0.f;
  mutable size_t _staleLooks = 0;  // the first particles, simulated since their looks were made
  mutable bool _boundsStale = false;
  Rng _rng;
  bool _autoPlayPending = false;
};

template <class R>
void ParticleSystem::Reflect(R& r) {
  ReflectRenderer(r);
  r.Field("duration", &ParticleSystem::duration).Range(0.0001, 1e6).Doc("seconds of one emission cycle");
  r.Field("looping", &ParticleSystem::looping);
  r.Field("prewarm", &ParticleSystem::prewarm);
  r.Field("startDelay", &ParticleSystem::startDelay);
  r.Field("startLifetime", &ParticleSystem::startLifetime);
  r.Field("startSpeed", &ParticleSystem::startSpeed);
  r.Field("startSize", &ParticleSystem::startSize);
  r.Field("startRotation", &ParticleSystem::startRotation);
  r.Field("angularVelocity", &ParticleSystem::angularVelocity);
  r.Field("startColor", &ParticleSystem::startColor);
  r.Field("gravityModifier", &ParticleSystem::gravityModifier);
  r.Field("drag", &ParticleSystem::drag).Range(0.0, 1e6);
  r.Field("simulationSpace", &ParticleSystem::simulationSpace);
  r.Field("simulationSpeed", &ParticleSystem::simulationSpeed).Range(0.0, 100.0);
  r.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  r.Field("playOnAwake", &ParticleSystem::playOnAwake);
  r.Field("maxParticles", &ParticleSystem::maxParticles).Range(0, 1000000);
  r.Field("autoRandomSeed", &ParticleSystem::autoRandomSeed);
  r.Field("randomSeed", &ParticleSystem::randomSeed);
  r.Field("emission", &ParticleSystem::emission);
  r.Field("rateOverTime", &ParticleSystem::rateOverTime).Range(0.0, 1e6);
  r.Field("rateOverDistance", &ParticleSystem::rateOverDistance).Range(0.0, 1e6);
  r.Field("bursts", &ParticleSystem::bursts);
  r.Field("shape", &ParticleSystem::shape);
  r.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  r.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
}

}  // namespace cg
