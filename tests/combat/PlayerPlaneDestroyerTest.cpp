// The player plane's pieces break off one per hit as the health falls, in threshold order, and a
// reset puts them all back with a new breaking order.
#include "app/GameTypes.h"
#include "combat/PlayerPlaneDestroyer.h"
#include "combat/PlayerPlanePart.h"
#include "level/AILevelController.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cg {
namespace {

constexpr double kFrame = 0.02;

// Builds a small plane under an inactive root, so that its pieces, flags and lists are set before
// the scene goes active. The tests then report health percentages to the destroyer and read the
// result from the pieces themselves.
struct Plane {
  explicit Plane(int normalPieces, bool withDirector = true) {
    RegisterGameTypes(rt.Types());
    Node* root = rt.CreateNode("Scene");
    root->SetActive(false);
    if (withDirector) rt.CreateNode("WaveDirector", root)->AddComponent<AILevelController>();
    model = rt.CreateNode("Plane", root);
    destroyer = model->AddComponent<PlayerPlaneDestroyer>();
    for (int i = 0; i < normalPieces; ++i) {
      Node* n = rt.CreateNode("Piece" + std::to_string(i), model);
      n->SetLocalPosition({static_cast<float>(i), 1.f, 0.f});
      PlayerPlanePart* p = n->AddComponent<PlayerPlanePart>();
      // Spreads the thresholds evenly between 0 and 100 without reaching either end: four pieces
      // get 20, 40, 60 and 80, two get about 33.3 and 66.7.
      p->DestroyOnHealthPercent = static_cast<float>(i + 1) / static_cast<float>(normalPieces + 1) * 100.f;
      pieces.push_back(p);
    }
    Node* v = rt.CreateNode("Fuselage", model);
    vital = v->AddComponent<PlayerPlanePart>();
    vital->IsVitalPart = true;
    // Comes after IsVitalPart is set, because the pieces are sorted into the two lists by kind
    // here.
    destroyer->GetAllParts();
    root->SetActive(true);
    rt.Frame(kFrame);
  }
  // The pieces broken off so far, by threshold.
  std::vector<float> Broken() const {
    // Rounding to thousandths lets the computed thresholds compare equal to literals such as 60.
    // Sorting makes the result independent of which piece holds which threshold, since a reset
    // deals them out anew.
    std::vector<float> out;
    for (const PlayerPlanePart* p : pieces)
      if (p->IsDamaged) out.push_back(std::round(p->DestroyOnHealthPercent * 1000.f) / 1000.f);
    std::sort(out.begin(), out.end());
    return out;
  }
  void Reset() {
    destroyer->ResetParts();
    // Ten frames, 0.2 s of game time, pass before a caller looks at the plane again.
    for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
  }

  // Owns the scene. The pointers below only borrow from it, and the tests keep reading pieces
  // through them after they have broken off.
  Runtime rt;
  Node* model = nullptr;
  PlayerPlaneDestroyer* destroyer = nullptr;
  std::vector<PlayerPlanePart*> pieces;
  PlayerPlanePart* vital = nullptr;
};

TEST(PlayerPlaneDestroyer, GetAllPartsSortsPiecesIntoNormalAndVital) {
  Plane p(3);
  EXPECT_EQ(p.destroyer->PlayerPlaneNormalParts.size(), 3u);
  ASSERT_EQ(p.destroyer->PlayerPlaneVitalParts.size(), 1u);
  EXPECT_EQ(p.destroyer->PlayerPlaneVitalParts[0].Get(), p.vital);
}

// Health percentages reported one hit after another, and the thresholds broken after each.
struct BreakCase {
  const char* name;
  std::vector<float> hits;
  // One entry per hit, each listing in ascending order everything broken so far, not just the
  // newest piece.
  std::vector<std::vector<float>> brokenAfter;
};

class BreakingOrder : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakingOrder, OnePiecePerHitLowestThresholdAboveTheHealthFirst) {
  const BreakCase& c = GetParam();
  Plane p(4);
  p.Reset();  // a new breaking order: thresholds 20, 40, 60, 80 in some assignment
  for (size_t i = 0; i < c.hits.size(); ++i) {
    p.destroyer->SetHealthPercent(c.hits[i]);
    EXPECT_EQ(p.Broken(), c.brokenAfter[i]) << c.name << ", after the hit to " << c.hits[i] << " %";
  }
  // Holds even in the case that ends at 0 %: the vital part never takes a turn in the breaking
  // order.
  EXPECT_FALSE(p.vital->IsDamaged);
  EXPECT_TRUE(p.vital->GetNode().ActiveInHierarchy());
}

// A drop to 10 % passes all four thresholds at once but breaks only the 20 piece; the hits to 8, 6
// and 4 then take 40, 60 and 80. In the steady fall, 79 lies only below 80, so that piece goes
// first, and the last hit to 0 finds nothing left to break.
INSTANTIATE_TEST_SUITE_P(
    Table, BreakingOrder,
    ::testing::Values(BreakCase{"above every threshold", {90.f}, {{}}},
                      BreakCase{"below the highest", {90.f, 70.f}, {{}, {80.f}}},
                      BreakCase{"one deep hit, then three more", {10.f, 8.f, 6.f, 4.f},
                                {{20.f}, {20.f, 40.f}, {20.f, 40.f, 60.f}, {20.f, 40.f, 60.f, 80.f}}},
                      BreakCase{"steady fall", {79.f, 59.f, 39.f, 19.f, 0.f},
                                {{80.f}, {60.f, 80.f}, {40.f, 60.f, 80.f}, {20.f, 40.f, 60.f, 80.f}, {20.f, 40.f, 60.f, 80.f}}}));

TEST(PlayerPlaneDestroyer, BrokenPieceIsThrownOffWithARigidBody) {
  Plane p(2);
  // 50 % lies between the two thresholds, so only the piece at about 66.7 breaks.
  p.destroyer->SetHealthPercent(50.f);
  const auto& broken = *std::find_if(p.pieces.begin(), p.pieces.end(), [](auto* x) { return x->IsDamaged; });
  EXPECT_EQ(broken->GetNode().Parent(), nullptr) << "unparented";
  EXPECT_NE(broken->GetNode().GetComponent<RigidBody>(), nullptr);
}

TEST(PlayerPlaneDestroyer, PlaneWithoutNormalPiecesNeverLosesAnything) {
  Plane p(0);
  for (float h : {80.f, 40.f, 0.f}) p.destroyer->SetHealthPercent(h);
  EXPECT_FALSE(p.vital->IsDamaged);
  // A piece thrown off loses its parent, so still hanging on the model shows that the fuselage
  // stayed in place.
  EXPECT_EQ(p.vital->GetNode().Parent(), p.model);
}

TEST(PlayerPlaneDestroyer, ResetPutsEveryPieceBackWithANewPermutationOfTheThresholds) {
  Plane p(4);
  // Taken before the first hit, while the positions are still relative to the model. Each piece
  // has its own x, so two pieces put back in swapped places would show.
  std::vector<glm::vec3> authored;
  for (auto* piece : p.pieces) authored.push_back(piece->GetNode().LocalPosition());
  // Each value falls just below one more threshold (80, 60, 40, 20), so four hits break all four
  // pieces.
  for (float h : {70.f, 50.f, 30.f, 10.f}) p.destroyer->SetHealthPercent(h);
  ASSERT_EQ(p.Broken().size(), 4u);
  p.rt.Frame(kFrame);
  p.Reset();
  std::vector<float> thresholds;
  for (size_t i = 0; i < p.pieces.size(); ++i) {
    PlayerPlanePart* piece = p.pieces[i];
    EXPECT_FALSE(piece->IsDamaged);
    EXPECT_TRUE(piece->GetNode().ActiveInHierarchy());
    EXPECT_EQ(piece->GetNode().Parent(), p.model);
    EXPECT_EQ(piece->GetNode().LocalPosition(), authored[i]);
    EXPECT_EQ(piece->GetNode().GetComponent<RigidBody>(), nullptr);
    thresholds.push_back(std::round(piece->DestroyOnHealthPercent * 1000.f) / 1000.f);
  }
  std::sort(thresholds.begin(), thresholds.end());
  // Compares only the set of values: none may be lost or doubled, whichever piece now holds which.
  EXPECT_EQ(thresholds, (std::vector<float>{20.f, 40.f, 60.f, 80.f}));
  // The list is in breaking order again: lowest threshold first.
  for (size_t i = 0; i + 1 < p.destroyer->PlayerPlaneNormalParts.size(); ++i)
    EXPECT_LT(p.destroyer->PlayerPlaneNormalParts[i]->DestroyOnHealthPercent,
              p.destroyer->PlayerPlaneNormalParts[i + 1]->DestroyOnHealthPercent);
}

}  // namespace
}  // namespace cg
