// The standard combat workload (the busiest moment of a level, headless): five moving enemy units
// of 20 box hit volumes each, forty pooled projectiles sweeping spheres every step, twenty debris
// bodies raining on the units. Prints one line:
//   combat-workload: STEPS steps in SECONDS s = RATE steps/s, HITS hits, ALLOCS allocations/step
// Driven through the runtime: one fixed step of 0.02 s per frame. Within a step the director moves
// the units first (it was created first, so its FixedUpdate runs first), then every projectile
// moves and casts against the moved units, then the physics world steps.
#include "AllocationCounter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// ---- allocation counting: every operator new of the program (Bullet's memory goes through it too) ---

namespace {
// The benchmark's names for the shared counter.
bool& g_counting = cg::bench::g_countAllocations;
size_t& g_allocations = cg::bench::g_allocationCount;

}  // namespace


namespace {

using namespace cg;

constexpr int kWarmUpSteps = 100;
constexpr int kSteps = 3000;
constexpr double kFixedStep = 0.02;
constexpr int kUnits = 5;
constexpr int kProjectiles = 40;
constexpr int kDebris = 20;
constexpr float kSpeed = 200.f;
constexpr float kLife = 2.f;
constexpr float kCastRadius = 0.1f;
constexpr float kBurstRadius = 3.f;
constexpr float kConeHalfAngleDegrees = 6.f;

class Projectile;

// The state every projectile and the director share.
struct Workload {
  Runtime* runtime = nullptr;
  PhysicsWorld* world = nullptr;
  Node* projectileTemplate = nullptr;
  std::array<Node*, kUnits> units{};
  std::vector<RigidBody*> debris;
  RandomGenerator rng{42};
  uint32_t mask = 0;
  int hits = 0;

  // A projectile from the pool at the origin, aimed into the cone around a random unit.
  void Fire() {
    const Node* unit = units[rng.Range(0, kUnits)];
    const glm::vec3 axis = glm::normalize(unit->Position());
    // Uniform over the spherical cap: cos(theta) uniform in [cos(half angle), 1].
    const float cosMax = std::cos(glm::radians(kConeHalfAngleDegrees));
    const float cosTheta = 1.f - rng.Value() * (1.f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    const float phi = rng.Range(0.f, 6.2831853f);
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 v = glm::cross(axis, u);
    const glm::vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
    runtime->Pool().Spawn(projectileTemplate, glm::vec3(0.f), LookRotation(dir));
  }

  void Return(Node& projectile) {
    runtime->Pool().Despawn(&projectile);
    Fire();
  }

  // 4 to 8 units above a random unit, at rest, spinning at random.
  void PlaceDebris(RigidBody& d) {
    const Node* unit = units[rng.Range(0, kUnits)];
    d.GetNode().SetPosition(unit->Position() + glm::vec3(0.f, rng.Range(4.f, 8.f), 0.f));
    d.SetVelocity(glm::vec3(0.f));
    d.SetAngularVelocity(rng.OnUnitSphere() * rng.Range(1.f, 10.f));
  }
};

Workload* g_workload = nullptr;

class Projectile : public Component {
 public:
  using Component::Component;
  void OnEnable() override {
    _life = kLife;
    _last = GetNode().Position();
  }
  void FixedUpdate() override {
    Workload& w = *g_workload;
    Node& n = GetNode();
    const float dt = GetTime().DeltaTime();
    const glm::vec3 position = n.Position() + n.Forward() * (kSpeed * dt);
    n.SetPosition(position);
    _life -= dt;
    if (_life <= 0.f) {
      w.Return(n);
      return;
    }
    RaycastHit hit;
    if (w.world->SphereCast(_last, position, kCastRadius, hit, w.mask)) {
      w.world->OverlapSphere(hit.point, kBurstRadius, _burst, w.mask);
      ++w.hits;
      w.Return(n);
      return;
    }
    _last = position;
  }

 private:
  float _life = kLife;
  glm::vec3 _last{0.f};
  std::array<Collider*, 40> _burst{};
};

// Moves the units, then puts back the debris that fell away.
class Director : public Component {
 public:
  using Component::Component;
  void FixedUpdate() override {
    Workload& w = *g_workload;
    const double t = GetTime().GameTime();
    for (int k = 0; k < kUnits; ++k) {
      const float x = static_cast<float>(12 * k - 24 + 3 * std::sin(t + k));
      const float y = static_cast<float>(2 * std::cos(0.7 * t + k));
      w.units[k]->SetPosition({x, y, 40.f});
    }
    for (RigidBody* d : w.debris)
      if (d->GetNode().Position().y < -50.f) w.PlaceDebris(*d);
  }
};

void Build(Runtime& rt, Workload& w) {
  w.runtime = &rt;
  w.world = &PhysicsWorld::Of(rt);
  w.mask = rt.Layers().GetMask({"Default"});
  RegisterPhysicsTypes(rt.Types());
  rt.Types().RegisterComponent<Projectile>("Projectile");
  rt.CreateNode("Director")->AddComponent<Director>();

  const int defaultLayer = rt.Layers().NameToLayer("Default");
  for (int k = 0; k < kUnits; ++k) {
    Node* root = rt.CreateNode("Unit" + std::to_string(k));
    root->SetPosition({12.f * k - 24.f, 0.f, 40.f});
    // 20 hit volumes in a 5 x 4 grid, 0.6 apart, each with one plain node below: 40 nodes.
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 4; ++j) {
        Node* part = rt.CreateNode("Part", root);
        part->SetLocalPosition({(i - 2) * 0.6f, (j - 1.5f) * 0.6f, 0.f});
        part->SetTag("Enemy_CriticalPoint");
        part->SetLayer(defaultLayer);
        part->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
        rt.CreateNode("Detail", part);
      }
    }
    w.units[k] = root;
  }

  for (int i = 0; i < kDebris; ++i) {
    Node* n = rt.CreateNode("Debris");
    n->SetLayer(defaultLayer);
    n->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.3f));
    auto* body = n->AddComponent<RigidBody>();
    body->SetMass(1.f);
    body->SetDrag(0.5f);
    body->SetAngularDrag(0.5f);
    body->SetUseGravity(true);
    w.debris.push_back(body);
  }
  w.world->SetGravity({0.f, -9.81f, 0.f});
  for (RigidBody* d : w.debris) w.PlaceDebris(*d);

  w.projectileTemplate = rt.CreateDetachedNode("Projectile");
  w.projectileTemplate->AddComponent<Projectile>();
  rt.Pool().Preload(w.projectileTemplate, kProjectiles);
  for (int i = 0; i < kProjectiles; ++i) w.Fire();
}

}  // namespace

int main() {
  Runtime rt;
  Workload w;
  g_workload = &w;
  Build(rt, w);
  for (int i = 0; i < kWarmUpSteps; ++i) rt.Frame(kFixedStep);

  const uint64_t stepsBefore = rt.GetTime().FixedStepCount();
  w.hits = 0;
  g_allocations = 0;
  g_counting = true;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) rt.Frame(kFixedStep);
  const auto end = std::chrono::steady_clock::now();
  g_counting = false;
  const uint64_t steps = rt.GetTime().FixedStepCount() - stepsBefore;
  if (steps != static_cast<uint64_t>(kSteps)) {
    std::fprintf(stderr, "combat-workload: expected %d fixed steps, the runtime ran %llu\n", kSteps,
                 static_cast<unsigned long long>(steps));
    return 1;
  }
  const double seconds = std::chrono::duration<double>(end - start).count();
  std::printf("combat-workload: %d steps in %.3f s = %.0f steps/s, %d hits, %.2f allocations/step\n", kSteps, seconds,
              kSteps / seconds, w.hits, static_cast<double>(g_allocations) / kSteps);
  g_workload = nullptr;
  return 0;
}
