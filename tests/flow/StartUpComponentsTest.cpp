/*
 * Tests small helper components in a bare Runtime: the register of objects to clear away, the
 * delayed filling of pools, the switch between two UI roots and a camera's render target. Destroy
 * leaves an object alive until the end of the frame, so the tests hold handles and step one frame
 * before they expect it gone. Delays are checked by running simulated time to either side of the
 * moment.
 */
#include "flow/AlwaysActiveElements.h"
#include "flow/FlowTestSupport.h"
#include "flow/GarbageManager.h"
#include "flow/ObjectPoolPreload.h"
#include "flow/SetChild.h"

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "presentation/SetRes.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg::flowtest {
namespace {

TEST(GarbageManager, ClearCollectorReturnsPooledObjectsAndDestroysTheRest) {
  Runtime rt;
  auto* manager = rt.CreateNode("Garbage")->AddComponent<GarbageManager>();
  Node* source = rt.CreateDetachedNode("Shell");
  Node* pooled = rt.Pool().Spawn(source, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  Node* plain = rt.CreateNode("Debris");
  const Handle<Node> plainHandle(plain);
  Node* gone = rt.CreateNode("Gone");
  for (Node* n : {pooled, plain, gone}) GarbageManager::Add(n);
  GarbageManager::Add(pooled);  // registered twice: handed back once
  rt.DestroyImmediate(gone);
  // The entry of a destroyed node stays in the list with an empty handle, so the size is 4: pooled
  // twice, plain and gone.
  ASSERT_EQ(manager->garbage.size(), 4u);

  manager->ClearCollector();
  EXPECT_TRUE(manager->garbage.empty());
  EXPECT_FALSE(pooled->ActiveSelf());
  // Handing the same node back a second time would make this 2.
  EXPECT_EQ(rt.Pool().WaitingCount(source), 1u);
  EXPECT_TRUE(plainHandle) << "destroyed at the end of the frame, not at once";
  rt.Frame(kFrame);
  EXPECT_FALSE(plainHandle);
  EXPECT_EQ(rt.Pool().WaitingCount(source), 1u);
}

TEST(GarbageManager, WithoutAManagerObjectsAreNotTrackedAndOneWarningSaysSo) {
  Runtime rt;
  LogCapture log;
  GarbageManager::Add(rt.CreateNode("A"));
  GarbageManager::Add(rt.CreateNode("B"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no GarbageManager"));
}

TEST(GarbageManager, CompactingKeepsEachLiveObjectOnceInTheOrderItCameFirst) {
  Runtime rt;
  auto* manager = rt.CreateNode("Garbage")->AddComponent<GarbageManager>();
  std::vector<Node*> nodes;
  for (int i = 0; i < 40; ++i) nodes.push_back(rt.CreateNode("Piece"));
  // Each registered once in a shuffled order, then again and again; one destroyed on the way.
  std::vector<Node*> expected;
  for (int i = 0; i < 40; ++i) {
    // 7 and 40 share no factor, so i * 7 % 40 visits each index once in a mixed order.
    Node* n = nodes[static_cast<size_t>(i * 7 % 40)];
    GarbageManager::Add(n);
    if (n != nodes[5]) expected.push_back(n);
  }
  int adds = 40;
  // Goes on to 300 adds, past the compaction at 256. Node 5 comes up again at i = 22, is destroyed
  // at i = 60 and is skipped from i = 62 on, so its dangling pointer is not registered.
  for (int i = 0; adds < 300; ++i) {
    if (i == 60) rt.DestroyImmediate(nodes[5]);
    const size_t k = static_cast<size_t>((i * 11 + 3) % 40);
    if (k == 5 && i >= 60) continue;
    GarbageManager::Add(nodes[k]);
    ++adds;
  }
  // Compaction leaves the 39 live nodes, and the roughly 44 adds after it bring the list to about
  // 83, which is below 100.
  ASSERT_LT(manager->garbage.size(), 100u) << "a compaction ran at 256 entries";
  ASSERT_GE(manager->garbage.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(manager->garbage[i].Get(), expected[i]);
  }
}

TEST(GarbageManager, ObjectsBackInTheirPoolDoNotPileUpInTheRegister) {
  Runtime rt;
  auto* manager = rt.CreateNode("Garbage")->AddComponent<GarbageManager>();
  Node* source = rt.CreateDetachedNode("Cloud");
  // Clouds of a long stay in the menu: each spawned, registered and handed back by itself.
  for (int i = 0; i < 2000; ++i) {
    Node* n = rt.Pool().Spawn(source, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    GarbageManager::Add(n);
    rt.Pool().Despawn(n);
  }
  // If nodes waiting in their pool counted as live, their entries would outlast each compaction;
  // dropping them keeps the list below 300 after 2000 adds.
  EXPECT_LT(manager->garbage.size(), 300u);
  Node* live = rt.Pool().Spawn(source, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  GarbageManager::Add(live);
  manager->ClearCollector();
  EXPECT_FALSE(live->ActiveSelf()) << "a live one is still handed back";
}

// The two runs end at 0.4 s and 0.6 s, on either side of the half-second delay, and a time scale
// of 0 shows that the delay ignores game time. The third entry, index 2, has no template: it is
// skipped with a warning and does not stop the other two from being filled.
TEST(ObjectPoolPreload, FillsThePoolsHalfASecondOfRealTimeAfterStart) {
  Runtime rt;
  Node* bullet = rt.CreateDetachedNode("Bullet");
  Node* spark = rt.CreateDetachedNode("Spark");
  Node* n = rt.CreateNode("Preload");
  n->SetActive(false);
  auto* preload = n->AddComponent<ObjectPoolPreload>();
  preload->Objects = {{TemplateRef(bullet), 5}, {TemplateRef(spark), 2}, {TemplateRef(), 3}};
  n->SetActive(true);
  rt.GetTime().SetTimeScale(0.f);  // a paused game still fills its pools
  RunSeconds(rt, 0.4);
  EXPECT_EQ(rt.Pool().InstanceCount(bullet), 0u);
  LogCapture log;
  RunSeconds(rt, 0.2);
  EXPECT_EQ(rt.Pool().WaitingCount(bullet), 5u);
  EXPECT_EQ(rt.Pool().WaitingCount(spark), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "entry 2 names no template"));
}

TEST(ObjectPoolPreload, DoesNothingWhenDestroyedBeforeTheDelay) {
  Runtime rt;
  Node* bullet = rt.CreateDetachedNode("Bullet");
  Node* n = rt.CreateNode("Preload");
  n->SetActive(false);
  n->AddComponent<ObjectPoolPreload>()->Objects = {{TemplateRef(bullet), 5}};
  n->SetActive(true);
  rt.Frame(kFrame);
  rt.Destroy(n);
  RunSeconds(rt, 1.0);
  EXPECT_EQ(rt.Pool().InstanceCount(bullet), 0u);
}

TEST(AlwaysActiveElements, TurnSafeAreaShowsOneRootAndTheNewestInstanceWins) {
  Runtime rt;
  Node* safe = rt.CreateNode("Safe");
  Node* full = rt.CreateNode("Full");
  Node* first = rt.CreateNode("First");
  first->SetActive(false);
  auto* elements = first->AddComponent<AlwaysActiveElements>();
  elements->SafeArea = safe;
  elements->NotSafeArea = full;
  first->SetActive(true);
  elements->TurnSafeArea(true);
  EXPECT_TRUE(safe->ActiveSelf());
  EXPECT_FALSE(full->ActiveSelf());
  elements->TurnSafeArea(false);
  EXPECT_FALSE(safe->ActiveSelf());
  EXPECT_TRUE(full->ActiveSelf());

  auto* newer = rt.CreateNode("Second")->AddComponent<AlwaysActiveElements>();
  EXPECT_EQ(AlwaysActiveElements::I(), newer);
  // The older instance's node goes at the end of the frame and not at once, hence the handle and
  // the frame step before the check.
  const Handle<Node> old(first);
  rt.Frame(kFrame);
  EXPECT_FALSE(old);
  newer->TurnSafeArea(true);  // without roots: nothing to switch, nothing breaks
}

TEST(SetChild, PointsTheCameraAtTheSceneBufferAndBackWhenItIsTaken) {
  Runtime rt;
  SetRes::SceneBuffer = std::make_shared<RenderTexture>(270, 585, 24);
  Node* n = rt.CreateNode("SceneCamera");
  auto* camera = n->AddComponent<Camera>();
  n->AddComponent<SetChild>();
  EXPECT_EQ(camera->targetTexture, SetRes::SceneBuffer);
  // SetChild puts the buffer back within a frame, but only while the camera has no target; the
  // step with a target of its own shows the other side of that rule.
  camera->targetTexture.reset();
  rt.Frame(kFrame);
  EXPECT_EQ(camera->targetTexture, SetRes::SceneBuffer);
  auto own = std::make_shared<RenderTexture>(64, 64, 16);
  camera->targetTexture = own;
  rt.Frame(kFrame);
  EXPECT_EQ(camera->targetTexture, own) << "a camera with a target of its own keeps it";
  // The buffer is static and would otherwise still be set for tests that run later in the same
  // process.
  SetRes::SceneBuffer.reset();
}

}  // namespace
}  // namespace cg::flowtest
