#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

// Every hook appends "<name>.<Hook>" to one shared journal, so a test compares the order of calls
// actually observed with the order expected.
struct Journal {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Probe : public Component {
 public:
  Probe(Node& n, Journal& j, std::string name) : Component(n), journal(j), tag(std::move(name)) {}
  void Awake() override { journal.Add(tag + ".Awake"); }
  void OnEnable() override { journal.Add(tag + ".OnEnable"); }
  void Start() override { journal.Add(tag + ".Start"); }
  void FixedUpdate() override { journal.Add(tag + ".FixedUpdate"); }
  void Update() override {
    journal.Add(tag + ".Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { journal.Add(tag + ".LateUpdate"); }
  void OnDisable() override { journal.Add(tag + ".OnDisable"); }
  void OnDestroy() override { journal.Add(tag + ".OnDestroy"); }
  Journal& journal;
  std::string tag;
  std::function<void()> onUpdate;
};

// Only Update: must not be visited by the fixed or late lists.
class Idle : public Component {
 public:
  using Component::Component;
};

class Ticker : public Component {
 public:
  using Component::Component;
  void Update() override { ++updates; }
  int updates = 0;
};

using Lines = std::vector<std::string>;

TEST(SceneLifecycle, HooksRunInCreationOrderThroughAFrame) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  a->AddComponent<Probe>(j, "A");
  b->AddComponent<Probe>(j, "B");
  a->AddComponent<Probe>(j, "A2");
  EXPECT_EQ(j.Take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A2.Awake", "A2.OnEnable"}));

  rt.Frame(0.02);  // exactly one fixed step
  EXPECT_EQ(j.Take(), (Lines{"A.Start", "B.Start", "A2.Start", "A.FixedUpdate", "B.FixedUpdate", "A2.FixedUpdate",
                             "A.Update", "B.Update", "A2.Update", "A.LateUpdate", "B.LateUpdate",
                             "A2.LateUpdate"}));
}

TEST(SceneLifecycle, AwakeWaitsForActivationAndDisabledComponentsGetNoStart) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetActive(false);
  auto* p = n->AddComponent<Probe>(j, "P");
  EXPECT_TRUE(j.Take().empty());
  p->SetEnabled(false);
  n->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"P.Awake"}));
  rt.Frame(0.0);
  EXPECT_TRUE(j.Take().empty());
  p->SetEnabled(true);
  EXPECT_EQ(j.Take(), (Lines{"P.OnEnable"}));
  rt.Frame(0.0);
  EXPECT_EQ(j.Take(), (Lines{"P.Start", "P.Update", "P.LateUpdate"}));
}

TEST(SceneLifecycle, DeactivatingAParentDisablesTheSubtreeAndKeepsInactiveChildrenInactive) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* root = rt.CreateNode("root");
  Node* child = rt.CreateNode("child", root);
  Node* off = rt.CreateNode("off", root);
  off->SetActive(false);
  child->AddComponent<Probe>(j, "C");
  off->AddComponent<Probe>(j, "O");
  j.Take();
  root->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_EQ(j.Take(), (Lines{"C.OnDisable"}));
  root->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"C.OnEnable"}));
  EXPECT_FALSE(off->ActiveInHierarchy());
}

TEST(SceneLifecycle, ComponentsAddedDuringUpdateStartNextFrameAndDestroyedOnesAreSkipped) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* n = rt.CreateNode("n");
  auto* first = n->AddComponent<Probe>(j, "First");
  auto* victim = n->AddComponent<Probe>(j, "Victim");
  rt.Frame(0.0);
  j.Take();
  // First, in its Update, destroys the component after it at once and adds a new one.
  first->onUpdate = [&] {
    rt.DestroyImmediate(victim);
    n->AddComponent<Probe>(j, "New");
    first->onUpdate = nullptr;
  };
  rt.Frame(0.0);
  EXPECT_EQ(j.Take(), (Lines{"First.Update", "Victim.OnDisable", "Victim.OnDestroy", "New.Awake", "New.OnEnable",
                             "First.LateUpdate"}));
  rt.Frame(0.0);
  EXPECT_EQ(j.Take(), (Lines{"New.Start", "First.Update", "New.Update", "First.LateUpdate", "New.LateUpdate"}));
}

TEST(SceneLifecycle, DeferredDestroyWaitsForTheEndOfTheFrame) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* n = rt.CreateNode("n");
  Node* child = rt.CreateNode("child", n);
  auto* p = n->AddComponent<Probe>(j, "P");
  child->AddComponent<Probe>(j, "C");
  Handle<Node> h(n);
  rt.Frame(0.0);
  j.Take();
  p->onUpdate = [&] { rt.Destroy(n); };
  rt.Frame(0.0);
  // Still updated and late-updated in the frame of the call; disabled and destroyed at its end,
  // the whole tree disabled before anything is destroyed.
  EXPECT_EQ(j.Take(), (Lines{"P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable", "C.OnDisable",
                             "P.OnDestroy", "C.OnDestroy"}));
  EXPECT_FALSE(h);
  EXPECT_EQ(rt.ActiveScene()->Roots().size(), 0u);
}

TEST(SceneLifecycle, OnlyComponentsThatOverrideAHookAreVisited) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->AddComponent<Idle>();
  auto* t = n->AddComponent<Ticker>();
  rt.RunFrames(3, 0.0);
  EXPECT_EQ(t->updates, 3);
  EXPECT_EQ(rt.UpdateListSize(), 1u);
}

TEST(SceneLifecycle, DetachedTreesStayAsleepUntilAttached) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  Node* tmpl = rt.CreateDetachedNode("tmpl");
  Node* inner = rt.CreateNode("inner", tmpl);
  inner->AddComponent<Probe>(j, "I");
  EXPECT_TRUE(tmpl->IsDetached());
  EXPECT_FALSE(inner->ActiveInHierarchy());
  rt.Frame(0.0);
  EXPECT_TRUE(j.Take().empty());
  rt.ActiveScene()->AddRoot(tmpl);
  EXPECT_EQ(j.Take(), (Lines{"I.Awake", "I.OnEnable"}));
  EXPECT_EQ(inner->GetScene(), rt.ActiveScene());
}

TEST(SceneLifecycle, SingleLoadKeepsPersistentNodesAndAdditiveLoadKeepsTheActiveScene) {
  Journal j;  // declared first: the runtime's teardown still writes to it
  Runtime rt;
  rt.RegisterSceneBuilder("Menu", [&](Scene& s) { s.CreateNode("menuRoot")->AddComponent<Probe>(j, "M"); });
  rt.RegisterSceneBuilder("Extra", [&](Scene& s) { s.CreateNode("extraRoot"); });
  Node* keep = rt.CreateNode("keep");
  keep->AddComponent<Probe>(j, "K");
  rt.CreateNode("lost")->AddComponent<Probe>(j, "L");
  rt.DontDestroyOnLoad(keep);
  j.Take();

  rt.LoadScene("Menu", LoadMode::Single);
  EXPECT_TRUE(rt.IsSceneLoadedOrLoading("Menu"));
  EXPECT_EQ(rt.FindScene("Menu"), nullptr);  // queued until the end of the frame
  rt.Frame(0.0);
  Lines got = j.Take();
  EXPECT_EQ(got, (Lines{"K.Start", "L.Start", "K.Update", "L.Update", "K.LateUpdate", "L.LateUpdate", "L.OnDisable",
                        "L.OnDestroy", "M.Awake", "M.OnEnable"}));
  ASSERT_NE(rt.FindScene("Menu"), nullptr);
  EXPECT_EQ(rt.ActiveScene()->Name(), "Menu");
  EXPECT_TRUE(keep->ActiveInHierarchy());
  EXPECT_EQ(rt.FindNode("lost"), nullptr);

  Scene* extra = rt.LoadSceneNow("Extra", LoadMode::Additive);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(rt.ActiveScene()->Name(), "Menu");
  EXPECT_NE(rt.FindNode("extraRoot"), nullptr);
  EXPECT_EQ(rt.LoadSceneNow("Nowhere", LoadMode::Additive), nullptr);
}

TEST(SceneLifecycle, HandlesDoNotOutliveTheirObjectEvenWhenTheSlotIsReused) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Handle<Node> ha(a);
  rt.DestroyImmediate(a);
  Node* b = rt.CreateNode("b");  // likely reuses a's slot
  EXPECT_FALSE(ha);
  EXPECT_EQ(Handle<Node>(b).Get(), b);
}

}  // namespace
}  // namespace cg
