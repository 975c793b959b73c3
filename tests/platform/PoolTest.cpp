/*
 * Checks how the object pool hands out clones of a template, takes them back and keeps them across
 * scene loads. A spawned clone lives in the active scene; a despawned one is inactive, detached
 * and waits for the next spawn of the same template. Most tests clone a small detached template
 * whose component counts its lifecycle calls, so reuse shows as more enables without another
 * awake. Two pool counts are compared throughout: the clones waiting, and all living clones,
 * whether waiting or out.
 */
#include "platform/content/TypeRegistry.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

class Counter : public Component {
 public:
  using Component::Component;
  int awakes = 0;
  int enables = 0;
  int disables = 0;
  // Starts at a place where no test spawns, so an OnEnable that never ran cannot pass for a
  // correct one.
  glm::vec3 positionAtEnable{-1.f};
  Node* parentAtEnable = nullptr;
  void Awake() override { ++awakes; }
  void OnEnable() override {
    ++enables;
    // Position and parent are noted at the moment of enabling, because a check after Spawn could
    // not tell whether they were set before or after the callback.
    positionAtEnable = GetNode().Position();
    parentAtEnable = GetNode().Parent();
  }
  void OnDisable() override { ++disables; }
};

// A small template: a root with a counter and one child.
Node* MakeTemplate(Runtime& rt) {
  rt.Types().RegisterComponent<Counter>("Counter");
  // Detached, so it belongs to no scene and its components do not wake; the tests rely on its
  // awake count staying 0.
  Node* t = rt.CreateDetachedNode("Shot");
  t->AddComponent<Counter>();
  Node* trail = rt.CreateDetachedNode("Trail");
  trail->SetParent(t, false);
  return t;
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }

TEST(Pool, SpawnDespawnSpawnGivesBackTheSameNode) {
  Runtime rt;
  Node* t = MakeTemplate(rt);
  ObjectPool& pool = rt.Pool();

  Node* first = pool.Spawn(t, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, t);
  EXPECT_TRUE(first->ActiveInHierarchy());
  EXPECT_EQ(first->GetScene(), rt.ActiveScene());
  EXPECT_EQ(first->Parent(), nullptr);
  ASSERT_NE(first->Find("Trail"), nullptr);
  auto* counter = first->GetComponent<Counter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->awakes, 1);
  EXPECT_EQ(counter->enables, 1);
  EXPECT_TRUE(Near(counter->positionAtEnable, {1, 2, 3}));  // placed before it was enabled
  EXPECT_TRUE(pool.IsPooled(first));
  EXPECT_FALSE(pool.IsPooled(t));
  EXPECT_EQ(t->GetComponent<Counter>()->awakes, 0);  // the template never wakes

  pool.Despawn(first);
  EXPECT_FALSE(first->ActiveInHierarchy());
  EXPECT_TRUE(first->IsDetached());
  // The counter may still be read through the old pointer, since despawning keeps the node and its
  // components alive.
  EXPECT_EQ(counter->disables, 1);
  EXPECT_EQ(pool.WaitingCount(t), 1u);
  pool.Despawn(first);  // given back twice: no second OnDisable, no second entry
  EXPECT_EQ(counter->disables, 1);
  EXPECT_EQ(pool.WaitingCount(t), 1u);

  Node* parent = rt.CreateNode("Parent");
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(EulerToQuat({0, 90, 0}));
  // The pose is in world space even with a parent. Were it taken as local, the parent at x = 10,
  // turned about y, would put the clone at (10, 5, 0).
  Node* second = pool.Spawn(t, {0, 5, 0}, EulerToQuat({0, 0, 45}), parent);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->Parent(), parent);
  EXPECT_TRUE(Near(second->Position(), {0, 5, 0}));
  EXPECT_LT(AngleBetween(second->Rotation(), EulerToQuat({0, 0, 45})), 1e-2f);
  EXPECT_EQ(counter->awakes, 1);
  EXPECT_EQ(counter->enables, 2);
  EXPECT_EQ(counter->parentAtEnable, parent);
  EXPECT_EQ(pool.WaitingCount(t), 0u);
  EXPECT_EQ(pool.InstanceCount(t), 1u);
}

TEST(Pool, PreloadFillsUpToTheCountWithSleepingClones) {
  Runtime rt;
  Node* t = MakeTemplate(rt);
  ObjectPool& pool = rt.Pool();
  pool.Preload(t, 3);
  EXPECT_EQ(pool.WaitingCount(t), 3u);
  EXPECT_EQ(pool.InstanceCount(t), 3u);
  // The number is a target for the total, not an amount to add: 3 clones exist, 2 are asked for,
  // none is made.
  pool.Preload(t, 2);  // already holds more
  EXPECT_EQ(pool.InstanceCount(t), 3u);

  Node* spawned[3];
  for (auto& s : spawned) {
    s = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetComponent<Counter>()->awakes, 1);  // asleep until its first spawn
  }
  EXPECT_NE(spawned[0], spawned[1]);
  EXPECT_NE(spawned[1], spawned[2]);
  EXPECT_EQ(pool.InstanceCount(t), 3u);  // no clone was made for these
  EXPECT_EQ(pool.WaitingCount(t), 0u);
  Node* fourth = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(fourth, nullptr);
  EXPECT_EQ(pool.InstanceCount(t), 4u);
  // Four clones exist and all are out, so two more are made and just those two wait.
  pool.Preload(t, 6);  // counts the spawned ones too
  EXPECT_EQ(pool.InstanceCount(t), 6u);
  EXPECT_EQ(pool.WaitingCount(t), 2u);
}

TEST(Pool, DespawnOfANodeFromNoPoolDestroysItAtTheEndOfTheFrame) {
  Runtime rt;
  Node* loose = rt.CreateNode("Loose");
  // The handle turns false once the node is destroyed, which the raw pointer could not show.
  Handle<Node> h(loose);
  EXPECT_FALSE(rt.Pool().IsPooled(loose));
  rt.Pool().Despawn(loose);
  EXPECT_TRUE(h);
  // Unlike a pooled clone, which is switched off at once, a node from no pool stays active until
  // the frame ends.
  EXPECT_TRUE(loose->ActiveInHierarchy());
  rt.Frame(1.0 / 30);
  EXPECT_FALSE(h);
}

TEST(Pool, WaitingClonesSurviveASingleSceneLoadAndDestroyedOnesAreDropped) {
  Runtime rt;
  rt.RegisterSceneBuilder("Next", [](Scene& s) { s.CreateNode("Ground"); });
  Node* t = MakeTemplate(rt);
  ObjectPool& pool = rt.Pool();
  pool.Preload(t, 2);
  // Takes one of the two preloaded clones; the next spawn takes the other, which is then given
  // back. So one is out and one waits when the scene changes.
  Node* out = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
  Handle<Node> outHandle(out);
  Node* given = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
  pool.Despawn(given);
  Handle<Node> givenHandle(given);
  ASSERT_EQ(pool.WaitingCount(t), 1u);

  ASSERT_NE(rt.LoadSceneNow("Next", LoadMode::Single), nullptr);
  EXPECT_FALSE(outHandle) << "a spawned clone belongs to its scene";
  EXPECT_TRUE(givenHandle) << "a waiting clone belongs to the pool";
  EXPECT_EQ(pool.WaitingCount(t), 1u);
  // Down from 2: the clone destroyed with its scene is no longer counted. The template itself is
  // detached and outlives the load.
  EXPECT_EQ(pool.InstanceCount(t), 1u);

  Node* again = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(again, given);
  EXPECT_EQ(again->GetScene(), rt.ActiveScene());
  EXPECT_EQ(rt.ActiveScene()->Name(), "Next");

  // A waiting clone destroyed behind the pool's back is skipped quietly.
  pool.Despawn(again);
  // The pool is not told, so the next Spawn has to pass over the dead entry and make a new clone;
  // the count stays at 1.
  rt.DestroyImmediate(again);
  Node* fresh = pool.Spawn(t, {}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->ActiveInHierarchy());
  EXPECT_EQ(pool.InstanceCount(t), 1u);
}

TEST(Pool, TemplatesThatComeBackWithEveryReloadDoNotPileUpWaitingClones) {
  // A scene whose own node is a pooled template: every reload makes a new template and a new pool.
  Runtime rt;
  rt.Types().RegisterComponent<Counter>("Counter");
  auto build = [](Scene& s) {
    Node* shot = s.CreateNode("Shot");
    shot->AddComponent<Counter>();
  };
  rt.RegisterSceneBuilder("Level", build);
  ObjectPool& pool = rt.Pool();
  // An ASSERT that fails in here leaves just the lambda, not the test around it.
  auto playOnce = [&] {
    Scene* scene = rt.LoadSceneNow("Level", LoadMode::Single);
    ASSERT_NE(scene, nullptr);
    Node* t = rt.FindNode("Shot");
    ASSERT_NE(t, nullptr);
    std::vector<Node*> out;
    for (int i = 0; i < 20; ++i) out.push_back(pool.Spawn(t, {}, glm::quat(1, 0, 0, 0)));
    for (Node* n : out) pool.Despawn(n);
    // Runs a full frame after the clones are given back, so that work left for the frame is done
    // before objects are counted.
    rt.Frame(0.02);
  };
  playOnce();
  // Taken after one full round, so it already includes a template and its 20 waiting clones. Six
  // more rounds spawn 120 clones in all; if the old pools kept theirs, the count would grow with
  // each round.
  const size_t live = rt.Objects().LiveCount();
  for (int i = 0; i < 6; ++i) playOnce();
  EXPECT_EQ(rt.Objects().LiveCount(), live) << "the old pools' clones were kept";
  EXPECT_EQ(pool.WaitingCount(rt.FindNode("Shot")), 20u);
}

}  // namespace
}  // namespace cg
