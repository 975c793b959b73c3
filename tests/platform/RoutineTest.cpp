/*
 * Checks when routines started by a component resume, what stops them, and how the clock turns
 * frame lengths into game time and fixed steps. The component's coroutines write words to its log
 * around their waits; a test starts one, runs frames of chosen lengths and compares the log.
 * Frames of length 0.0 serve where the number of frames matters and time does not.
 */
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

// The coroutines write to members of the component itself, so resuming one after the component is
// destroyed would touch freed memory. The runtime has to drop them first.
class Host : public Component {
 public:
  using Component::Component;
  std::vector<std::string> log;

  Routine Seconds(double s) {
    log.push_back("begin");
    co_await WaitSeconds(s);
    log.push_back("scaled");
  }
  Routine RealSeconds(double s) {
    co_await WaitRealSeconds(s);
    log.push_back("real");
  }
  Routine Frames() {
    // Logs the frame number, so the test sees in which frame each part ran as well as in which
    // order.
    log.push_back("f" + std::to_string(GetTime().FrameCount()));
    co_await NextFrame();
    log.push_back("f" + std::to_string(GetTime().FrameCount()));
    co_await NextFrame();
    log.push_back("f" + std::to_string(GetTime().FrameCount()));
  }
  Routine Child(int id) {
    log.push_back("child" + std::to_string(id) + ".a");
    co_await NextFrame();
    log.push_back("child" + std::to_string(id) + ".b");
  }
  Routine Parent() {
    log.push_back("parent.a");
    co_await Child(1);
    log.push_back("parent.b");
    co_await Child(2);
    log.push_back("parent.c");
  }
  bool flag = false;
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    log.push_back("until");
  }
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) {
      co_await WaitFixedStep();
      log.push_back("step" + std::to_string(GetTime().FixedStepCount()));
    }
  }
  Routine Endless() {
    for (;;) {
      // Waits before it logs: starting it adds nothing, and each frame that resumes it adds one
      // tick.
      co_await NextFrame();
      log.push_back("tick");
    }
  }
};

struct RoutineFixture : ::testing::Test {
  // Must stay first: members are initialised in the order of declaration, and the node and the
  // host are made from the ones above them.
  Runtime rt;
  Node* node = rt.CreateNode("host");
  Host* host = node->AddComponent<Host>();
};

TEST_F(RoutineFixture, RunsAtOnceUpToItsFirstWaitAndContinuesOnTheNextFrames) {
  host->StartRoutine(host->Frames());
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0"}));
  rt.Frame(0.0);
  rt.Frame(0.0);
  // Two waits are used up after two frames. The third shows that a finished routine adds nothing
  // more.
  rt.Frame(0.0);
  EXPECT_EQ(host->log, (std::vector<std::string>{"f0", "f1", "f2"}));
  EXPECT_EQ(rt.RunningRoutineCount(), 0u);
}

TEST_F(RoutineFixture, TimeScaleZeroFreezesScaledWaitsAndFixedStepsButNotRealTime) {
  host->StartRoutine(host->Seconds(0.5));
  host->StartRoutine(host->RealSeconds(0.5));
  host->StartRoutine(host->Steps(100));
  rt.GetTime().SetTimeScale(0.f);
  for (int i = 0; i < 30; ++i) rt.Frame(0.05);  // 1.5 s real
  EXPECT_EQ(host->log, (std::vector<std::string>{"begin", "real"}));
  EXPECT_EQ(rt.GetTime().FixedStepCount(), 0u);
  EXPECT_DOUBLE_EQ(rt.GetTime().GameTime(), 0.0);

  rt.GetTime().SetTimeScale(1.f);
  for (int i = 0; i < 9; ++i) rt.Frame(0.05);  // 0.45 s of game time: not yet
  // Counts one word instead of comparing the whole log, because the fixed-step routine is adding
  // its own lines again.
  EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "scaled"), 0);
  rt.Frame(0.05);
  EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "scaled"), 1);
}

TEST_F(RoutineFixture, FixedStepWaitsResumeOncePerStep) {
  // Steps, not frames, resume this wait, so the first frame below must already add two entries.
  host->StartRoutine(host->Steps(3));
  rt.Frame(0.05);  // 2 steps, 0.01 carried over
  rt.Frame(0.01);  // third step
  EXPECT_EQ(host->log, (std::vector<std::string>{"step1", "step2", "step3"}));
}

TEST_F(RoutineFixture, ChildRoutinesRunToTheirEndBeforeTheParentGoesOn) {
  host->StartRoutine(host->Parent());
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent.a", "child1.a"}));
  // One frame carries the chain on: the first child ends, the parent resumes at once, and the
  // second child runs to its own wait.
  rt.Frame(0.0);
  EXPECT_EQ(host->log, (std::vector<std::string>{"parent.a", "child1.a", "child1.b", "parent.b", "child2.a"}));
  rt.Frame(0.0);
  EXPECT_EQ(host->log.back(), "parent.c");
}

TEST_F(RoutineFixture, WaitUntilChecksOncePerFrame) {
  host->StartRoutine(host->Until());
  rt.Frame(0.0);
  EXPECT_TRUE(host->log.empty());
  host->flag = true;
  rt.Frame(0.0);
  EXPECT_EQ(host->log, (std::vector<std::string>{"until"}));
}

TEST_F(RoutineFixture, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
  host->StartRoutine(host->Endless());
  rt.Frame(0.0);
  host->SetEnabled(false);
  rt.Frame(0.0);
  EXPECT_EQ(host->log.size(), 2u);  // a disabled component's routines go on
  host->SetEnabled(true);
  node->SetActive(false);
  rt.Frame(0.0);
  // Reactivating must not bring the routine back; it would have to be started anew.
  node->SetActive(true);
  rt.Frame(0.0);
  EXPECT_EQ(host->log.size(), 2u);  // stopped by the deactivation, not resumed by activation
  EXPECT_EQ(rt.RunningRoutineCount(), 0u);

  host->StartRoutine(host->Endless());
  rt.DestroyImmediate(node);
  rt.RunFrames(2, 0.0);  // must not touch the destroyed component
  EXPECT_EQ(rt.RunningRoutineCount(), 0u);
}

TEST_F(RoutineFixture, StopOneKeepsTheOthers) {
  RoutineHandle a = host->StartRoutine(host->Endless());
  host->StartRoutine(host->Endless());
  ASSERT_TRUE(a);
  host->StopRoutine(a);
  rt.Frame(0.0);
  // Both routines would have made two ticks in this frame; the single one comes from the routine
  // that was not stopped.
  EXPECT_EQ(host->log.size(), 1u);
  host->StopAllRoutines();
  rt.Frame(0.0);
  EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(RoutineFixture, AnInactiveComponentCannotStartRoutines) {
  node->SetActive(false);
  // A refused start gives a handle that tests false, and nothing is left counted as running.
  EXPECT_FALSE(host->StartRoutine(host->Endless()));
  EXPECT_EQ(rt.RunningRoutineCount(), 0u);
}

TEST(Clock, FixedStepsFollowScaledTimeAndTheFrameCap) {
  Runtime rt;
  rt.Frame(0.1);
  // 0.1 s holds five steps of 0.02 s. The next frame gives 0.08 * 0.5 = 0.04 s, two steps more.
  EXPECT_EQ(rt.GetTime().FixedStepCount(), 5u);
  rt.GetTime().SetTimeScale(0.5f);
  rt.Frame(0.08);  // 0.04 s of game time
  EXPECT_EQ(rt.GetTime().FixedStepCount(), 7u);
  EXPECT_NEAR(rt.GetTime().GameTime(), 0.14, 1e-9);
  EXPECT_NEAR(rt.GetTime().RealTime(), 0.18, 1e-9);
  rt.GetTime().SetTimeScale(1.f);
  rt.Frame(10.0);  // a stalled frame counts as maximumDeltaTime
  EXPECT_NEAR(rt.GetTime().GameTime(), 0.14 + 1.0 / 3.0, 1e-9);
  // The third of a second that was counted has room for 16 steps of 0.02 s, but ten is the limit
  // for one frame.
  EXPECT_EQ(rt.GetTime().FixedStepCount(), 7u + 10u);  // capped by maxFixedStepsPerFrame
}

}  // namespace
}  // namespace cg
