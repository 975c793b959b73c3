#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

struct Edges {
  bool down, held, up;
};

std::vector<Edges> RunFrames(Runtime& rt, Input& in, int frames) {
  std::vector<Edges> seen;
  for (int i = 0; i < frames; ++i) {
    rt.Frame(1.0 / 30);
    seen.push_back({in.PointerDown(), in.PointerHeld(), in.PointerUp()});
  }
  return seen;
}

void ExpectEdges(const std::vector<Edges>& seen, const std::vector<Edges>& want) {
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].down, want[i].down) << "frame " << i;
    EXPECT_EQ(seen[i].held, want[i].held) << "frame " << i;
    EXPECT_EQ(seen[i].up, want[i].up) << "frame " << i;
  }
}

// Press, hold for two frames, release, then nothing: the same edges whether a finger or the mouse
// plays the script.
TEST(Input, ScriptedPressHoldReleaseGivesOneEdgeEach) {
  for (auto device : {ScriptedInput::Device::Touch, ScriptedInput::Device::Mouse}) {
    Runtime rt;
    Input& in = Input::Of(rt);
    auto& script = in.AddSource<ScriptedInput>(device);
    script.Press({100, 200});
    script.Wait(2);
    script.Release();
    ExpectEdges(RunFrames(rt, in, 5), {{true, true, false},
                                       {false, true, false},
                                       {false, true, false},
                                       {false, false, true},
                                       {false, false, false}});
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 200));
    EXPECT_TRUE(script.Idle());
  }
}

// A press and release that both arrive before one frame must not vanish: it is down (and held) in
// one frame and up in the next, for the mouse and for a finger.
TEST(Input, PressAndReleaseBetweenTwoFramesIsSeenOverTwoFrames) {
  Input in;
  in.BeginFrame();
  in.Apply({InputEvent::MouseDown(0, {5, 5}), InputEvent::MouseUp(0, {5, 5}), InputEvent::TouchDown(3, {7, 7}),
            InputEvent::TouchUp(3, {8, 7})});
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  ASSERT_EQ(in.TouchCount(), 1u);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  ASSERT_EQ(in.TouchCount(), 1u);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(0).position, glm::vec2(8, 7));

  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.TouchCount(), 0u);
}

// Two fingers: phases, deltas within a frame, order of the list, and the first touch as the
// pointer even while a later finger moves.
TEST(Input, TouchListKeepsPhasesAndOrder) {
  Input in;
  in.BeginFrame();
  in.Apply({InputEvent::TouchDown(1, {10, 10})});
  in.BeginFrame();
  in.Apply({InputEvent::TouchDown(2, {50, 50}), InputEvent::TouchMove(1, {12, 10}), InputEvent::TouchMove(1, {15, 14})});
  ASSERT_EQ(in.TouchCount(), 2u);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(5, 4));  // both moves of the frame
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  EXPECT_FALSE(in.PointerDown());  // the pointer is finger 1, which began a frame ago
  EXPECT_TRUE(in.PointerHeld());
  EXPECT_EQ(in.PointerPosition(), glm::vec2(15, 14));

  in.BeginFrame();
  in.Apply({InputEvent::TouchMove(2, {60, 50}), InputEvent::TouchCancel(1)});
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_TRUE(in.PointerUp());

  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1u);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, glm::vec2(0, 0));
  EXPECT_FALSE(in.PointerDown());  // finger 2 did not begin now: no new press
  EXPECT_TRUE(in.PointerHeld());
}

// A drag of 200 pixels along two legs in 4 frames moves 50 pixels a frame, after the press at the
// start point; the release happens where the drag ended.
TEST(Input, DragFollowsThePathEvenlyByLength) {
  Runtime rt;
  Input& in = Input::Of(rt);
  auto& script = in.AddSource<ScriptedInput>();
  script.Drag({{0, 0}, {100, 0}, {100, 100}}, 4);
  script.Release();
  const std::vector<glm::vec2> want = {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}};
  for (size_t i = 0; i < want.size(); ++i) {
    rt.Frame(1.0 / 30);
    EXPECT_EQ(in.PointerPosition(), want[i]) << "frame " << i;
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_EQ(in.PointerDown(), i == 0);
  }
  rt.Frame(1.0 / 30);
  EXPECT_TRUE(in.PointerUp());
  ASSERT_EQ(in.TouchCount(), 1u);
  EXPECT_EQ(in.GetTouch(0).position, glm::vec2(100, 100));
}

TEST(Input, MisusedScriptIsRefusedNotQueued) {
  ScriptedInput script;
  script.Release();
  EXPECT_TRUE(script.Idle());
  script.Press({1, 1});
  script.Press({2, 2});
  EXPECT_EQ(script.PendingSteps(), 1u);
  EXPECT_FALSE(script.TapControl("Start"));  // no locator connected
}

TEST(Input, EveryPartOfAFrameSeesTheSameEdges) {
  // Input is read in fixed steps and updates alike; with three fixed steps in one frame, each sees
  // the press of that frame.
  struct Watcher : Component {
    using Component::Component;
    void FixedUpdate() override { downs += Input::Of(GetRuntime()).PointerDown(); }
    int downs = 0;
  };
  Runtime rt;
  auto& script = Input::Of(rt).AddSource<ScriptedInput>();
  auto* w = rt.CreateNode("w")->AddComponent<Watcher>();
  script.Press({1, 1});
  rt.Frame(0.06);  // three steps of 0.02 s
  EXPECT_EQ(w->downs, 3);
  rt.Frame(0.06);
  EXPECT_EQ(w->downs, 3);
}

}  // namespace
}  // namespace cg
