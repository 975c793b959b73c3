// Tween engine behaviour, checked against values worked out by hand from the easing formulas
// (linear unless a test says otherwise) and against the order of calls actually observed.
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cg {
namespace {

// An absolute tolerance, not a relative one. The coordinates checked with it stay around 100 or
// below, where neighbouring floats are about 8e-6 apart, so rounding summed over some frames fits
// inside it.
constexpr float kTol = 1e-4f;

// Runs frames of at most a quarter second (the runtime caps longer ones) until game time reaches t.
void AdvanceTo(Runtime& rt, double t) {
  while (rt.GetTime().GameTime() < t - 1e-9) rt.Frame(std::min(0.25, t - rt.GetTime().GameTime()));
}

// Compares axis by axis with non-fatal checks, so one failure still reports the other axes. A tol
// of 0 demands exact equality, which the kill tests use to show that nothing was written at all.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(Tween, MoveReadsStartAtStartAndLandsBeforeItsCallback) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetLocalPosition({1, 0, 0});
  // Starts at a value the tween never passes through, so the later check fails if the callback
  // does not run or runs before the final position is written.
  glm::vec3 seenInCallback{-1.f};
  int completions = 0;
  Tween t = rt.Tweens().MoveLocal(n, {11, 4, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] {
    seenInCallback = n->LocalPosition();
    ++completions;
  });
  AdvanceTo(rt, 0.25);
  // A quarter of the way from (1, 0, 0) to (11, 4, 0): x = 1 + 10 * 0.25 = 3.5 and y = 4 * 0.25 =
  // 1.
  ExpectVec(n->LocalPosition(), {3.5f, 1.f, 0.f});
  EXPECT_TRUE(t.IsActive());
  AdvanceTo(rt, 1.0);
  ExpectVec(n->LocalPosition(), {11, 4, 0});
  ExpectVec(seenInCallback, {11, 4, 0});
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  // Further frames show that an ended tween neither calls back again nor stays in the active
  // count.
  rt.RunFrames(5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

TEST(Tween, EaseShapesTheMotion) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  rt.Tweens().MoveLocal(n, {10, 0, 0}, 2.f).SetEase(Ease::OutQuad);
  AdvanceTo(rt, 0.5);  // t = 0.25: 1 - 0.75^2
  EXPECT_NEAR(n->LocalPosition().x, 10 * (1 - 0.5625), kTol);
  // The default ease is OutQuad too.
  Node* m = rt.CreateNode("m");
  // Made when game time is already 0.5, so advancing to 1.0 covers half of its duration: 1 - 0.5^2
  // = 0.75. A linear default would give 5 instead of 7.5.
  rt.Tweens().MoveLocal(m, {10, 0, 0}, 1.f);
  AdvanceTo(rt, 1.0);
  EXPECT_NEAR(m->LocalPosition().x, 10 * 0.75, kTol);
}

// The parent is both moved and turned, so world and local values differ. A tween that mixed up the
// two spaces would miss the expected positions and angles.
TEST(Tween, WorldMoveRotateAndScale) {
  Runtime rt;
  Node* parent = rt.CreateNode("parent");
  parent->SetLocalPosition({100, 0, 0});
  parent->SetLocalRotation(EulerToQuat({0, 90, 0}));
  Node* child = rt.CreateNode("child", parent);
  rt.Tweens().Move(child, {100, 0, 10}, 1.f).SetEase(Ease::Linear);
  rt.Tweens().Rotate(child, glm::quat(1, 0, 0, 0), 1.f).SetEase(Ease::Linear);  // world identity
  rt.Tweens().Scale(child, 3.f, 1.f).SetEase(Ease::Linear);
  AdvanceTo(rt, 0.5);
  ExpectVec(child->Position(), {100, 0, 5});
  // The child starts with the parent's 90 degree turn about y and heads for world identity, so
  // halfway it stands at 45. Its local rotation meanwhile goes from identity to the inverse of the
  // parent's.
  EXPECT_NEAR(AngleBetween(child->Rotation(), EulerToQuat({0, 45, 0})), 0.f, 0.05f);
  ExpectVec(child->LocalScale(), {2, 2, 2});
  AdvanceTo(rt, 1.0);
  ExpectVec(child->Position(), {100, 0, 10});
  EXPECT_NEAR(AngleBetween(child->Rotation(), glm::quat(1, 0, 0, 0)), 0.f, 0.05f);
}

TEST(Tween, AxisMaskLeavesOtherAxesToOthers) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  // The 99s are bait: with only X in the mask, the y and z of the target must have no effect.
  rt.Tweens().MoveLocal(n, {10, 99, 99}, 1.f, AxisMask::X).SetEase(Ease::Linear);
  rt.Frame(0.25);
  // Passes x back unchanged and writes only the other axes. If the tween wrote the whole vector,
  // the next frame would overwrite 7 and -3.
  n->SetLocalPosition({n->LocalPosition().x, 7, -3});  // a script drives y and z meanwhile
  AdvanceTo(rt, 0.5);
  ExpectVec(n->LocalPosition(), {5, 7, -3});
}

TEST(Tween, RelativeEndIsAnOffsetFromTheStart) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetLocalPosition({5, 1, 0});
  n->SetLocalEulerAngles({0, 30, 0});
  // Both tweens keep the default ease, which does not matter here because only the end is checked:
  // (5, 1, 0) + (1, 0, 2) = (6, 1, 2), and 30 + 40 = 70 degrees.
  rt.Tweens().MoveLocal(n, {1, 0, 2}, 1.f).SetRelative();
  rt.Tweens().RotateLocal(n, {0, 40, 0}, 1.f, RotateMode::FastBeyond360).SetRelative();
  AdvanceTo(rt, 1.0);
  ExpectVec(n->LocalPosition(), {6, 1, 2});
  EXPECT_NEAR(n->LocalEulerAngles().y, 70.f, 0.01f);
}

// Two moves with different lengths and eases overlap on one node. The sum only holds if each adds
// its own change since the last frame to the current position instead of writing an absolute one.
TEST(Tween, AdditiveMovesOnOneNodeSum) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  const glm::vec3 start{5, 0, 0}, d1{2, 0, 0}, d2{-0.5f, 3, 0};
  n->SetLocalPosition(start);
  rt.Tweens().MoveLocalBy(n, d1, 1.f).SetEase(Ease::InQuad);
  rt.Tweens().MoveLocalBy(n, d2, 0.6f).SetEase(Ease::OutCubic);
  // At t = 0.2, for example, a = 0.04 and b = 1 - (2/3)^3, about 0.704, so x is about 5 + 0.08 -
  // 0.352 = 4.728. The min in b holds the shorter move at its full offset after 0.6 s while the
  // other goes on.
  for (double t : {0.2, 0.4, 0.6, 0.8, 1.0}) {
    AdvanceTo(rt, t);
    const double a = t * t;                                        // InQuad(t / 1)
    const double b = 1 - std::pow(1 - std::min(1.0, t / 0.6), 3);  // OutCubic(t / 0.6)
    ExpectVec(n->LocalPosition(), start + d1 * float(a) + d2 * float(b));
  }
  // Tighter than the checks along the way: once both moves have ended, their per-frame steps must
  // add up to the full offsets without drift.
  ExpectVec(n->LocalPosition(), start + d1 + d2, 1e-5f);
}

TEST(Tween, AdditiveTweensCombineWithOtherMotion) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  // Both turns are about z, so they add up to 30 + 60 = 90 degrees in whatever order the steps are
  // applied.
  rt.Tweens().RotateLocalBy(n, {0, 0, 30}, 1.f).SetEase(Ease::Linear);
  rt.Tweens().RotateLocalBy(n, {0, 0, 60}, 0.5f).SetEase(Ease::Linear);
  rt.Tweens().MoveLocalBy(n, {0, -6, 0}, 1.f).SetEase(Ease::Linear);
  for (int i = 0; i < 10; ++i) {
    rt.Frame(0.1);
    // Builds on the current position after the tween has moved it. Ten steps of 1 must survive
    // next to the tween's -6 on y, which an absolute write from the tween would undo.
    n->SetLocalPosition(n->LocalPosition() + glm::vec3(1, 0, 0));  // a script moving it too
  }
  EXPECT_NEAR(AngleBetween(n->LocalRotation(), EulerToQuat({0, 0, 90})), 0.f, 0.02f);
  ExpectVec(n->LocalPosition(), {10, -6, 0});
  // Turns by more than 360 degrees are whole turns, not folded away.
  Node* m = rt.CreateNode("m");
  // Half of 450 is 225. Had the turn been folded to 90 first, the halfway angle would be 45.
  rt.Tweens().RotateLocalBy(m, {0, 450, 0}, 1.f).SetEase(Ease::Linear);
  // The clock already stands at about 1 s from the loop above, so the target time is taken from
  // now.
  AdvanceTo(rt, rt.GetTime().GameTime() + 0.5);
  EXPECT_NEAR(AngleBetween(m->LocalRotation(), EulerToQuat({0, 225, 0})), 0.f, 0.05f);
}

// From 350 to 10 the short way is 20 degrees through 0, so the angle must stay within 10 degrees
// of 0 in all frames. The long way round would break that bound at once.
TEST(Tween, FastRotationTakesTheShortWay) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetLocalEulerAngles({0, 350, 0});
  rt.Tweens().RotateLocal(n, {0, 10, 0}, 1.f).SetEase(Ease::Linear);
  for (int i = 1; i <= 10; ++i) {
    rt.Frame(0.1);
    // The angle may read back as 354 or as -6. DeltaAngle from 0 turns either into the same signed
    // offset, which the checks below rely on.
    const float y = n->LocalEulerAngles().y;
    EXPECT_LE(std::abs(DeltaAngle(0.f, y)), 10.f + 0.01f) << "frame " << i << " y " << y;
    if (i == 5) {
      EXPECT_NEAR(DeltaAngle(0.f, y), 0.f, 0.01f);
    }
    if (i == 8) {
      // Eight tenths of the 20 degrees, counted from -10: -10 + 16 = 6.
      EXPECT_NEAR(DeltaAngle(0.f, y), 6.f, 0.01f);
    }
  }
}

TEST(Tween, BeyondThreeSixtyCountsWholeTurns) {
  struct Case {
    RotateMode mode;
    float target;
    float duration;
    double at;
    float unwrapped;  // degrees turned by then, counted frame by frame
  };
  const Case cases[] = {
      {RotateMode::FastBeyond360, 720.f, 2.f, 0.5, 180.f},
      {RotateMode::FastBeyond360, 720.f, 2.f, 1.0, 360.f},
      {RotateMode::FastBeyond360, 720.f, 2.f, 2.0, 720.f},
      {RotateMode::FastBeyond360, 10800.f, 120.f, 120.0, 10800.f},  // 30 turns at 90 degrees a second
      {RotateMode::Fast, 720.f, 2.f, 1.0, 0.f},                      // the same target the short way: no turn
  };
  for (const Case& c : cases) {
    Runtime rt;
    Node* n = rt.CreateNode("n");
    rt.Tweens().RotateLocal(n, {0, c.target, 0}, c.duration, c.mode).SetEase(Ease::Linear);
    // Sums the signed change between frames, because an angle read from the node cannot show whole
    // turns. This works only while a frame turns less than 180 degrees: the fastest case makes 360
    // a second, 12 per frame.
    double turned = 0.0;
    float last = 0.f;
    // The small margin absorbs rounding in the summed 1/30 s steps. Without it an extra frame
    // could run and add 12 degrees to a case that is checked midway.
    while (rt.GetTime().GameTime() < c.at - 1e-9) {
      rt.Frame(1.0 / 30.0);
      const float y = n->LocalEulerAngles().y;
      turned += DeltaAngle(last, y);
      last = y;
    }
    EXPECT_NEAR(turned, c.unwrapped, 0.05f) << "target " << c.target << " at " << c.at;
  }
}

TEST(Tween, AxisAddModesTurnAboutOwnOrWorldAxes) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  // Both nodes need this tilt: from an untilted start, turning about the own axis and about the
  // world axis give the same result and the test could not tell the modes apart.
  const glm::quat tilt = EulerToQuat({0, 90, 0});
  a->SetLocalRotation(tilt);
  b->SetLocalRotation(tilt);
  // In the add modes the vector is a turn to apply, not an angle to reach. The local one is
  // multiplied on the right of the start rotation, the world one on the left, as the checks below
  // spell out.
  rt.Tweens().RotateLocal(a, {90, 0, 0}, 1.f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
  rt.Tweens().Rotate(b, {90, 0, 0}, 1.f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
  AdvanceTo(rt, 1.0);
  EXPECT_NEAR(AngleBetween(a->LocalRotation(), tilt * glm::angleAxis(glm::radians(90.f), kRight)), 0.f, 0.05f);
  EXPECT_NEAR(AngleBetween(b->Rotation(), glm::angleAxis(glm::radians(90.f), kRight) * tilt), 0.f, 0.05f);
}

// One loop moves x from 0 to 1 in one second, so `at` is the time in seconds and also the number
// of loops played; `expected` is x at that time.
struct LoopCase {
  LoopType type;
  int loops;
  double at;
  float expected;
};

TEST(Tween, LoopsRestartYoyoIncremental) {
  // At 1.25 a yoyo is a quarter into its way back, 1 - 0.25 = 0.75, and at 1.5 an incremental
  // tween stands at 1 + 0.5. At the very end Restart stays at 1 instead of jumping back to 0, and
  // a yoyo ends at 0 after an even number of loops and at 1 after an odd one.
  const LoopCase cases[] = {
      {LoopType::Restart, 3, 1.25, 0.25f}, {LoopType::Restart, 3, 3.0, 1.f},
      {LoopType::Yoyo, 2, 1.25, 0.75f},    {LoopType::Yoyo, 2, 2.0, 0.f},
      {LoopType::Yoyo, 3, 3.0, 1.f},       {LoopType::Incremental, 3, 1.5, 1.5f},
      {LoopType::Incremental, 3, 3.0, 3.f},
  };
  for (const LoopCase& c : cases) {
    Runtime rt;
    Node* n = rt.CreateNode("n");
    int completions = 0;
    rt.Tweens().MoveLocal(n, {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++completions;
    });
    AdvanceTo(rt, c.at);
    EXPECT_NEAR(n->LocalPosition().x, c.expected, kTol) << int(c.type) << " x" << c.loops << " at " << c.at;
    EXPECT_EQ(completions, c.at >= c.loops ? 1 : 0) << "completes once, after the last loop";
  }
}

TEST(Tween, EndlessLoopsNeverComplete) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  bool completed = false;
  Tween t = rt.Tweens().MoveLocal(n, {1, 0, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
  // 20.25 s is 40.5 loops of 0.5 s. The 40 finished ones are an even number, so the yoyo is
  // running forward when it is completed below.
  AdvanceTo(rt, 20.25);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(completed);
  t.Complete();  // ends at the end of the current (forward) loop
  EXPECT_NEAR(n->LocalPosition().x, 1.f, kTol);
  // No frame runs after Complete, so the callback must have been called from inside it.
  EXPECT_TRUE(completed);
}

TEST(Tween, DelayWaitsAndStartsFromTheValueThen) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  rt.Tweens().MoveLocal(n, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
  AdvanceTo(rt, 0.3);
  // An exact comparison, since a waiting tween must not write to the node at all.
  EXPECT_EQ(n->LocalPosition().x, 0.f);
  n->SetLocalPosition({2, 0, 0});  // moved by someone else before the tween starts
  AdvanceTo(rt, 0.5);
  EXPECT_NEAR(n->LocalPosition().x, 2.f, kTol);
  AdvanceTo(rt, 1.0);
  // Halfway from 2 to 10. A start value taken when the tween was made would give 5 here.
  EXPECT_NEAR(n->LocalPosition().x, 6.f, kTol);
  AdvanceTo(rt, 1.5);
  EXPECT_NEAR(n->LocalPosition().x, 10.f, kTol);
}

TEST(Tween, GameTimeStopsAtTimeScaleZeroRealTimeRunsOn) {
  Runtime rt;
  Node* game = rt.CreateNode("game");
  Node* real = rt.CreateNode("real");
  std::vector<std::string> calls;
  rt.Tweens().MoveLocal(game, {1, 0, 0}, 1.f).SetEase(Ease::Linear);
  rt.Tweens().MoveLocal(real, {1, 0, 0}, 1.f).SetEase(Ease::Linear).SetRealTime();
  rt.Tweens().DelayedCall(0.5f, [&] { calls.push_back("game"); });
  // The last argument puts this call on real time; the one above is left on game time.
  rt.Tweens().DelayedCall(0.5f, [&] { calls.push_back("real"); }, true);
  rt.GetTime().SetTimeScale(0.f);
  // One second passes in real time and none in game time, so only the real-time tween and call can
  // finish.
  rt.RunFrames(10, 0.1);
  EXPECT_EQ(calls, std::vector<std::string>{"real"});
  EXPECT_EQ(game->LocalPosition().x, 0.f);
  EXPECT_NEAR(real->LocalPosition().x, 1.f, kTol);
  rt.GetTime().SetTimeScale(0.5f);
  // Nine frames at half speed stop just short of the 0.5 s the game-time call waits for; the tenth
  // frame below reaches it.
  rt.RunFrames(9, 0.1);  // 0.45 s of game time
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_NEAR(game->LocalPosition().x, 0.45f, kTol);
  rt.Frame(0.1);
  EXPECT_EQ(calls, (std::vector<std::string>{"real", "game"}));
}

TEST(Tween, KillAllOfANodeStopsItsTweensOnly) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  int completions = 0, delayedCalls = 0;
  float driven = 0.f;
  rt.Tweens().MoveLocal(a, {10, 0, 0}, 1.f).OnComplete([&] { ++completions; });
  rt.Tweens().Scale(a, 2.f, 1.f).OnComplete([&] { ++completions; });
  // The getter and setter work on a plain float, and `a` is passed only as the owner. That is
  // enough for KillAll(a) to count this tween.
  rt.Tweens().To(a, [&] { return driven; }, [&](float v) { driven = v; }, 1.f, 1.f);
  rt.Tweens().DelayedCall(0.8f, [&] { ++delayedCalls; }, false, a);  // a call, not a tween of a
  rt.Tweens().MoveLocal(b, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
  AdvanceTo(rt, 0.5);
  const glm::vec3 pos = a->LocalPosition(), scale = a->LocalScale();
  const float value = driven;
  EXPECT_TRUE(rt.Tweens().IsTweening(a));
  // The move, the scale and the float driver make three. The delayed call is left out although it
  // names `a` as its owner, and it still fires at 0.8.
  EXPECT_EQ(rt.Tweens().KillAll(a), 3);
  EXPECT_FALSE(rt.Tweens().IsTweening(a));
  AdvanceTo(rt, 1.5);
  // Zero tolerance: after the kill not even a tiny step may reach the node.
  ExpectVec(a->LocalPosition(), pos, 0.f);
  ExpectVec(a->LocalScale(), scale, 0.f);
  EXPECT_EQ(driven, value);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(delayedCalls, 1);
  EXPECT_NEAR(b->LocalPosition().x, 10.f, kTol);
}

TEST(Tween, KillAllWithCompleteJumpsToTheEnd) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  int completions = 0;
  rt.Tweens().MoveLocal(a, {10, 0, 0}, 1.f).OnComplete([&] { ++completions; });
  // With its delay this tween would not begin for five seconds. Completing it must still apply the
  // final scale and run its callback.
  rt.Tweens().Scale(a, 2.f, 1.f).SetDelay(5.f).OnComplete([&] { ++completions; });  // not started yet
  rt.Frame(0.1);
  EXPECT_EQ(rt.Tweens().KillAll(a, true), 2);
  ExpectVec(a->LocalPosition(), {10, 0, 0});
  ExpectVec(a->LocalScale(), {2, 2, 2});
  EXPECT_EQ(completions, 2);
  // The callbacks already ran inside KillAll, so later frames must not repeat them.
  rt.RunFrames(3);
  EXPECT_EQ(completions, 2);
}

TEST(Tween, DestroyedTargetsEndQuietly) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  struct Probe : Component {
    using Component::Component;
    float value = 0.f;
  };
  auto* probe = rt.CreateNode("holder")->AddComponent<Probe>();
  int completions = 0, setterCalls = 0, calls = 0;
  Tween move = rt.Tweens().MoveLocal(n, {10, 0, 0}, 1.f).OnComplete([&] { ++completions; });
  // Both lambdas hold a raw pointer to the component. Naming it as the owner lets the engine drop
  // the tween when the component is destroyed, before a lambda could touch freed memory.
  rt.Tweens().To(probe, [probe] { return probe->value; }, [probe, &setterCalls](float v) {
    probe->value = v;
    ++setterCalls;
  }, 1.f, 1.f).OnComplete([&] { ++completions; });
  rt.Tweens().DelayedCall(0.5f, [&] { ++calls; }, false, probe);
  // Leaves everything in mid-flight at 0.3 s: the tweens last 1 s and the call is due at 0.5.
  rt.RunFrames(3, 0.1);
  rt.Destroy(n);  // at the end of this frame
  rt.DestroyImmediate(probe);
  // Taken after the component is gone, so a single setter call from here on fails the test. The 2
  // s that follow outlast whatever time was left.
  const int setterCallsBefore = setterCalls;
  rt.RunFrames(20, 0.1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(setterCalls, setterCallsBefore);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(rt.Tweens().ActiveCount(), 0u);
}

TEST(Tween, InactiveNodesKeepTweening) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetActive(false);
  rt.Tweens().MoveLocal(n, {4, 0, 0}, 1.f).SetEase(Ease::Linear);
  AdvanceTo(rt, 0.5);
  EXPECT_NEAR(n->LocalPosition().x, 2.f, kTol);
}

TEST(Tween, DriversForFloatsAndColours) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  float fill = 0.2f;
  glm::vec4 colour{0.f};
  rt.Tweens().To(n, [&] { return fill; }, [&](float v) { fill = v; }, 0.6f, 1.f).SetEase(Ease::Linear).SetRelative();
  rt.Tweens().FromTo(n, glm::vec4(1, 0, 0, 1), glm::vec4(0, 0, 1, 0), 2.f, [&](const glm::vec4& c) { colour = c; })
      .SetEase(Ease::Linear);
  AdvanceTo(rt, 0.5);
  // The relative end counts from the first value read: 0.2 + 0.6 * 0.5 = 0.5 now and 0.8 at the
  // end.
  EXPECT_NEAR(fill, 0.5f, kTol);
  // A quarter of the 2 s has passed, so red and alpha have dropped from 1 to 0.75 and blue has
  // risen to 0.25.
  EXPECT_NEAR(colour.x, 0.75f, kTol);
  EXPECT_NEAR(colour.z, 0.25f, kTol);
  EXPECT_NEAR(colour.w, 0.75f, kTol);
  AdvanceTo(rt, 2.0);
  EXPECT_NEAR(fill, 0.8f, kTol);
  EXPECT_NEAR(colour.z, 1.f, kTol);
  // A driver without an owner is a plain value tween.
  float free = 0.f;
  // Without an owner no object's destruction ends this tween, so what the setter captures must
  // outlive it. It starts at 2.0 and is checked half a second later, at half of 3.
  rt.Tweens().FromTo(nullptr, 0.f, 3.f, 1.f, [&](float v) { free = v; }).SetEase(Ease::Linear);
  AdvanceTo(rt, 2.5);
  EXPECT_NEAR(free, 1.5f, kTol);
}

TEST(Tween, CustomCurveEases) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  // Keys over [0, 2]: mapped onto the tween's duration. Smoothstep from 0 to 1.
  rt.Tweens().MoveLocal(n, {10, 0, 0}, 1.f).SetEase(AnimationCurve::EaseInOut(0.f, 0.f, 2.f, 1.f));
  AdvanceTo(rt, 0.25);
  EXPECT_NEAR(n->LocalPosition().x, 10 * (3 * 0.0625 - 2 * 0.015625), kTol);
  AdvanceTo(rt, 1.0);
  EXPECT_NEAR(n->LocalPosition().x, 10.f, kTol);
  // Has to exist before the call below, because the warning comes from SetEase itself and no frame
  // is run.
  LogCapture log;
  rt.Tweens().MoveLocal(n, {0, 0, 0}, 1.f).SetEase(AnimationCurve{});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "without keys"));
}

TEST(Tween, UpdatesRunInCreationOrderAcrossSlotReuse) {
  Runtime rt;
  std::vector<int> order;
  // Ten seconds is long enough that none of these ends during the test. The id is captured by copy
  // because the parameter is gone once make returns.
  auto make = [&](int id) {
    return rt.Tweens().FromTo(nullptr, 0.f, 1.f, 10.f, [&order, id](float) { order.push_back(id); });
  };
  Tween t1 = make(1);
  make(2);
  make(3);
  rt.Frame(0.1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  t1.Kill();
  rt.Frame(0.1);
  make(4);  // takes the slot tween 1 had
  // Drops what tweens 2 and 3 logged in the frame after the kill. Walking the slots in order would
  // then give 4, 2, 3.
  order.clear();
  rt.Frame(0.1);
  EXPECT_EQ(order, (std::vector<int>{2, 3, 4}));
}

TEST(Tween, CallbacksMayKillAndCreateDuringTheUpdate) {
  Runtime rt;
  Node* a = rt.CreateNode("a");
  Node* b = rt.CreateNode("b");
  Node* c = rt.CreateNode("c");
  // Declared ahead of the tween whose callback uses them and captured by reference, since `later`
  // is assigned only after that callback has been made.
  Tween later;
  Tween spawned;
  rt.Tweens().MoveLocal(a, {1, 0, 0}, 0.3f).OnComplete([&] {
    later.Kill();  // made after this one: must not move in this update
    spawned = rt.Tweens().MoveLocal(b, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
    // KillAll returns a count, so false means that it found nothing left to kill.
    EXPECT_FALSE(rt.Tweens().KillAll(a));  // this tween already counts as ended
  });
  later = rt.Tweens().MoveLocal(c, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
  rt.RunFrames(2, 0.1);
  const float cBefore = c->LocalPosition().x;
  rt.Frame(0.1);  // a completes (0.3f is a hair over 0.3 s); c is killed before its turn; b is made
  // Exact equality: killed earlier in the same update, the tween must not take even this frame's
  // step.
  EXPECT_EQ(c->LocalPosition().x, cBefore);
  EXPECT_EQ(b->LocalPosition().x, 0.f) << "a tween made during the update starts with the next one";
  EXPECT_TRUE(spawned.IsActive());
  rt.Frame(0.1);
  EXPECT_NEAR(b->LocalPosition().x, 1.f, kTol);
  // Enough frames to show that the killed tween does not resume later.
  rt.RunFrames(3, 0.1);
  EXPECT_EQ(c->LocalPosition().x, cBefore);
}

TEST(Tween, TweenMadeInUpdateMovesWithTheRoutineClock) {
  // Made during a frame, a 0.5 s tween and a 0.5 s delayed call end in the same frame as a
  // 0.5 s routine wait started in that frame.
  struct Starter : Component {
    using Component::Component;
    std::vector<std::string> log;
    bool started = false;
    Routine Wait() {
      co_await WaitSeconds(0.5);
      log.push_back("routine");
    }
    void Update() override {
      // Update runs in all frames, but the three timers may start only once or the log would hold
      // repeated entries.
      if (started) return;
      started = true;
      StartRoutine(Wait());
      // The setter does nothing because only the moment of completion matters here.
      GetRuntime().Tweens().FromTo(this, 0.f, 1.f, 0.5f, [](float) {}).OnComplete([this] { log.push_back("tween"); });
      GetRuntime().Tweens().DelayedCall(0.5f, [this] { log.push_back("call"); });
    }
  };
  Runtime rt;
  auto* s = rt.CreateNode("s")->AddComponent<Starter>();
  rt.Frame(0.1);  // made here
  // These four frames bring the time since the creating frame to 0.4 s and the next one to 0.5. If
  // the creating frame's own 0.1 s were counted, the timers would end one frame early and the log
  // would not be empty.
  for (int i = 0; i < 4; ++i) rt.Frame(0.1);
  EXPECT_TRUE(s->log.empty());
  rt.Frame(0.1);
  // The order within the frame is checked as well: the routine resumes first, then the tween and
  // the call follow in the order they were made.
  EXPECT_EQ(s->log, (std::vector<std::string>{"routine", "tween", "call"}));
}

TEST(Tween, HandlesOutliveTheirTweensAndTheirRuntime) {
  struct Owner : Component {
    using Component::Component;
    Tween tween;
    // Called while the runtime is being destroyed, so Kill has to cope with an engine that is
    // itself going away.
    void OnDestroy() override { tween.Kill(); }  // runs while the runtime is torn down
  };
  Tween stale;
  {
    Runtime rt;
    auto* o = rt.CreateNode("o")->AddComponent<Owner>();
    o->tween = rt.Tweens().MoveLocal(&o->GetNode(), {1, 0, 0}, 5.f);
    // A second handle to the same tween, kept outside the scope so that it is used after the
    // runtime is gone.
    stale = o->tween;
    rt.Frame(0.1);
    EXPECT_TRUE(stale.IsActive());
  }
  EXPECT_FALSE(stale.IsActive());
  // On a dead handle the setters do nothing and still return a handle, so a chain like this can
  // run to its end.
  stale.SetEase(Ease::InBack).SetLoops(2).Kill(true);
  Tween none;
  EXPECT_FALSE(none.IsActive());
  none.Complete();
}

TEST(Tween, CompleteBeforeStartAndMisuse) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  n->SetLocalPosition({1, 0, 0});
  int completions = 0;
  Tween t = rt.Tweens().MoveLocal(n, {2, 0, 0}, 1.f).SetRelative().SetDelay(3.f).OnComplete([&] { ++completions; });
  // Skips the 3 s delay. The start is read at this moment, so the relative end becomes 1 + 2 = 3.
  t.Complete();
  ExpectVec(n->LocalPosition(), {3, 0, 0});
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());

  LogCapture log;
  // A null target gives an inactive handle and a logged error instead of a crash, so callers may
  // go on using the result.
  Tween none = rt.Tweens().MoveLocal(nullptr, {1, 1, 1}, 1.f);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "null node"));
  Tween late = rt.Tweens().MoveLocal(n, {0, 0, 0}, 1.f);
  // One frame starts the tween; after that a delay can no longer be set and SetDelay only warns.
  rt.Frame(0.1);
  late.SetDelay(1.f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "already started"));

  // A zero (or negative) duration lands at once.
  rt.Tweens().MoveLocal(n, {7, 7, 7}, -1.f);
  rt.Frame(0.1);
  ExpectVec(n->LocalPosition(), {7, 7, 7});
}

TEST(Tween, KillAllEndsEverything) {
  Runtime rt;
  Node* n = rt.CreateNode("n");
  int calls = 0;
  rt.Tweens().MoveLocal(n, {1, 0, 0}, 1.f).OnComplete([&] { ++calls; });
  rt.Tweens().DelayedCall(0.1f, [&] { ++calls; });
  // Without a node the delayed call counts too, unlike in the version limited to one node, so the
  // result is 2.
  EXPECT_EQ(rt.Tweens().KillAll(), 2);
  rt.RunFrames(40);
  EXPECT_EQ(calls, 0);
  // Exactly 0: no frame ran before the kill, and killing without completing neither moves the node
  // nor runs the callbacks.
  EXPECT_EQ(n->LocalPosition().x, 0.f);
}

}  // namespace
}  // namespace cg
