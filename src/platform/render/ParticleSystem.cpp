/*
 * Runs particle effects on the CPU. LateUpdate starts pending effects and passes the scaled frame
 * time to Step, which moves and retires the live particles, then emits those owed by rates and
 * bursts over the same stretch of time. Live particles fill the first _count entries of _particles
 * in no fixed order, stored in the space named by _bufferSpace. Sizes and colours over lifetime
 * are left stale by a step until MakeLooks is called. The playback calls reach other effects on
 * the node and below it through ForEachEffect.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Time.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cg {

namespace {
// Longest step that Simulate and prewarming take, so a long stretch is integrated in small pieces:
// 0.05 s becomes one step of 0.0333 and one of 0.0167.
constexpr float kSimulateStep = 1.f / 30.f;

glm::vec4 Lerp4(const Color& a, const Color& b, float t) { return a.ToVec4() + (b.ToVec4() - a.ToVec4()) * t; }
}  // namespace

// ---- random numbers ------------------------------------------------------------------------------

void ParticleSystem::Rng::Seed(uint64_t seed) {
  state = 0;
  // The increment has to be odd for the generator to run through its full period; seed 5 gives 11.
  // Different increments also give different sequences.
  inc = (seed << 1u) | 1u;
  Next();
  state += seed ^ 0x9E3779B97F4A7C15ull;
  Next();
}

uint32_t ParticleSystem::Rng::Next() {
  const uint64_t old = state;
  state = old * 6364136223846793005ull + inc;
  // The output is scrambled from the old state: the high bits are folded into 32, then rotated by
  // an amount taken from the top five bits.
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask keeps the left shift below 32. For rot = 0 a shift by 32 would be undefined; masked,
  // it becomes 0 and the value passes unchanged.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

glm::vec3 ParticleSystem::Rng::OnUnitSphere() {
  // Equal slices of z cut equal areas from a sphere, so a uniform z with a uniform angle covers it
  // evenly. Picking two uniform angles would crowd the poles.
  const float z = Value() * 2.f - 1.f;
  const float a = Value() * glm::two_pi<float>();
  // Rounding could push the difference just below zero, which would make the root NaN.
  const float r = std::sqrt(std::max(0.f, 1.f - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// ---- playback ------------------------------------------------------------------------------------

ParticleSystem::~ParticleSystem() = default;

template <class F>
void ParticleSystem::ForEachEffect(bool withChildren, F&& f) {
  // This effect goes first. The walk then starts at its own node, so other effects on the same
  // node are included, followed by the descendants depth first.
  f(*this);
  if (!withChildren) return;
  // Walks the tree in place: Play is called per shot, and must not allocate a list.
  struct Walk {
    static void Visit(Node& n, ParticleSystem* self, F& f) {
      for (Component* c : n.Components()) {
        // Already handled before the walk; without this the effect would be visited twice.
        if (c == self) continue;
        if (auto* p = dynamic_cast<ParticleSystem*>(c)) f(*p);
      }
      for (Node* child : n.Children()) Visit(*child, self, f);
    }
  };
  Walk::Visit(GetNode(), this, f);
}

template <class F>
void ParticleSystem::ForEachEffect(bool withChildren, F&& f) const {
  // Shares the walk with the non-const overload; the callback is handed const effects, so it
  // cannot change them through that reference.
  const_cast<ParticleSystem*>(this)->ForEachEffect(
      withChildren, [&](ParticleSystem& p) { f(static_cast<const ParticleSystem&>(p)); });
}

void ParticleSystem::Play(bool withChildren) {
  ForEachEffect(withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForEachEffect(withChildren, [behavior](ParticleSystem& p) { p.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEachEffect(withChildren, [](ParticleSystem& p) {
    // A stopped effect stays stopped; otherwise a later Play would resume it instead of restarting
    // it.
    if (p._state == State::Playing) p._state = State::Paused;
  });
}

// Drops the particles but leaves the playback state, clock and random sequence alone, so a playing
// effect goes on emitting.
void ParticleSystem::Clear(bool withChildren) {
  ForEachEffect(withChildren, [](ParticleSystem& p) {
    p._count = 0;
    p._bounds = Bounds{};
    p._staleLooks = 0;
    p._boundsStale = false;
  });
}

// Advances by the given seconds without applying simulationSpeed and without changing to Playing.
// On a paused or stopped effect, existing particles age and move but nothing is emitted.
void ParticleSystem::Simulate(float seconds, bool withChildren) {
  ForEachEffect(withChildren, [seconds](ParticleSystem& p) {
    float left = std::max(seconds, 0.f);
    while (left > 0.f) {
      const float dt = std::min(left, kSimulateStep);
      p.Step(dt);
      left -= dt;
    }
  });
}

bool ParticleSystem::IsEmitting() const {
  if (_state != State::Playing || !emission) return false;
  if (_time < _delay) return true;  // about to start
  return looping || _time - _delay < duration;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  bool alive = false;
  ForEachEffect(withChildren, [&alive](const ParticleSystem& p) {
    // A paused effect counts as alive even when it has no particles, since it can still be
    // resumed.
    alive = alive || p._count > 0 || p.IsPlaying() || p._state == State::Paused;
  });
  return alive;
}

// Position within the current cycle, measured after the start delay. With a delay of 0.5 and a
// duration of 2, a looping effect at _time = 5.5 reports 1; one that does not loop reports 2.
float ParticleSystem::Time() const {
  const float t = std::max(_time - _delay, 0.f);
  if (duration <= 0.f) return 0.f;
  return looping ? std::fmod(t, duration) : std::min(t, duration);
}

void ParticleSystem::Restart() {
  // Seeding comes before the delay is drawn, so a fixed randomSeed repeats the delay as well as
  // the particles.
  _rng.Seed(autoRandomSeed ? Random::Global().NextU64() : randomSeed);
  _time = 0.f;
  _emitCarry = 0.f;
  _delay = std::max(_rng.Range(startDelay), 0.f);
  // Forgets where the emitter was, so a jump made between two plays neither counts as distance
  // travelled nor leaves a trail.
  _haveLastPosition = false;
}

// Resumes a paused effect, ignores one that is still emitting and restarts the rest. Restarting
// keeps the particles still alive from the previous run.
void ParticleSystem::PlaySelf() {
  _autoPlayPending = false;
  if (_state == State::Paused) {
    _state = State::Playing;
    return;
  }
  if (_state == State::Playing && IsEmitting()) return;
  Restart();
  // Must precede prewarming, because Step emits only while the state is Playing.
  _state = State::Playing;
  if (prewarm && looping && duration > 0.f) {
    // As if one whole cycle had already run with the emitter where it is now.
    _delay = 0.f;
    float left = duration;
    while (left > 0.f) {
      const float dt = std::min(left, kSimulateStep);
      Step(dt);
      left -= dt;
    }
  }
}

// Without clearing, the remaining particles live out their time: LateUpdate keeps stepping a
// stopped effect until _count reaches 0.
void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
  _autoPlayPending = false;
  _state = State::Stopped;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) {
    _count = 0;
    _bounds = Bounds{};
    _staleLooks = 0;
    _boundsStale = false;
  }
}

// Adds particles at once in any playback state, at age 0 and at the emitter's present place.
// maxParticles can make the number smaller than asked.
void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const glm::mat4& m = GetNode().LocalToWorld();
  // Converts first, so old and new particles are not mixed in two spaces within one buffer.
  if (simulationSpace != _bufferSpace) ConvertSpace(m);
  const glm::vec3 origin(m[3]);
  for (int i = 0; i < count; ++i) EmitOne(0.f, m, origin);
  UpdateBounds();
}

// ---- enabling -------------------------------------------------------------------------------------

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  _bufferSpace = simulationSpace;
  // Played at the first update rather than here, so that settings made right after the effect
  // was added (or the playOnAwake flag itself) are the ones it starts with.
  _autoPlayPending = true;
}

void ParticleSystem::OnDisable() {
  Renderer::OnDisable();
  _autoPlayPending = false;
  _state = State::Stopped;
  _count = 0;
  _bounds = Bounds{};
  _staleLooks = 0;
  _boundsStale = false;
}

void ParticleSystem::LateUpdate() {
  if (_autoPlayPending) {
    _autoPlayPending = false;
    if (playOnAwake) PlaySelf();
  }
  if (_state == State::Paused || (_state == State::Stopped && _count == 0)) return;
  const cg::Time& t = GetTime();
  // Real time is not held back by the time scale, so it is capped at the maximum delta time; a
  // long stall would otherwise become one huge step.
  float dt = useUnscaledTime ? std::min(t.RealDeltaTime(), static_cast<float>(t.MaximumDeltaTime())) : t.DeltaTime();
  // A negative speed counts as 0 and freezes the effect, as ages must not run backwards.
  dt *= std::max(simulationSpeed, 0.f);
  if (dt > 0.f) Step(dt);
}

// ---- simulation -----------------------------------------------------------------------------------

void ParticleSystem::Step(float dt) {
  // Content may list keys in any order; the per-particle lookups need them sorted.
  auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
  // Checked before sorting, so ordered keys cost one pass. The sort is stable: keys with equal
  // times keep their order, which decides the side of a hard jump each one is on.
  if (!std::is_sorted(sizeOverLifetime.begin(), sizeOverLifetime.end(), byTime))
    std::stable_sort(sizeOverLifetime.begin(), sizeOverLifetime.end(), byTime);
  if (!std::is_sorted(colorOverLifetime.keys.begin(), colorOverLifetime.keys.end(), byTime))
    std::stable_sort(colorOverLifetime.keys.begin(), colorOverLifetime.keys.end(), byTime);

  const glm::mat4& toWorld = GetNode().LocalToWorld();
  if (simulationSpace != _bufferSpace) ConvertSpace(toWorld);
  const glm::vec3 worldPosition(toWorld[3]);
  // On the first step after a restart there is no earlier position, so the emitter counts as not
  // having moved.
  const glm::vec3 previous = _haveLastPosition ? _lastWorldPosition : worldPosition;

  // Existing particles move before new ones are emitted. Newborns are advanced by their own part
  // of the step in EmitOne and would otherwise move twice.
  SimulateParticles(dt, toWorld);

  if (_state == State::Playing) {
    const float from = _time;
    // The clock includes the start delay; EmitWindow subtracts it.
    _time += dt;
    if (emission) EmitWindow(from, _time, dt, toWorld, previous);
    // An effect that does not loop stays Playing past its duration until its last particle has
    // died.
    if (!looping && _time - _delay >= duration && _count == 0) _state = State::Stopped;
  }
  _lastWorldPosition = worldPosition;
  _haveLastPosition = true;
  _boundsStale = true;  // finished by MakeLooks, with the sizes
}

void ParticleSystem::SimulateParticles(float dt, const glm::mat4& toWorld) {
  glm::vec3 accel = kGravity * gravityModifier;
  if (_bufferSpace == SimulationSpace::Local && gravityModifier != 0.f) {
    // Gravity pulls down in the world whichever way the node is turned.
    const glm::mat3 linear(toWorld);
    // Takes world acceleration into the node's space. A flattened node has no inverse, so there
    // the vector is used as it is.
    if (std::abs(glm::determinant(linear)) > 1e-12f) accel = glm::inverse(linear) * accel;
  }
  const glm::vec3 dv = accel * dt;
  // Exponential decay makes drag independent of the step length: with drag 1, one step of 0.1 s
  // scales velocity by about 0.905, and two of 0.05 s multiply to the same.
  const float damping = drag > 0.f ? std::exp(-drag * dt) : 1.f;
  // An inside-out box, so the first survivor sets both corners. It stays inverted when none
  // survive, which is why MakeLooks checks _count before using it.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  Particle* p = _particles.get();
  size_t n = _count;
  for (size_t i = 0; i < n;) {
    Particle& q = p[i];
    q.age += dt;
    if (q.age >= q.lifetime) {
      // The last live particle fills the gap and i stays put, because that particle has not been
      // simulated yet. With three alive and number 0 dying, number 2 moves to slot 0 and is
      // handled next.
      q = p[--n];  // order does not matter; the back end sorts what it blends
      continue;
    }
    // Velocity is updated before position, so this step's gravity and drag already affect the
    // movement.
    q.velocity = (q.velocity + dv) * damping;
    q.position += q.velocity * dt;
    q.rotation += q.angularVelocity * dt;
    lo = glm::min(lo, q.position);
    hi = glm::max(hi, q.position);
    ++i;
  }
  _boundsLo = lo;
  _boundsHi = hi;
  _boundsLargest = 0.f;  // the simulated particles' sizes join when their looks are made
  _count = n;
  // Size and colour over lifetime follow from the age alone and only a picture needs them, so
  // they are made when the particles or their bounds are read (MakeLooks), not every step.
  _staleLooks = n;
  _boundsStale = true;
}

// Brings sizes, colours and the box up to date on demand. The stale flag makes repeated reads
// after one step cheap, and the method is const because readers such as WorldBounds call it.
void ParticleSystem::MakeLooks() const {
  if (!_boundsStale) return;
  _boundsStale = false;
  float largest = _boundsLargest;
  if (_staleLooks > 0) {
    // The keys as the last step sorted them; a curve edited since then is sorted here on a copy.
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    std::vector<CurveKey> sortedSize;
    std::span<const CurveKey> sizeKeys(sizeOverLifetime);
    if (!std::is_sorted(sizeKeys.begin(), sizeKeys.end(), byTime)) {
      sortedSize.assign(sizeKeys.begin(), sizeKeys.end());
      std::stable_sort(sortedSize.begin(), sortedSize.end(), byTime);
      sizeKeys = sortedSize;
    }
    ColorGradient sortedColor;
    const ColorGradient* gradient = &colorOverLifetime;
    if (!std::is_sorted(gradient->keys.begin(), gradient->keys.end(), byTime)) {
      sortedColor = colorOverLifetime;
      std::stable_sort(sortedColor.keys.begin(), sortedColor.keys.end(), byTime);
      gradient = &sortedColor;
    }
    const bool sizeCurve = !sizeKeys.empty();
    // The gradient's keys as plain vectors on the stack: the lookup runs once per particle.
    constexpr size_t kMaxFastKeys = 8;
    const auto& keysIn = gradient->keys;
    const bool colorCurve = !keysIn.empty();
    // With more than eight keys the stack arrays stay unused and each lookup goes through the
    // gradient itself.
    const bool fastColor = keysIn.size() <= kMaxFastKeys;
    float keyTime[kMaxFastKeys];
    glm::vec4 keyColor[kMaxFastKeys];
    const size_t keys = fastColor ? keysIn.size() : 0;
    for (size_t k = 0; k < keys; ++k) {
      keyTime[k] = keysIn[k].time;
      keyColor[k] = keysIn[k].color.ToVec4();
    }
    // Holds the first and last colours outside the keys and blends linearly between them: keys at
    // 0 and 0.5 give an even mix at 0.25. The fast path reads keyTime[0], so it must not be called
    // without keys; colorCurve guards that.
    auto colorAt = [&](float t) -> glm::vec4 {
      if (!fastColor) return gradient->Evaluate(t).ToVec4();
      if (t <= keyTime[0]) return keyColor[0];
      for (size_t k = 1; k < keys; ++k) {
        if (t <= keyTime[k]) {
          const float span = keyTime[k] - keyTime[k - 1];
          return span > 0.f ? keyColor[k - 1] + (keyColor[k] - keyColor[k - 1]) * ((t - keyTime[k - 1]) / span)
                            : keyColor[k];
        }
      }
      return keyColor[keys - 1];
    };
    Particle* p = _particles.get();
    // Covers the particles that were simulated. Those born later in the step sit behind them with
    // the look EmitOne gave them, and their sizes are already in _boundsLargest.
    for (size_t i = 0, n = std::min(_staleLooks, _count); i < n; ++i) {
      Particle& q = p[i];
      // Lies below 1, as particles that reach their lifetime are removed, and EmitOne keeps the
      // lifetime above 0.
      const float life = q.age / q.lifetime;
      q.size = sizeCurve ? q.startSize * SampleLinear(sizeKeys, life, 1.f) : q.startSize;
      q.color = colorCurve ? q.startColor * colorAt(life) : q.startColor;
      largest = std::max(largest, q.size);
    }
    _staleLooks = 0;
  }
  _boundsLargest = largest;
  _bounds = Bounds{};
  if (_count > 0) {
    _bounds = Bounds::FromMinMax(_boundsLo, _boundsHi);
    // The corners cover particle centres; the largest size widens the box around them.
    _bounds.Expand(_boundsLargest);
  }
}

void ParticleSystem::EmitWindow(float from, float to, float dt, const glm::mat4& toWorld,
                                const glm::vec3& previousWorldPosition) {
  // Emission time runs from the end of the start delay.
  float a = std::max(from - _delay, 0.f);
  // With a delay of 0.5, a step from 0.4 to 0.6 gives a = 0 and b = 0.1, so only the part after
  // the delay emits.
  float b = to - _delay;
  if (b <= 0.f || duration <= 0.f) return;
  if (!looping) b = std::min(b, duration);
  if (b <= a) return;
  const float emittingSeconds = b - a;

  // Rates: spread the particles owed over the part of the step that emitted.
  float owed = _emitCarry + rateOverTime * emittingSeconds;
  if (rateOverDistance > 0.f) {
    const glm::vec3 now(toWorld[3]);
    // Distance is measured in world space, whichever space the particles are kept in.
    owed += rateOverDistance * glm::length(now - previousWorldPosition);
  }
  const int rateCount = static_cast<int>(std::floor(owed));
  // The fraction is carried on, so low rates still emit: at 10 per second and 60 steps per second
  // each step owes about 0.167, which makes one particle roughly every sixth step.
  _emitCarry = owed - static_cast<float>(rateCount);
  // Birth k of n at the middle of its slice of [a, b], counted back from the end of the step.
  const float endOfStep = to - _delay;
  for (int k = 0; k < rateCount; ++k) {
    // Two births in [0, 0.1] fall at 0.025 and 0.075, so at the end of the step the particles are
    // 0.075 and 0.025 old.
    const float birth = a + emittingSeconds * (static_cast<float>(k) + 0.5f) / static_cast<float>(rateCount);
    EmitAt(1, endOfStep - birth, dt, toWorld, previousWorldPosition);
  }

  // Bursts: every repeat whose time falls in [a, b) of some cycle.
  if (bursts.empty()) return;
  // Start of the cycle that contains a: with a = 5.5 and a duration of 2 it is 4. The loop then
  // covers further cycles when a step crosses their start.
  float cycleStart = std::floor(a / duration) * duration;
  while (cycleStart < b) {
    // The window relative to this cycle. The end is exclusive, so a burst exactly on a step
    // boundary fires in the next step and not in both.
    const float lo = a - cycleStart, hi = std::min(b - cycleStart, duration);
    for (const ParticleBurst& burst : bursts) {
      const int cycles = std::max(burst.cycles, 1);
      const float interval = std::max(burst.interval, 1e-4f);
      // Only the repeats inside [lo, hi) are visited.
      const double skip = std::ceil((static_cast<double>(lo) - burst.time) / interval);
      // With lo = 0.5, a burst time of 0 and an interval of 0.2, the first repeat is ceil(2.5) =
      // 3, at 0.6. Clamping happens before the conversion, since a double outside int's range must
      // not be cast.
      const int first = static_cast<int>(std::clamp(skip, 0.0, static_cast<double>(cycles)));
      for (int c = first; c < cycles; ++c) {
        const float t = burst.time + static_cast<float>(c) * interval;
        if (t >= hi) break;
        // Rounding in the computed first repeat can still land just before the window.
        if (t < lo) continue;
        // The chance is drawn for each repeat separately, and no random number is used up when the
        // burst is certain.
        if (burst.probability < 1.f && _rng.Value() >= burst.probability) continue;
        EmitAt(burst.count, endOfStep - (cycleStart + t), dt, toWorld, previousWorldPosition);
      }
    }
    if (!looping) break;
    cycleStart += duration;
  }
}

void ParticleSystem::EmitAt(int count, float preAge, float dt, const glm::mat4& toWorld,
                            const glm::vec3& previousWorldPosition) {
  // No particle can be older than the step it was born in; this also removes rounding errors at
  // both ends.
  preAge = std::clamp(preAge, 0.f, dt);
  // In world space a particle born part-way through the step starts where the emitter was then,
  // so a moving emitter leaves an even trail instead of clumps at each frame's position.
  const glm::vec3 now(toWorld[3]);
  const float f = dt > 0.f ? preAge / dt : 0.f;
  // The emitter is taken to have moved in a straight line. After a move of 4 units, a particle
  // born a quarter of a step ago starts 1 unit back.
  const glm::vec3 origin = now + (previousWorldPosition - now) * f;
  for (int i = 0; i < count; ++i) EmitOne(preAge, toWorld, origin);
}

// Picks a position and direction in the emitter's own frame, where +Z is forward, then stores them
// in the buffer's space. At the particle limit it returns without drawing random numbers.
void ParticleSystem::EmitOne(float preAge, const glm::mat4& toWorld, const glm::vec3& worldOrigin) {
  if (!Reserve(_count + 1)) return;
  glm::vec3 pos(0.f), dir(0.f, 0.f, 1.f);
  const float thickness = std::clamp(shape.radiusThickness, 0.f, 1.f);
  switch (shape.type) {
    case EmitterShape::Point: break;
    case EmitterShape::Sphere:
    case EmitterShape::Hemisphere: {
      dir = _rng.OnUnitSphere();
      if (shape.type == EmitterShape::Hemisphere) dir.z = std::abs(dir.z);
      // Uniform in the shell between (1 - thickness) r and r.
      const float inner = 1.f - thickness;
      const float inner3 = inner * inner * inner;
      // Volume grows with the cube of the radius, hence the cube root. With thickness 1 a draw of
      // 0.5 gives 0.794 of the radius; with thickness 0 the particles start on the surface.
      const float r = std::cbrt(inner3 + (1.f - inner3) * _rng.Value()) * shape.radius;
      pos = dir * r;
      break;
    }
    case EmitterShape::Cone: {
      const float a = _rng.Value() * glm::two_pi<float>();
      const float inner = 1.f - thickness;
      // Area grows with the square of the radius, so here it is a square root: at full thickness a
      // draw of 0.25 gives half the radius.
      const float s = std::sqrt(inner * inner + (1.f - inner * inner) * _rng.Value());  // 0..1 of the radius
      const glm::vec2 around(std::cos(a), std::sin(a));
      pos = glm::vec3(around * (s * shape.radius), 0.f);
      // The tilt grows from the axis outwards: at 30 degrees, a particle halfway to the rim leaves
      // at 15.
      const float tilt = glm::radians(std::clamp(shape.angle, 0.f, 90.f)) * s;
      dir = glm::vec3(around * std::sin(tilt), std::cos(tilt));
      break;
    }
    case EmitterShape::Box:
      pos = (glm::vec3(_rng.Value(), _rng.Value(), _rng.Value()) - 0.5f) * shape.boxSize;
      break;
  }
  if (shape.randomDirection) dir = _rng.OnUnitSphere();

  Particle& q = _particles[_count++];
  // The order of the draws from here on is part of what a fixed seed reproduces; moving one
  // changes the effects that rely on it.
  const float speed = _rng.Range(startSpeed);
  // The minimum keeps the division by lifetime in MakeLooks finite.
  q.lifetime = std::max(_rng.Range(startLifetime), 1e-4f);
  q.startSize = std::max(_rng.Range(startSize), 0.f);
  q.size = q.startSize;
  q.rotation = _rng.Range(startRotation);
  q.angularVelocity = _rng.Range(angularVelocity);
  // One draw serves all four channels, so the colour lies on the line between the two ends.
  q.startColor = Lerp4(startColor.min, startColor.max, _rng.Value());
  q.color = q.startColor;
  q.age = preAge;
  if (_bufferSpace == SimulationSpace::World) {
    const glm::mat3 linear(toWorld);
    q.position = worldOrigin + linear * pos;
    const glm::vec3 d = linear * dir;
    const float len = glm::length(d);
    // Normalized after the transform, so the node's scale stretches the emitter shape but not the
    // speed. The untransformed direction stands in if the node flattens it to nothing.
    q.velocity = (len > 1e-12f ? d / len : dir) * speed;
  } else {
    q.position = pos;
    q.velocity = dir * speed;
  }
  // Catches up on the part of the step since birth, at constant velocity without gravity or drag.
  q.position += q.velocity * preAge;
  if (q.age >= q.lifetime) {
    // Born and expired within the same step, so the slot is handed back before it reaches the
    // bounds.
    --_count;
    return;
  }
  _boundsLo = glm::min(_boundsLo, q.position);
  _boundsHi = glm::max(_boundsHi, q.position);
  _boundsLargest = std::max(_boundsLargest, q.size);
}

// Makes room for the given number of particles, or returns false at the cap. Growth moves the
// buffer, so pointers into it do not survive an emission.
bool ParticleSystem::Reserve(size_t needed) {
  if (needed <= _capacity) return true;
  const size_t limit = static_cast<size_t>(std::max(maxParticles, 0));
  if (needed > limit) return false;  // maxParticles is a cap the content chose, not a fault
  // First size from what the settings can have alive at once; later growth doubles.
  size_t want = _capacity * 2;
  if (_capacity == 0) {
    float burstTotal = 0.f;
    for (const ParticleBurst& b : bursts)
      burstTotal += static_cast<float>(std::max(b.count, 0)) * static_cast<float>(std::max(b.cycles, 1));
    const float life = std::max(startLifetime.min, startLifetime.max);
    // A rate of 20 with a lifetime of 2 and no bursts gives 20 * 2 * 1.25 + 8 = 58 slots.
    want = static_cast<size_t>(std::ceil(rateOverTime * life * 1.25f + burstTotal)) + 8;
  }
  // The early return above ensures needed <= limit, which clamp requires of its bounds.
  want = std::clamp(std::max(want, needed), needed, limit);
  auto grown = std::make_unique<Particle[]>(want);
  std::copy(_particles.get(), _particles.get() + _count, grown.get());
  _particles = std::move(grown);
  _capacity = want;
  return true;
}

// Rewrites the live particles into the space simulationSpace now asks for, so they keep their
// place in the world when the setting changes.
void ParticleSystem::ConvertSpace(const glm::mat4& toWorld) {
  glm::mat4 m = toWorld;
  if (simulationSpace == SimulationSpace::Local) {
    if (std::abs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) {
      _bufferSpace = simulationSpace;  // a flattened node: the particles cannot be expressed in it
      _count = 0;
      return;
    }
    m = glm::inverse(toWorld);
  }
  const glm::mat3 linear(m);
  for (size_t i = 0; i < _count; ++i) {
    Particle& q = _particles[i];
    q.position = glm::vec3(m * glm::vec4(q.position, 1.f));
    // Velocity is a direction, so it takes the linear part without the translation.
    q.velocity = linear * q.velocity;
  }
  _bufferSpace = simulationSpace;
  UpdateBounds();
}

void ParticleSystem::UpdateBounds() {
  // Sizes have to be current before the largest is taken. It also clears the stale flag, so the
  // box computed below is not replaced at the next read.
  MakeLooks();
  _boundsLo = glm::vec3(std::numeric_limits<float>::max());
  _boundsHi = glm::vec3(-std::numeric_limits<float>::max());
  _boundsLargest = 0.f;
  for (size_t i = 0; i < _count; ++i) {
    _boundsLo = glm::min(_boundsLo, _particles[i].position);
    _boundsHi = glm::max(_boundsHi, _particles[i].position);
    _boundsLargest = std::max(_boundsLargest, _particles[i].size);
  }
  _bounds = Bounds{};
  if (_count == 0) return;
  _bounds = Bounds::FromMinMax(_boundsLo, _boundsHi);
  _bounds.Expand(_boundsLargest);
}

Bounds ParticleSystem::WorldBounds() const {
  MakeLooks();
  if (_bufferSpace == SimulationSpace::World) return _bounds;
  // A local box is placed with the node's present transform, so it follows the node between steps.
  return _bounds.Transformed(GetNode().LocalToWorld());
}

glm::vec3 ParticleSystem::ParticleWorldPosition(size_t index) const {
  // An index past the live particles yields the node's own position instead of reading a dead
  // slot.
  if (index >= _count) return GetNode().Position();
  const glm::vec3& p = _particles[index].position;
  return _bufferSpace == SimulationSpace::World ? p : GetNode().TransformPoint(p);
}

}  // namespace cg
