/*
 * Runs two node-tree helpers against a small Runtime: one gathers a node with everything below it,
 * the other destroys a node's children. The gathering test compares lists of names. The
 * destruction tests watch from inside, through components whose OnDestroy either writes the dying
 * node's name into a journal held by the test or destroys a sibling while the walk is still going
 * on.
 */
#include "common/TransformExtension.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

std::vector<std::string> Names(const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (Node* n : nodes) out.push_back(n->Name());
  return out;
}

std::vector<std::string> ChildNames(const Node& n) { return Names(n.Children()); }

// Records the order in which the children of a node go.
class DestroyProbe : public Component {
 public:
  // The journal is held by reference and must stay alive until the probe's OnDestroy has run.
  DestroyProbe(Node& n, std::vector<std::string>& journal) : Component(n), _journal(journal) {}
  void OnDestroy() override { _journal.push_back(GetNode().Name()); }

 private:
  std::vector<std::string>& _journal;
};

TEST(TransformExtension, AllDescendantsAreTheNodeThenDepthFirstInactiveIncluded) {
  //  root
  //  ├─ a
  //  │  ├─ a1 (inactive)
  //  │  │  └─ a1x
  //  │  └─ a2
  //  └─ b
  Runtime rt;
  Node* root = rt.CreateNode("root");
  Node* a = rt.CreateNode("a", root);
  Node* a1 = rt.CreateNode("a1", a);
  rt.CreateNode("a1x", a1);
  rt.CreateNode("a2", a);
  rt.CreateNode("b", root);
  // Only a1 is switched off. Its child a1x is inactive through its parent alone, so the walk must
  // filter on neither kind of inactivity.
  a1->SetActive(false);

  using Lines = std::vector<std::string>;
  EXPECT_EQ(Names(TransformExtension::GetAllDescendants(*root)), (Lines{"root", "a", "a1", "a1x", "a2", "b"}));
  EXPECT_EQ(Names(TransformExtension::GetAllDescendants(*a1)), (Lines{"a1", "a1x"}));
  Node* leaf = root->Find("b");
  EXPECT_EQ(TransformExtension::GetAllDescendants(*leaf), std::vector<Node*>{leaf});
}

TEST(TransformExtension, DestroyAllChildrenGoesLastToFirstNowOrAtFrameEnd) {
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "immediate" : "end of frame");
    Runtime rt;
    std::vector<std::string> journal;
    Node* parent = rt.CreateNode("parent");
    for (const char* name : {"c0", "c1", "c2"}) {
      Node* c = rt.CreateNode(name, parent);
      c->AddComponent<DestroyProbe>(journal);
      // Grandchildren carry no probe, so the journal shows just the direct children; their end is
      // checked by name below.
      rt.CreateNode(std::string(name) + "-grandchild", c);
    }

    TransformExtension::DestroyAllChildren(*parent, immediate);
    if (!immediate) {
      EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"c0", "c1", "c2"})) << "still there until the frame ends";
      EXPECT_TRUE(journal.empty());
      rt.Frame(1.0 / 30);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"c2", "c1", "c0"}));
    EXPECT_EQ(parent->ChildCount(), 0u);
    EXPECT_EQ(rt.FindNode("c0-grandchild"), nullptr);
    EXPECT_EQ(rt.FindNode("parent"), parent);
  }
}

// A child's OnDestroy that destroys its sibling at once must not leave the walk with a freed node.
class SiblingKiller : public Component {
 public:
  using Component::Component;
  void OnDestroy() override {
    if (Node* s = GetNode().Parent()->Find("c0")) GetRuntime().DestroyImmediate(s);
  }
};

TEST(TransformExtension, DestroyAllChildrenSurvivesCallbacksThatDestroySiblings) {
  Runtime rt;
  Node* parent = rt.CreateNode("parent");
  rt.CreateNode("c0", parent);
  // The walk goes last to first, so c1 dies first and takes c0 with it before the walk gets there.
  // With the killer on c0, nothing would be pulled from under the loop.
  rt.CreateNode("c1", parent)->AddComponent<SiblingKiller>();
  TransformExtension::DestroyAllChildren(*parent, true);
  EXPECT_EQ(parent->ChildCount(), 0u);
}

}  // namespace
}  // namespace cg
