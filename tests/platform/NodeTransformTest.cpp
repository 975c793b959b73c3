#include "platform/core/MathUtil.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Euler, AnglesApplyZThenXThenY) {
  // 90 degrees about Y turns forward (+Z) to the right (+X), and about X turns it down (-Y).
  ExpectVec(EulerToQuat({0, 90, 0}) * kForward, {1, 0, 0});
  ExpectVec(EulerToQuat({90, 0, 0}) * kForward, {0, -1, 0});
  ExpectVec(EulerToQuat({0, 0, 90}) * kRight, {0, 1, 0});
  // Z first, then X: a Z roll of 90 then an X pitch of 90 sends right to (0,0,1) pitched...
  const glm::quat q = EulerToQuat({30, 40, 50});
  const glm::quat manual = glm::angleAxis(glm::radians(40.f), kUp) * glm::angleAxis(glm::radians(30.f), kRight) *
                           glm::angleAxis(glm::radians(50.f), kForward);
  EXPECT_NEAR(std::abs(glm::dot(q, manual)), 1.f, 1e-5f);
}

TEST(Euler, RoundTripsIntoTheZeroTo360Range) {
  const glm::vec3 cases[] = {{10, 20, 30}, {-10, 200, 350}, {80, 0, 0}, {0, 0, 0}, {45, 135, 270}};
  for (const auto& c : cases) {
    const glm::vec3 e = QuatToEuler(EulerToQuat(c));
    EXPECT_NEAR(AngleBetween(EulerToQuat(e), EulerToQuat(c)), 0.f, 0.05f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.f);
      EXPECT_LT(e[i], 360.f);
    }
  }
  ExpectVec(QuatToEuler(EulerToQuat({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

TEST(NodeTransform, WorldFollowsTheParentChainAndStaysCachedCorrectly) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b", a);
  Node* c = rt.CreateNode("c", b);
  a->SetLocalPosition({10, 0, 0});
  a->SetLocalEulerAngles({0, 90, 0});
  b->SetLocalPosition({0, 0, 5});  // 5 forward of a, which faces +X
  b->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({0, 1, 1});
  ExpectVec(b->Position(), {15, 0, 0});
  ExpectVec(c->Position(), {17, 2, 0});
  // Changing the root after the children were cached must reach the grandchild.
  a->SetLocalPosition({0, 0, 0});
  ExpectVec(c->Position(), {7, 2, 0});
  ExpectVec(c->InverseTransformPoint(c->Position()), {0, 0, 0});
  ExpectVec(c->LossyScale(), {2, 2, 2});
}

TEST(NodeTransform, ReparentingKeepsWorldPoseOrLocalPoseOnRequest) {
  Runtime rt;
  Node* p = rt.CreateNode("p");
  p->SetLocalPosition({0, 5, 0});
  p->SetLocalEulerAngles({0, 0, 90});
  Node* n = rt.CreateNode("n");
  n->SetLocalPosition({1, 2, 3});
  n->SetParent(p, true);
  ExpectVec(n->Position(), {1, 2, 3});
  Node* m = rt.CreateNode("m");
  m->SetLocalPosition({1, 0, 0});
  m->SetParent(p, false);
  ExpectVec(m->LocalPosition(), {1, 0, 0});
  ExpectVec(m->Position(), {0, 6, 0});
  // A node cannot become its own descendant.
  p->SetParent(m);
  EXPECT_EQ(p->Parent(), nullptr);
}

TEST(NodeHierarchy, FindSiblingsAndTags) {
  Runtime rt;
  Node* root = rt.CreateNode("root");
  Node* x = rt.CreateNode("x", root);
  Node* y = rt.CreateNode("y", root);
  Node* deep = rt.CreateNode("deep", y);
  deep->SetTag("Enemy");
  EXPECT_EQ(root->Find("y/deep"), deep);
  EXPECT_EQ(root->Find("y/none"), nullptr);
  EXPECT_EQ(root->FindDescendant("deep"), deep);
  EXPECT_EQ(deep->Path(), "root/y/deep");
  EXPECT_EQ(rt.FindWithTag("Enemy"), deep);
  y->SetAsFirstSibling();
  EXPECT_EQ(root->Child(0), y);
  EXPECT_EQ(x->SiblingIndex(), 1);
  y->SetActive(false);
  EXPECT_EQ(rt.FindWithTag("Enemy"), nullptr);  // inactive nodes are not found
}

}  // namespace
}  // namespace cg
