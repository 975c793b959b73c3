// Component lookups answer from per-class tables filled by the first cast of each class; these
// tests hold them to what the language's cast says, for every shape of class a component can have.
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cg {
namespace {

class Base : public Component {
 public:
  using Component::Component;
  int value = 1;
};

class Derived final : public Base {
 public:
  using Base::Base;
};

class Other : public Component {
 public:
  using Component::Component;
};

// An interface a component also implements, placed after the component part, so that reaching it
// moves the pointer.
struct Marker {
  virtual ~Marker() = default;
  int mark = 7;
};

class Marked final : public Component, public Marker {
 public:
  using Component::Component;
};

// The component part placed second: the whole object starts before it.
class LateComponent final : public Marker, public Component {
 public:
  explicit LateComponent(Node& n) : Component(n) {}
};

template <class T>
void ExpectSameAsLanguageCast(const std::vector<Component*>& components) {
  for (Component* c : components) {
    SCOPED_TRACE(typeid(*c).name());
    EXPECT_EQ(CastComponent<T>(c), dynamic_cast<T*>(c));
    const Component* cc = c;
    EXPECT_EQ(CastComponent<T>(cc), dynamic_cast<const T*>(cc));
  }
}

void ExpectEveryCastAsLanguageCast(const std::vector<Component*>& components) {
  ExpectSameAsLanguageCast<Base>(components);
  ExpectSameAsLanguageCast<Derived>(components);
  ExpectSameAsLanguageCast<Other>(components);
  ExpectSameAsLanguageCast<Marker>(components);
  ExpectSameAsLanguageCast<Marked>(components);
  ExpectSameAsLanguageCast<LateComponent>(components);
  ExpectSameAsLanguageCast<Component>(components);
}

TEST(ComponentLookup, CastsAgreeWithTheLanguageCastForEveryKindOfClass) {
  // Twice per runtime (the first cast fills the tables, the second reads them) and in a second
  // runtime (the tables belong to the classes, not to a runtime).
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("runtime " + std::to_string(round));
    Runtime rt;
    Node* n = rt.CreateNode("n");
    const std::vector<Component*> all = {n->AddComponent<Base>(), n->AddComponent<Derived>(),
                                         n->AddComponent<Other>(), n->AddComponent<Marked>(),
                                         n->AddComponent<LateComponent>()};
    ExpectEveryCastAsLanguageCast(all);
    ExpectEveryCastAsLanguageCast(all);
    // The interface part is reached with its own address, and its data reads right.
    Marker* m = n->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, static_cast<Marker*>(static_cast<Marked*>(all[3])));
    EXPECT_EQ(m->mark, 7);
    EXPECT_EQ(n->GetComponent<LateComponent>(), static_cast<LateComponent*>(all[4]));
  }
}

TEST(ComponentLookup, FirstMatchInComponentOrderAndDerivedClassesMatchTheirBase) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  Other* other = n->AddComponent<Other>();
  Derived* derived = n->AddComponent<Derived>();
  Base* base = n->AddComponent<Base>();
  Marked* marked = n->AddComponent<Marked>();

  EXPECT_EQ(n->GetComponent<Base>(), derived);
  EXPECT_EQ(n->GetComponent<Derived>(), derived);
  EXPECT_EQ(n->GetComponent<Other>(), other);
  EXPECT_EQ(n->GetComponent<Component>(), other);
  EXPECT_EQ(n->GetComponent<Marker>(), static_cast<Marker*>(marked));
  EXPECT_EQ(n->GetComponent<LateComponent>(), nullptr);

  std::vector<Base*> bases;
  n->GetComponents<Base>(bases);
  EXPECT_EQ(bases, (std::vector<Base*>{derived, base}));

  // Taking the first match away leaves the next one.
  rt.DestroyImmediate(derived);
  EXPECT_EQ(n->GetComponent<Base>(), base);
  rt.DestroyImmediate(base);
  EXPECT_EQ(n->GetComponent<Base>(), nullptr);
  EXPECT_EQ(n->GetComponent<Marked>(), marked);
}

TEST(ComponentLookup, TreeLookupsKeepTheirOrderAndSkipInactiveNodes) {
  Runtime rt;
  Node* root = rt.CreateNode("root");
  Node* a = rt.CreateNode("a", root);
  Node* a1 = rt.CreateNode("a1", a);
  Node* b = rt.CreateNode("b", root);
  Base* inA1 = a1->AddComponent<Derived>();
  Base* inB = b->AddComponent<Base>();

  EXPECT_EQ(root->GetComponentInChildren<Base>(), inA1) << "depth first: a's tree before b";
  std::vector<Base*> all;
  root->GetComponentsInChildren<Base>(all);
  EXPECT_EQ(all, (std::vector<Base*>{inA1, inB}));
  EXPECT_EQ(a1->GetComponentInParent<Base>(), inA1);
  EXPECT_EQ(a1->GetComponentInParent<Other>(), nullptr);

  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Base>(), inB);
  EXPECT_EQ(root->GetComponentInChildren<Base>(true), inA1);
  all.clear();
  root->GetComponentsInChildren<Base>(all);
  EXPECT_EQ(all, (std::vector<Base*>{inB}));
}

TEST(ComponentLookup, AComponentNotYetAttachedIsCastToo) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  // What the content reader's factories hold before they attach.
  auto* loose = new Derived(*n);
  EXPECT_EQ(loose->ClassNumber(), 0u);
  Component* c = loose;
  EXPECT_EQ(CastComponent<Base>(c), loose);
  EXPECT_EQ(CastComponent<Other>(c), nullptr);
  n->AttachComponent(loose, 0);
  EXPECT_NE(loose->ClassNumber(), 0u);
  EXPECT_EQ(n->GetComponent<Base>(), loose);
}

TEST(ComponentLookup, EachClassHasOneNumber) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  const uint32_t base = a->AddComponent<Base>()->ClassNumber();
  EXPECT_EQ(b->AddComponent<Base>()->ClassNumber(), base);
  const uint32_t derived = b->AddComponent<Derived>()->ClassNumber();
  EXPECT_NE(derived, base);
  EXPECT_EQ(a->AddComponent<Derived>()->ClassNumber(), derived);
  EXPECT_EQ(ComponentClassNumber(typeid(Other)), a->AddComponent<Other>()->ClassNumber());
}

class SystemA : public RuntimeSystem {};
class SystemB final : public SystemA {};
class SystemC final : public RuntimeSystem {};

TEST(ComponentLookup, SystemsAreFoundAsTheyAreAdded) {
  Runtime rt;
  EXPECT_EQ(rt.FindSystem<SystemA>(), nullptr);
  EXPECT_EQ(rt.FindSystem<SystemB>(), nullptr);
  // Added after a lookup that found nothing: found now.
  auto* b = static_cast<SystemB*>(rt.AddSystem(std::make_unique<SystemB>()));
  EXPECT_EQ(rt.FindSystem<SystemB>(), b);
  EXPECT_EQ(rt.FindSystem<SystemA>(), b) << "a derived system answers for its base";
  // The first one added stays the answer.
  rt.AddSystem(std::make_unique<SystemA>());
  EXPECT_EQ(rt.FindSystem<SystemA>(), b);
  EXPECT_EQ(rt.FindSystem<SystemC>(), nullptr);
  auto* c = static_cast<SystemC*>(rt.AddSystem(std::make_unique<SystemC>()));
  EXPECT_EQ(rt.FindSystem<SystemC>(), c);
  EXPECT_EQ(rt.FindSystem<SystemB>(), b);
}

}  // namespace
}  // namespace cg
