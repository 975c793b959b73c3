/*
 * Tests the cloning of node trees. Each test builds a detached source tree in code, clones it
 * through Instantiate or InstantiateDetached, and checks the clone against the source. Register
 * must run on the runtime's types first, because a component whose class is not registered is left
 * out of the clone. Waking is tested as well: components stay asleep in a detached tree and run
 * Awake and OnEnable once it is attached, which is followed through a journal shared by the hooks.
 */
#include "platform/content/Instantiate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

class Marker : public Component {
 public:
  using Component::Component;
  int id = 0;
  static void Reflect(Reflector<Marker>& r) { r.Field("id", &Marker::id); }
};

// Not a component: it is reached only as a nested value, so the references inside it are found
// through its own Reflect.
struct Slot {
  Ref<Node> anchor;
  std::vector<Ref<Node>> extra;
  static void Reflect(Reflector<Slot>& r) {
    r.Field("anchor", &Slot::anchor);
    r.Field("extra", &Slot::extra);
  }
};

// Holds every shape a reference can take: direct, in a list, in a nested struct, in a list of
// structs; to nodes and to components; inside the cloned tree and outside it.
class Linker : public Component {
 public:
  using Component::Component;
  Ref<Node> self;
  Ref<Node> deep;
  Ref<Marker> marker;
  std::vector<Ref<Node>> list;
  Slot slot;
  std::vector<Slot> slots;
  Ref<Node> outside;
  Ref<Marker> outsideMarker;
  float value = 0.f;
  static void Reflect(Reflector<Linker>& r) {
    r.Field("self", &Linker::self);
    r.Field("deep", &Linker::deep);
    r.Field("marker", &Linker::marker);
    r.Field("list", &Linker::list);
    r.Field("slot", &Linker::slot);
    r.Field("slots", &Linker::slots);
    r.Field("outside", &Linker::outside);
    r.Field("outsideMarker", &Linker::outsideMarker);
    r.Field("value", &Linker::value);
  }
};

// Null outside the one test that sets it; the hooks then record nothing.
std::vector<std::string>* g_journal = nullptr;

class Journaled : public Component {
 public:
  using Component::Component;
  std::string label;
  // Starts at a value where no test places a node, and is not reflected, so what a clone holds
  // here can only come from its own Awake.
  glm::vec3 positionAtAwake{-1.f};
  static void Reflect(Reflector<Journaled>& r) { r.Field("label", &Journaled::label); }
  void Awake() override {
    positionAtAwake = GetNode().Position();
    if (g_journal) g_journal->push_back(label + ".Awake");
  }
  void OnEnable() override {
    if (g_journal) g_journal->push_back(label + ".OnEnable");
  }
};

// Not listed in Register, which is what the last test relies on.
class Unregistered : public Component {
 public:
  using Component::Component;
};

void Register(TypeRegistry& t) {
  t.RegisterComponent<Marker>("Marker");
  t.RegisterComponent<Linker>("Linker");
  t.RegisterComponent<Journaled>("Journaled");
}

Node* Detached(Runtime& rt, const std::string& name, Node* parent) {
  Node* n = rt.CreateDetachedNode(name);
  if (parent) n->SetParent(parent, false);
  return n;
}

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }
// q and -q are the same rotation, so the sign of the dot product is ignored. Both must be unit
// quaternions.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.f - 1e-5f; }

TEST(ContentClone, InnerReferencesPointAtTheCloneAndOuterOnesAreKept) {
  Runtime rt;
  Register(rt.Types());
  Node* outside = rt.CreateNode("Outside");
  auto* outsideMarker = outside->AddComponent<Marker>();
  outsideMarker->id = 9;

  Node* root = Detached(rt, "Root", nullptr);
  root->SetTag("Enemy");
  root->SetLayer(3);
  Node* a = Detached(rt, "A", root);
  Node* b = Detached(rt, "B", a);
  b->SetActive(false);
  b->SetLocalPosition({0, 0, 2});
  a->AddComponent<Marker>()->id = 1;
  auto* src = root->AddComponent<Linker>();
  src->self = root;
  src->deep = b;
  src->marker = a->GetComponent<Marker>();
  // Inner and outer targets share one list, so each element has to be judged by itself: a and b
  // are remapped, outside is kept.
  src->list = {a, b, outside};
  src->slot.anchor = b;
  src->slot.extra = {root, outside};
  // Slot 0 gets just an anchor and slot 1 just an extra, so unset references and empty lists are
  // cloned along the way.
  src->slots.resize(2);
  src->slots[0].anchor = a;
  src->slots[1].extra = {b};
  src->outside = outside;
  src->outsideMarker = outsideMarker;
  src->value = 4.5f;

  // The quaternion is given w first, so this is no rotation.
  Node* clone = Instantiate(root, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone, root);
  Node* ca = clone->Find("A");
  Node* cb = clone->Find("A/B");
  ASSERT_NE(ca, nullptr);
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(ca, a);
  EXPECT_EQ(clone->Tag(), "Enemy");
  EXPECT_EQ(clone->Layer(), 3);
  EXPECT_FALSE(cb->ActiveSelf());
  EXPECT_EQ(cb->LocalPosition(), glm::vec3(0, 0, 2));
  EXPECT_TRUE(Near(clone->Position(), {5, 0, 0}));
  EXPECT_FALSE(clone->IsDetached());
  EXPECT_EQ(ca->GetComponent<Marker>()->id, 1);

  auto* c = clone->GetComponent<Linker>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->self.Get(), clone);
  EXPECT_EQ(c->deep.Get(), cb);
  EXPECT_EQ(c->marker.Get(), ca->GetComponent<Marker>());
  ASSERT_EQ(c->list.size(), 3u);
  EXPECT_EQ(c->list[0].Get(), ca);
  EXPECT_EQ(c->list[1].Get(), cb);
  EXPECT_EQ(c->list[2].Get(), outside);
  EXPECT_EQ(c->slot.anchor.Get(), cb);
  ASSERT_EQ(c->slot.extra.size(), 2u);
  EXPECT_EQ(c->slot.extra[0].Get(), clone);
  EXPECT_EQ(c->slot.extra[1].Get(), outside);
  ASSERT_EQ(c->slots.size(), 2u);
  EXPECT_EQ(c->slots[0].anchor.Get(), ca);
  ASSERT_EQ(c->slots[1].extra.size(), 1u);
  EXPECT_EQ(c->slots[1].extra[0].Get(), cb);
  EXPECT_EQ(c->outside.Get(), outside);
  EXPECT_EQ(c->outsideMarker.Get(), outsideMarker);
  EXPECT_FLOAT_EQ(c->value, 4.5f);

  // The source is untouched: its references still lead into the source tree.
  EXPECT_EQ(src->self.Get(), root);
  EXPECT_EQ(src->list[1].Get(), b);
  EXPECT_EQ(src->slots[0].anchor.Get(), a);
  EXPECT_TRUE(root->IsDetached());
}

TEST(ContentClone, ComponentsWakeInCreationOrderOnlyOnceAttached) {
  std::vector<std::string> journal;
  g_journal = &journal;
  {
    Runtime rt;
    Register(rt.Types());
    Node* root = Detached(rt, "Root", nullptr);
    // The label can be set after AddComponent because a component in a detached tree has not woken
    // yet, and the hooks write the label.
    root->AddComponent<Journaled>()->label = "r1";
    root->AddComponent<Journaled>()->label = "r2";
    Node* a = Detached(rt, "A", root);
    a->AddComponent<Journaled>()->label = "a";
    Detached(rt, "B", a)->AddComponent<Journaled>()->label = "b";
    Node* off = Detached(rt, "Off", root);
    off->AddComponent<Journaled>()->label = "off";
    // Inactive in its own right, so its copy must stay asleep even in the attached clone: the
    // journal expected below has no entry for off.
    off->SetActive(false);
    Detached(rt, "C", root)->AddComponent<Journaled>()->label = "c";

    Node* clone = InstantiateDetached(root);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsDetached());
    EXPECT_TRUE(journal.empty()) << "a detached clone must stay asleep";
    for (Component* comp : clone->Components()) EXPECT_FALSE(comp->IsAwake());

    Node* parent = rt.CreateNode("Parent");
    parent->SetPosition({10, 0, 0});
    // The parent is moved and turned, so a position or rotation applied as local to it would miss
    // the world values checked below.
    parent->SetRotation(EulerToQuat({0, 90, 0}));
    const glm::quat want = EulerToQuat({0, 0, 30});
    ASSERT_TRUE(AttachAt(clone, {1, 2, 3}, want, parent));
    // Depth first in creation order: both components of the root, then A and its child B, then C,
    // each enabled right after it wakes.
    EXPECT_EQ(journal, (std::vector<std::string>{"r1.Awake", "r1.OnEnable", "r2.Awake", "r2.OnEnable", "a.Awake",
                                                 "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"}));
    EXPECT_EQ(clone->Parent(), parent);
    EXPECT_TRUE(Near(clone->Position(), {1, 2, 3}));
    EXPECT_TRUE(Near(clone->Rotation(), want));
    // Awake already saw the final place.
    EXPECT_TRUE(Near(clone->GetComponent<Journaled>()->positionAtAwake, {1, 2, 3}));
    // The source components never woke.
    for (Component* comp : root->Components()) EXPECT_FALSE(comp->IsAwake());
  }
  // The local journal is about to go out of scope. The runtime has already ended with the block
  // above, so none of its hooks can still write to it.
  g_journal = nullptr;
}

TEST(ContentClone, AnUnregisteredComponentIsLeftOutWithAnErrorNamingIt) {
  Runtime rt;
  Register(rt.Types());
  Node* root = Detached(rt, "Root", nullptr);
  root->AddComponent<Marker>()->id = 3;
  root->AddComponent<Unregistered>();
  LogCapture log;
  Node* clone = Instantiate(root);
  ASSERT_NE(clone, nullptr);
  // The one component left is the Marker: the clone goes ahead without the other instead of
  // failing.
  EXPECT_EQ(clone->Components().size(), 1u);
  EXPECT_EQ(clone->GetComponent<Marker>()->id, 3);
  EXPECT_EQ(clone->GetComponent<Unregistered>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Unregistered"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not registered"));
  EXPECT_EQ(clone->GetScene(), rt.ActiveScene());
}

}  // namespace
}  // namespace cg
