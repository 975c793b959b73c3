/*
 * Runs particle effects inside a real Runtime and checks particle counts, positions, looks and
 * play state. The tests create nodes, give them a ParticleSystem, set its fields and then usually
 * advance time with Frame(), so an expected count is a rate or burst multiplied out over whole
 * frames. StillEffect() supplies a motionless burst to the tests that need to isolate one
 * influence, such as the emitter's motion or gravity. Random is state shared by the systems, so
 * the tests that compare twins seed it again before building each twin.
 */
#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

constexpr double kFrame = 0.125;  // eight frames a second: exact in binary, so counts come out whole

// Particles that stand still where they are born and live long: only the emitter's motion and
// the simulation space move them.
ParticleSystem* StillEffect(Node* n) {
  // The caller starts the effect with Play(), so it can still change fields after this returns and
  // before the first particle is born.
  auto* p = n->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->startSpeed = {0.f, 0.f};
  // Far longer than the tests that keep this value run, so no particle dies and the counts stay
  // exact.
  p->startLifetime = {100.f, 100.f};
  p->shape.type = EmitterShape::Point;
  p->rateOverTime = 0.f;
  // With looping on, the burst would come again in the next 1 s cycle: eleven frames of 0.125 s
  // make 1.375 s, and 20 particles would become 40.
  p->looping = false;
  p->duration = 1.f;
  // In order: start time, particles per burst, number of bursts and seconds between bursts. With a
  // single burst the 0.01 s separates nothing.
  p->bursts = {ParticleBurst{0.f, 20, 1, 0.01f, 1.f}};
  return p;
}

// Two equal effects differ only in simulationSpace; the local one keeps the default, which this
// test relies on being Local.
TEST(ParticleSystem, WorldSpaceParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
  Runtime rt;
  Node* worldEmitter = rt.CreateNode("smoke world");
  Node* localEmitter = rt.CreateNode("smoke local");
  ParticleSystem* w = StillEffect(worldEmitter);
  ParticleSystem* l = StillEffect(localEmitter);
  w->simulationSpace = SimulationSpace::World;
  w->Play();
  l->Play();
  // The burst is born in this frame, while both emitters are still at the origin, so any later
  // difference comes from the moves below.
  rt.Frame(kFrame);
  ASSERT_EQ(w->ParticleCount(), 20);
  ASSERT_EQ(l->ParticleCount(), 20);

  // One unit per frame for ten frames: the local particles must end at x = 10 and the world ones
  // must still be at x = 0.
  for (int i = 1; i <= 10; ++i) {
    worldEmitter->SetPosition({static_cast<float>(i), 0, 0});
    localEmitter->SetPosition({static_cast<float>(i), 0, 0});
    rt.Frame(kFrame);
  }
  for (size_t i = 0; i < 20; ++i) {
    EXPECT_NEAR(w->ParticleWorldPosition(i).x, 0.f, 1e-4f);
    EXPECT_NEAR(l->ParticleWorldPosition(i).x, 10.f, 1e-4f);
  }
  // A point emitter with no speed keeps all 20 particles in one spot, so the centre of the bounds
  // is that spot.
  EXPECT_NEAR(w->WorldBounds().center.x, 0.f, 1e-4f);
  EXPECT_NEAR(l->WorldBounds().center.x, 10.f, 1e-4f);
}

// Converts live particles from local to world and back, comparing world positions each time. The
// node is both moved and turned, so a conversion that dropped the rotation would show up as well
// as one that dropped the offset.
TEST(ParticleSystem, SwitchingSpaceCarriesLiveParticlesOverWithoutAJump) {
  Runtime rt;
  Node* n = rt.CreateNode("smoke");
  ParticleSystem* p = StillEffect(n);
  n->SetPosition({3, 0, 0});
  n->SetEulerAngles({0, 90, 0});
  // A box spreads the births; from a point, all particles would sit on the node's origin and the
  // rotation would change nothing.
  p->shape.type = EmitterShape::Box;
  p->shape.boxSize = {2, 2, 2};
  p->Play();
  rt.Frame(kFrame);
  std::vector<glm::vec3> before;
  for (size_t i = 0; i < 20; ++i) before.push_back(p->ParticleWorldPosition(i));

  p->simulationSpace = SimulationSpace::World;  // the unit died: its smoke stays where it is
  // A frame runs between the switch and the move, so the conversion happens with the node still at
  // x = 3, the pose in which the positions were recorded.
  rt.Frame(kFrame);
  EXPECT_EQ(p->SimulatedSpace(), SimulationSpace::World);
  n->SetPosition({50, 0, 0});
  rt.Frame(kFrame);
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(glm::distance(p->ParticleWorldPosition(i), before[i]), 0.f, 1e-4f);

  p->simulationSpace = SimulationSpace::Local;
  // The node is now at x = 50, so a particle near x = 3 needs a local offset of about 47 units to
  // stay where it is.
  rt.Frame(kFrame);
  for (size_t i = 0; i < 20; ++i) EXPECT_NEAR(glm::distance(p->ParticleWorldPosition(i), before[i]), 0.f, 1e-3f);
  n->SetPosition({53, 0, 0});
  // Read without a frame after the move: the world position comes from the node's current pose, so
  // 53 - 50 gives 3 at once.
  EXPECT_NEAR(p->ParticleWorldPosition(0).x - before[0].x, 3.f, 1e-3f);
}

TEST(ParticleSystem, EmitsAtItsRateAndInItsBursts) {
  Runtime rt;
  auto* p = rt.CreateNode("fx")->AddComponent<ParticleSystem>();
  p->startLifetime = {100.f, 100.f};
  p->rateOverTime = 8.f;
  p->duration = 2.f;
  p->looping = true;
  // Three bursts of 5, 0.125 s apart, starting 0.5 s into every 2 s cycle.
  p->bursts = {ParticleBurst{0.5f, 5, 3, 0.125f, 1.f}};
  p->Play();  // already playing from playOnAwake: carries on
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  // One second has passed: 8 from the rate, and 3 * 5 from the bursts at 0.5, 0.625 and 0.75 s.
  EXPECT_EQ(p->ParticleCount(), 8 + 15);
  for (int i = 0; i < 16; ++i) rt.Frame(kFrame);  // 3 s in: one more cycle's bursts
  // The rate gives 8 * 3 = 24. The second cycle starts at 2 s, so its bursts fall at 2.5, 2.625
  // and 2.75 s and bring the burst total to 30.
  EXPECT_EQ(p->ParticleCount(), 24 + 30);
  // Time() is the place within the current cycle, not the total: 3 s into cycles of 2 s is 1 s.
  EXPECT_NEAR(p->Time(), 1.f, 1e-4f);
}

TEST(ParticleSystem, RateOverDistanceLeavesAnEvenTrail) {
  Runtime rt;
  Node* n = rt.CreateNode("trail");
  auto* p = n->AddComponent<ParticleSystem>();
  p->rateOverTime = 0.f;
  p->rateOverDistance = 2.f;  // one every half unit
  p->startSpeed = {0.f, 0.f};
  p->startLifetime = {100.f, 100.f};
  p->shape.type = EmitterShape::Point;
  // In local space the particles would move along with the node and their world positions would
  // not show where they were born.
  p->simulationSpace = SimulationSpace::World;
  // Lets the system see the node at rest first: no distance covered, so no particles.
  rt.Frame(kFrame);
  EXPECT_EQ(p->ParticleCount(), 0);
  n->SetPosition({5, 0, 0});
  rt.Frame(kFrame);
  ASSERT_EQ(p->ParticleCount(), 10);
  // Spread along the path the emitter took in that frame, not bunched at its end.
  std::vector<float> xs;
  for (size_t i = 0; i < 10; ++i) xs.push_back(p->ParticleWorldPosition(i).x);
  // The order of particles in the buffer is not part of what is tested, so sort before comparing.
  std::sort(xs.begin(), xs.end());
  // Each birth lies in the middle of its half unit: 0.25, 0.75 and so on up to 4.75.
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(xs[i], 0.25f + 0.5f * static_cast<float>(i), 1e-4f);
}

TEST(ParticleSystem, PlayStopAndIsPlayingFollowTheEffectsLife) {
  Runtime rt;
  auto* p = rt.CreateNode("flash")->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->looping = false;
  p->duration = 0.2f;
  p->rateOverTime = 0.f;
  p->startLifetime = {1.f, 1.f};
  p->bursts = {ParticleBurst{0.f, 8, 1, 0.01f, 1.f}};
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(p->IsStopped());
  p->Play();
  EXPECT_TRUE(p->IsPlaying());
  rt.Frame(kFrame);
  EXPECT_EQ(p->ParticleCount(), 8);
  // Half a second in all: past the 0.2 s duration but within the 1 s lifetime.
  for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
  EXPECT_TRUE(p->IsPlaying());  // duration over, particles still alive
  EXPECT_FALSE(p->IsEmitting());
  // A new shot restarts emission while the last flash fades.
  p->Play();
  rt.Frame(kFrame);
  EXPECT_EQ(p->ParticleCount(), 16);
  // Nine frames after the second Play() make 1.125 s, longer than the second flash's 1 s lifetime,
  // so both flashes are gone.
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_FALSE(p->IsAlive());

  p->looping = true;
  p->rateOverTime = 20.f;
  p->Play();
  for (int i = 0; i < 3; ++i) rt.Frame(kFrame);
  const int alive = p->ParticleCount();
  p->Stop();
  // An explicit Stop() ends IsPlaying() at once even with particles left, whereas an effect that
  // merely ran out its duration, as above, keeps it true until they die. IsAlive() tells about the
  // particles in both cases.
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(p->IsAlive());
  rt.Frame(kFrame);
  EXPECT_LE(p->ParticleCount(), alive);  // nothing new
  p->Play();
  p->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_TRUE(p->IsStopped());
}

// The chain is two levels deep, a over b over c, so a call on the root has to reach grandchildren.
// The bool argument says whether descendants are included; left out, it means yes.
TEST(ParticleSystem, ChildEffectsPlayAndStopWithTheirParent) {
  Runtime rt;
  Node* root = rt.CreateNode("explosion");
  Node* sparks = rt.CreateNode("sparks", root);
  Node* smoke = rt.CreateNode("smoke", sparks);
  auto* a = root->AddComponent<ParticleSystem>();
  auto* b = sparks->AddComponent<ParticleSystem>();
  auto* c = smoke->AddComponent<ParticleSystem>();
  for (ParticleSystem* p : {a, b, c}) {
    p->playOnAwake = false;
    p->rateOverTime = 10.f;
  }
  a->Play();
  EXPECT_TRUE(b->IsPlaying());
  EXPECT_TRUE(c->IsPlaying());
  // Stops b alone; c keeps playing although it sits below b.
  b->Stop(false);
  EXPECT_TRUE(c->IsPlaying());
  // Must pass through b, which is already stopped, to reach c.
  a->Stop();
  EXPECT_FALSE(c->IsPlaying());
  a->Play(false);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_FALSE(b->IsPlaying());
  a->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
  // Emit() adds particles to a stopped system. After the clear above they are the only ones in the
  // tree, so a has none of its own but is alive through c.
  c->Emit(3);
  EXPECT_FALSE(a->IsAlive(false));
  EXPECT_TRUE(a->IsAlive(true));
}

TEST(ParticleSystem, GravityAndDragShapeTheFlight) {
  Runtime rt;
  auto* p = StillEffect(rt.CreateNode("drop"));
  p->bursts = {ParticleBurst{0.f, 1, 1, 0.01f, 1.f}};
  p->simulationSpace = SimulationSpace::World;
  p->gravityModifier = 1.f;
  p->Play();
  rt.Frame(kFrame);
  // Taken after the birth frame, so the eight frames that follow measure one second of flight.
  const float y0 = p->ParticleWorldPosition(0).y;
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  // One second of free fall; stepping errs by at most g * step * t.
  EXPECT_NEAR(p->ParticleWorldPosition(0).y - y0, -0.5f * 9.81f, 9.81f * 0.125f + 1e-3f);

  auto* q = StillEffect(rt.CreateNode("puff"));
  q->bursts = {ParticleBurst{0.f, 1, 1, 0.01f, 1.f}};
  q->startSpeed = {10.f, 10.f};
  q->drag = 2.f;
  q->Play();
  rt.Frame(kFrame);
  // The particle leaves a point emitter along Z. Dividing by the speed after the birth frame
  // cancels whatever drag that frame applied.
  const float v0 = q->Particles()[0].velocity.z;
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  // The tolerance admits only exponential decay, exp(-2) = 0.135. Plain per-frame steps of 0.125 s
  // would give 0.75^8 = 0.100 or, done implicitly, 0.8^8 = 0.168.
  EXPECT_NEAR(q->Particles()[0].velocity.z / v0, std::exp(-2.f), 1e-3f);
}

TEST(ParticleSystem, SizeAndColourFollowTheLife) {
  Runtime rt;
  auto* p = StillEffect(rt.CreateNode("fade"));
  p->bursts = {ParticleBurst{0.f, 1, 1, 0.01f, 1.f}};
  p->startLifetime = {2.f, 2.f};
  p->startSize = {4.f, 4.f};
  p->sizeOverLifetime = {{1.f, 0.f}, {0.f, 1.f}};  // shrinks to nothing; listed out of order
  p->colorOverLifetime.keys = {{0.f, Color(1, 1, 1, 1)}, {1.f, Color(1, 0, 0, 0)}};
  p->Play();
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);  // one second: half the life
  ASSERT_EQ(p->ParticleCount(), 1);
  const Particle& q = p->Particles()[0];
  // Eight frames give an age of a full second, so a particle born at time 0 also ages through its
  // first frame.
  EXPECT_NEAR(q.age, 1.f, 1e-4f);
  // Half way through life the factor is 0.5, and 0.5 * 4 = 2. Without sorting the keys the lookup
  // could not be relied on.
  EXPECT_NEAR(q.size, 2.f, 1e-3f);
  EXPECT_NEAR(q.color.y, 0.5f, 1e-3f);
  EXPECT_NEAR(q.color.w, 0.5f, 1e-3f);
}

// Sizes and colours over the life are made when the particles are read; an effect read every
// frame and its twin read once at the end must hold the very same particles and bounds, and
// particles born in the last frame keep their start size and colour.
TEST(ParticleSystem, LooksReadLateEqualLooksReadEveryFrame) {
  Runtime rt;
  auto make = [&](const char* name) {
    auto* p = rt.CreateNode(name)->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->looping = true;
    p->shape.type = EmitterShape::Sphere;
    p->rateOverTime = 40.f;
    p->startLifetime = {0.5f, 1.5f};
    p->startSize = {0.5f, 2.f};
    p->startColor = {Color(1, 1, 1, 1), Color(0.2f, 0.6f, 1, 1)};
    p->sizeOverLifetime = {{0.f, 1.f}, {0.3f, 2.f}, {1.f, 0.f}};
    p->colorOverLifetime.keys = {{0.f, Color(1, 1, 1, 1)}, {0.5f, Color(1, 0.5f, 0, 0.8f)}, {1.f, Color(1, 0, 0, 0)}};
    return p;
  };
  Random::Seed(7);
  ParticleSystem* eager = make("eager");
  eager->Play();
  // Seeding again gives both systems the same random start; otherwise the second would draw the
  // next numbers in the sequence and the two would differ.
  Random::Seed(7);
  ParticleSystem* late = make("late");
  late->Play();
  // 2.5 s is longer than the longest life of 1.5 s, so the comparison covers an effect in which
  // particles have already died.
  for (int i = 0; i < 20; ++i) {
    rt.Frame(kFrame);
    (void)eager->Particles();
    (void)eager->WorldBounds();
  }
  ASSERT_GT(late->ParticleCount(), 10);
  ASSERT_EQ(late->ParticleCount(), eager->ParticleCount());
  const auto a = eager->Particles(), b = late->Particles();
  int born = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Exact equality is meant: how often the looks are read must not change even the last bit.
    EXPECT_EQ(a[i].size, b[i].size) << i;
    EXPECT_EQ(a[i].color, b[i].color) << i;
    EXPECT_EQ(a[i].position, b[i].position) << i;
    // The factor 0.999 keeps a particle that has aged one whole frame, but whose age rounded to
    // just under 0.125, out of the newborn branch.
    if (b[i].age < static_cast<float>(kFrame) * 0.999f) {
      ++born;  // born in the last frame: still at their start looks
      EXPECT_EQ(b[i].size, b[i].startSize);
      EXPECT_EQ(b[i].color, b[i].startColor);
    } else {
      const float life = b[i].age / b[i].lifetime;
      // For example, a particle at life 0.15 is half way between the keys at 0 and 0.3, so its
      // factor is 1.5.
      EXPECT_FLOAT_EQ(b[i].size, b[i].startSize * SampleLinear(late->sizeOverLifetime, life, 1.f)) << i;
      EXPECT_NEAR(b[i].color.y, b[i].startColor.y * late->colorOverLifetime.Evaluate(life).g, 1e-5f) << i;
    }
  }
  // Makes sure the newborn branch above was really taken.
  EXPECT_GT(born, 0);
  EXPECT_EQ(eager->WorldBounds().center, late->WorldBounds().center);
  EXPECT_EQ(eager->WorldBounds().extents, late->WorldBounds().extents);
}

TEST(ParticleSystem, PrewarmStartsInItsSteadyState) {
  Runtime rt;
  auto* p = rt.CreateNode("clouds")->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->prewarm = true;
  p->looping = true;
  p->duration = 5.f;
  p->rateOverTime = 10.f;
  p->startLifetime = {2.f, 2.f};
  p->Play();
  // Ten a second living two seconds: twenty alive from the start.
  EXPECT_NEAR(p->ParticleCount(), 20, 1);
}

TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
  Runtime rt;
  auto make = [&](const char* name) {
    auto* p = rt.CreateNode(name)->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->shape.type = EmitterShape::Sphere;
    p->startSpeed = {1.f, 4.f};
    p->startSize = {0.5f, 2.f};
    p->bursts = {ParticleBurst{0.f, 30, 1, 0.01f, 1.f}};
    return p;
  };
  Random::Seed(42);
  ParticleSystem* a = make("a");
  a->Play();
  Random::Seed(42);
  ParticleSystem* b = make("b");
  b->Play();
  // Built without seeding again, so it continues the random sequence and must come out different
  // from a and b.
  ParticleSystem* c = make("c");
  c->Play();
  rt.Frame(kFrame);
  ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
  bool differs = a->ParticleCount() != c->ParticleCount();
  for (int i = 0; i < a->ParticleCount(); ++i) {
    EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);
    EXPECT_EQ(a->Particles()[i].size, b->Particles()[i].size);
    // c may hold fewer particles than a, so the index is checked before it is used on c.
    if (i < c->ParticleCount()) differs = differs || a->Particles()[i].position != c->Particles()[i].position;
  }
  EXPECT_TRUE(differs);
}

TEST(ParticleSystem, DeactivatingTheNodeClearsAndReactivatingReplays) {
  Runtime rt;
  Node* n = rt.CreateNode("muzzle");
  auto* p = n->AddComponent<ParticleSystem>();
  p->rateOverTime = 50.f;
  rt.Frame(kFrame);
  EXPECT_GT(p->ParticleCount(), 0);
  // Both results are checked without a frame in between: deactivating clears at once.
  n->SetActive(false);
  EXPECT_EQ(p->ParticleCount(), 0);
  EXPECT_FALSE(p->IsPlaying());
  n->SetActive(true);  // taken from the pool again
  EXPECT_TRUE(p->IsPlaying());
  // The buffer stays: a pooled effect allocates only the first time.
  const size_t capacity = p->Capacity();
  for (int i = 0; i < 30; ++i) rt.Frame(kFrame);
  // After 3.75 s of emission the capacity must be unchanged, so reuse may not cause the buffer to
  // grow.
  EXPECT_EQ(p->Capacity(), capacity);
  EXPECT_LE(static_cast<size_t>(p->ParticleCount()), capacity);
}

TEST(ParticleSystem, MaxParticlesCapsTheCount) {
  Runtime rt;
  auto* p = rt.CreateNode("fx")->AddComponent<ParticleSystem>();
  p->maxParticles = 25;
  p->rateOverTime = 1000.f;
  for (int i = 0; i < 5; ++i) rt.Frame(kFrame);
  // The rate asks for 125 particles in the first frame alone, five times the cap.
  EXPECT_EQ(p->ParticleCount(), 25);
  // The buffer is held to the cap too, not sized by what the rate would need.
  EXPECT_EQ(p->Capacity(), 25u);
}

}  // namespace
}  // namespace cg
