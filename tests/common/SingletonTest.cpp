/*
 * Checks two kinds of singleton: a plain one built on first access, and a scene component that
 * registers itself when it awakes. The scene tests follow one pattern: add a second instance or
 * load a scene, see who is registered at once, then run a frame so that pending destruction
 * happens, and look again. The derived types differ in which instance gives way and in whether it
 * outlives a scene load. Registrations and counters are static, so tests share them.
 */
#include "common/Singleton.h"
#include "common/SingletonMono.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

// ---- plain singleton ------------------------------------------------------------------------------

class Counter : public Singleton<Counter> {
 public:
  Counter() { ++constructed; }
  int value = 0;
  static inline int constructed = 0;
};

TEST(Singleton, CreatedOnFirstAccessAndSharedUntilReset) {
  Counter::ResetForTests();
  // ResetForTests drops the instance but not this counter, so a repeated run in the same process
  // would otherwise start from 2.
  Counter::constructed = 0;
  EXPECT_FALSE(Counter::Exists());
  Counter::I().value = 7;
  EXPECT_EQ(Counter::I().value, 7);
  EXPECT_EQ(&Counter::I(), &Counter::I());
  EXPECT_EQ(Counter::constructed, 1);
  Counter::ResetForTests();
  // A value of 0 instead of 7 shows that the access after the reset built a new object.
  EXPECT_EQ(Counter::I().value, 0);
  EXPECT_EQ(Counter::constructed, 2);
  Counter::ResetForTests();
}

// ---- scene singletons -------------------------------------------------------------------------------

// Counts how often the derived creation code ran, to show it runs after the hook also for a
// duplicate that goes away.
class Keeper : public SingletonMono<Keeper> {
 public:
  using SingletonMono::SingletonMono;
  void Awake() override {
    // The base call has to come first, since it does the registering that the next line looks at.
    // For a duplicate, I() still gives the earlier instance, so the flag stays false.
    SingletonMono::Awake();
    registeredWhenCreated = I() == this;
    ++created;
  }
  bool registeredWhenCreated = false;
  static inline int created = 0;
};

class Replacer : public SingletonMono<Replacer> {
 public:
  using SingletonMono::SingletonMono;
  // With false the newcomer takes over the registration and the earlier instance is destroyed.
  bool DestroyAllNew() const override { return false; }
};

class Survivor : public SingletonMono<Survivor> {
 public:
  using SingletonMono::SingletonMono;
  bool IsDontDestroyOnLoad() const override { return true; }
};

// The pointer is only compared, not followed, because the object may already be destroyed; the id
// decides.
bool Alive(Runtime& rt, const Object* o, ObjectId id) { return rt.Objects().Resolve(id) == o; }

TEST(SingletonMono, SecondInstanceIsDestroyedAtFrameEndAndFirstStaysRegistered) {
  Runtime rt;
  Keeper::created = 0;
  Node* a = rt.CreateNode("A");
  auto* first = a->AddComponent<Keeper>();
  Node* b = rt.CreateNode("B");
  auto* second = b->AddComponent<Keeper>();
  // The id is read while the node still exists, for after the frame b may no longer be followed.
  const ObjectId bId = b->Id();

  EXPECT_EQ(Keeper::I(), first);
  EXPECT_EQ(Keeper::created, 2) << "the derived creation code runs for the duplicate too";
  EXPECT_TRUE(first->registeredWhenCreated);
  EXPECT_FALSE(second->registeredWhenCreated);
  EXPECT_TRUE(Alive(rt, b, bId)) << "the duplicate goes at the end of the frame, not at once";

  rt.Frame(1.0 / 30);
  EXPECT_FALSE(Alive(rt, b, bId));
  EXPECT_EQ(Keeper::I(), first);
  EXPECT_EQ(rt.FindNode("A"), a);
}

TEST(SingletonMono, DestroyAllNewFalseDestroysTheOldNodeAndRegistersTheNewOne) {
  Runtime rt;
  Node* a = rt.CreateNode("A");
  a->AddComponent<Replacer>();
  const ObjectId aId = a->Id();
  Node* b = rt.CreateNode("B");
  auto* second = b->AddComponent<Replacer>();

  EXPECT_EQ(Replacer::I(), second);
  // The old instance is destroyed in this frame, after the new one has registered, so its cleanup
  // may clear the registration only if it still points to itself.
  rt.Frame(1.0 / 30);
  EXPECT_FALSE(Alive(rt, a, aId));
  EXPECT_EQ(Replacer::I(), second) << "the old one's OnDestroy must not clear the new registration";
  EXPECT_EQ(rt.FindNode("B"), b);
}

TEST(SingletonMono, DestroyedInstanceCountsAsAbsentAfterASceneLoad) {
  Runtime rt;
  Keeper* fromBuilder = nullptr;
  rt.RegisterSceneBuilder("Next", [&](Scene& s) { fromBuilder = s.CreateNode("Next")->AddComponent<Keeper>(); });
  rt.CreateNode("Old")->AddComponent<Keeper>();

  // The builder's Keeper awakes during the load. If the old scene's instance still counted, the
  // new one would be taken for a duplicate and destroyed.
  ASSERT_NE(rt.LoadSceneNow("Next", LoadMode::Single), nullptr);
  ASSERT_NE(fromBuilder, nullptr);
  EXPECT_EQ(Keeper::I(), fromBuilder);
  // A destruction put off to the end of the frame would only show after this call.
  rt.Frame(1.0 / 30);
  EXPECT_EQ(Keeper::I(), fromBuilder);
  EXPECT_EQ(rt.FindNode("Next"), &fromBuilder->GetNode());
}

TEST(SingletonMono, RegistrationDoesNotLeakIntoTheNextRuntime) {
  {
    Runtime rt;
    rt.CreateNode("A")->AddComponent<Keeper>();
    ASSERT_NE(Keeper::I(), nullptr);
  }
  Runtime rt;
  // The static registration must not hand out an instance that died with the earlier runtime.
  EXPECT_EQ(Keeper::I(), nullptr);
  auto* fresh = rt.CreateNode("B")->AddComponent<Keeper>();
  EXPECT_EQ(Keeper::I(), fresh);
}

TEST(SingletonMono, RegistersWhenItsNodeFirstBecomesActive) {
  Runtime rt;
  Node* n = rt.CreateNode("Inactive");
  // On an inactive node the component does not awake yet, so adding it registers nothing until the
  // node is activated.
  n->SetActive(false);
  auto* k = n->AddComponent<Keeper>();
  EXPECT_EQ(Keeper::I(), nullptr);
  n->SetActive(true);
  EXPECT_EQ(Keeper::I(), k);
}

TEST(SingletonMono, DontDestroyOnLoadKeepsTheTreeAcrossLoadsAndRejectsTheNextScenesCopy) {
  Runtime rt;
  Survivor* fromBuilder = nullptr;
  rt.RegisterSceneBuilder("Next", [&](Scene& s) { fromBuilder = s.CreateNode("Copy")->AddComponent<Survivor>(); });
  Node* root = rt.CreateNode("Root");
  // The component sits on the child, so keeping only its own node would leave the root behind in
  // the scene being unloaded.
  auto* kept = rt.CreateNode("Child", root)->AddComponent<Survivor>();
  EXPECT_TRUE(root->GetScene()->IsPersistent()) << "the whole tree moves, from its root";

  ASSERT_NE(rt.LoadSceneNow("Next", LoadMode::Single), nullptr);
  // This frame carries out the destruction of the copy, which awoke as a duplicate of the kept
  // instance.
  rt.Frame(1.0 / 30);
  EXPECT_EQ(Survivor::I(), kept);
  EXPECT_EQ(rt.FindNode("Root"), root);
  EXPECT_EQ(rt.FindNode("Copy"), nullptr);
  // This shows that the builder did make a copy, so its absence above means it was destroyed. The
  // pointer is stale by now and may only be compared.
  ASSERT_NE(fromBuilder, nullptr);
}

// A duplicate on the very node of the registered instance would take it down with its node; only
// the duplicate component goes.
TEST(SingletonMono, DuplicateOnTheSameNodeDestroysOnlyItself) {
  Runtime rt;
  LogCapture log;
  Node* n = rt.CreateNode("N");
  auto* first = n->AddComponent<Keeper>();
  n->AddComponent<Keeper>();
  rt.Frame(1.0 / 30);
  std::vector<Keeper*> left;
  n->GetComponents(left);
  // The first component still being there shows that the node survived the frame.
  EXPECT_EQ(left, std::vector<Keeper*>{first});
  EXPECT_EQ(Keeper::I(), first);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "node of its own"));
}

TEST(SingletonMono, ReplacementBelowTheOldNodeDestroysOnlyTheOldComponent) {
  Runtime rt;
  LogCapture log;
  Node* parent = rt.CreateNode("Parent");
  parent->AddComponent<Replacer>();
  Node* child = rt.CreateNode("Child", parent);
  // Destroying the parent node would take this child along with the new instance, so only the old
  // component may go.
  auto* second = child->AddComponent<Replacer>();
  rt.Frame(1.0 / 30);
  EXPECT_EQ(parent->GetComponent<Replacer>(), nullptr);
  EXPECT_EQ(rt.FindNode("Child"), child);
  EXPECT_EQ(Replacer::I(), second);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "node of its own"));
}

}  // namespace
}  // namespace cg
