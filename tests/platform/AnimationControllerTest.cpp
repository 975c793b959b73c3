/*
 * Checks clips, the simple clip player and the state-driven controller by advancing a Runtime
 * frame by frame and reading the node's transform and the events it received. A clip holds tracks
 * of keys and timed events; a player or a controller samples it onto its node and passes the
 * events to a receiver component on that node. A graph adds states, transitions and boolean
 * parameters on top. Clips must be prepared again after their tracks or events change, and the
 * graphs point to clips without owning them, so the clips have to stay alive while frames run.
 */
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace cg {
namespace {

constexpr double kFrame = 0.125;  // exact in binary, so times land on event times exactly

// Counts the events it is sent, and answers for the names it knows, as a game component would.
class EventCounter : public Component, public AnimationEventReceiver {
 public:
  using Component::Component;
  // The result tells the sender whether anyone took the event. Answering false for unknown names
  // lets an unhandled event be noticed instead of vanishing silently.
  bool OnAnimationEvent(const AnimationEvent& e) override {
    if (e.function == "SpawnDone") {
      ++spawnDone;
      return true;
    }
    if (e.function == "Tick") {
      ticks.push_back(e.time);
      // The callback runs last, after the time is stored, since a test uses it to destroy the node
      // this component sits on.
      if (onTick) onTick();
      return true;
    }
    return false;
  }
  int spawnDone = 0;
  std::vector<float> ticks;
  std::function<void()> onTick;
};

AnimationEvent Ev(float time, const char* function) {
  AnimationEvent e;
  e.time = time;
  e.function = function;
  return e;
}

// The empty track path means the node that plays the clip, and a length of 0 leaves the length to
// the last key. The clip comes back prepared, so a caller that adds events or tracks has to call
// Prepare again.
std::unique_ptr<AnimationClip> PositionClip(const std::string& name, std::vector<Vec3Key> keys, bool loop = false,
                                            float length = 0.f) {
  auto c = std::make_unique<AnimationClip>();
  c->SetName(name);
  c->loop = loop;
  c->length = length;
  c->tracks.push_back({"", AnimatedProperty::LocalPosition, KeyInterpolation::Linear, std::move(keys), {}});
  c->Prepare();
  return c;
}

TEST(AnimationClip, KeysInterpolateStepLinearAndSmooth) {
  AnimationClip clip;
  clip.tracks.push_back({"", AnimatedProperty::LocalPosition, KeyInterpolation::Linear,
                         {{2.f, {4, 0, 0}}, {0.f, {0, 0, 0}}, {4.f, {4, 8, 0}}}, {}});
  clip.Prepare();  // sorts the keys given out of order
  const TransformTrack& t = clip.tracks[0];
  EXPECT_FLOAT_EQ(clip.Length(), 4.f);
  // Halfway between the keys at 0 s and 2 s x is half of 4, and at 3 s y is half of 8.
  EXPECT_FLOAT_EQ(clip.Sample(t, 1.f).x, 2.f);
  EXPECT_FLOAT_EQ(clip.Sample(t, 3.f).y, 4.f);
  EXPECT_FLOAT_EQ(clip.Sample(t, 9.f).y, 8.f);  // holds past the end
  clip.tracks[0].interpolation = KeyInterpolation::Step;
  // The interpolation is changed on a track that was already prepared, so the clip is prepared
  // again before it is sampled.
  clip.Prepare();
  // A stepped track keeps the old key right up to the next one and takes the new value at exactly
  // its time.
  EXPECT_FLOAT_EQ(clip.Sample(clip.tracks[0], 1.9f).x, 0.f);
  EXPECT_FLOAT_EQ(clip.Sample(clip.tracks[0], 2.f).x, 4.f);
  clip.tracks[0].interpolation = KeyInterpolation::Smooth;
  clip.Prepare();
  EXPECT_FLOAT_EQ(clip.Sample(clip.tracks[0], 2.f).x, 4.f);  // through every key
  // The middle key of x is a peak of the data, yet Catmull-Rom's slope there is the neighbours'
  // (4 - 0) / 4: it passes through rather than flattening.
  const float before = clip.Sample(clip.tracks[0], 1.9f).x, after = clip.Sample(clip.tracks[0], 2.1f).x;
  EXPECT_LT(before, 4.f);
  // The keys at 2 s and 4 s both hold 4, yet the curve rises above them for a while because it
  // leaves the middle key with a slope. Smooth tracks can overshoot their data.
  EXPECT_GT(after, 4.f);
}

TEST(AnimationClip, EventsFireOncePerPassOfALoop) {
  Runtime rt;
  Node* n = rt.CreateNode("blinker");
  auto* counter = n->AddComponent<EventCounter>();
  auto clip = PositionClip("blink", {{0.f, {0, 0, 0}}, {1.f, {0, 1, 0}}}, true);
  // One event sits at each end of the loop. The end of one pass and the start of the next fall on
  // the same instant, and both events must fire there.
  clip->events = {Ev(0.f, "Tick"), Ev(0.5f, "Tick"), Ev(1.f, "Tick")};
  clip->Prepare();
  auto* player = n->AddComponent<ClipPlayer>();
  player->clips = {clip.get()};
  player->Play("blink");
  for (int i = 0; i < 28; ++i) rt.Frame(kFrame);  // 3.5 s: passes 0..2 whole, pass 3 to its middle
  std::map<float, int> count;
  // Ticks carry the time within the clip, not the time since the start, so the same event from
  // different passes adds up under one key. The times are exact in binary, which makes them usable
  // as map keys.
  for (float t : counter->ticks) ++count[t];
  EXPECT_EQ(count[0.f], 4);    // at 0, 1, 2 and 3 s
  EXPECT_EQ(count[0.5f], 4);   // at 0.5, 1.5, 2.5 and 3.5 s
  EXPECT_EQ(count[1.f], 3);    // at the end of passes 0, 1 and 2
  EXPECT_TRUE(player->IsPlaying());
}

TEST(AnimationClip, LongFramesStillDeliverEveryPass) {
  Runtime rt;
  Node* n = rt.CreateNode("spinner");
  auto* counter = n->AddComponent<EventCounter>();
  auto clip = PositionClip("spin", {{0.f, {0, 0, 0}}, {0.1f, {1, 0, 0}}}, true);
  clip->events = {Ev(0.05f, "Tick")};
  clip->Prepare();
  auto* player = n->AddComponent<ClipPlayer>();
  player->clips = {clip.get()};
  player->Play();
  // Just wrapping the time into the clip's 0.1 s would lose whole passes, so the passes crossed
  // within a frame have to be counted one by one.
  rt.Frame(0.3);  // one frame spanning three passes
  EXPECT_EQ(counter->ticks.size(), 3u);  // 0.05, 0.15, 0.25 clip seconds
}

TEST(AnimationClip, ANonLoopingClipEndsHoldsItsPoseAndNeverRefiresItsEvents) {
  Runtime rt;
  Node* chest = rt.CreateNode("chest");
  auto* counter = chest->AddComponent<EventCounter>();
  auto open = PositionClip("Take 001", {{0.f, {0, 0, 0}}, {1.f, {0, 2, 0}}});
  open->events = {Ev(1.f, "SpawnDone")};
  open->Prepare();
  auto rest = PositionClip("Rest", {{0.f, {0, -1, 0}}});
  auto* player = chest->AddComponent<ClipPlayer>();
  // Keeps the clip from starting by itself, so the time is counted from the Play call below.
  player->playAutomatically = false;
  player->clips = {open.get(), rest.get()};
  ASSERT_TRUE(player->SetClip("Take 001"));
  ASSERT_TRUE(player->Play());
  // Four frames are 0.5 s, half of the clip, so y is half of 2.
  for (int i = 0; i < 4; ++i) rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(chest->LocalPosition().y, 1.f);
  // 20 more frames make 3 s in all. The clip ended at 1 s, and the event at its very end must have
  // fired once, not again for each frame that holds the last pose.
  for (int i = 0; i < 20; ++i) rt.Frame(kFrame);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(chest->LocalPosition().y, 2.f);
  EXPECT_EQ(counter->spawnDone, 1);

  LogCapture log;
  // An unknown name is refused, and the message lists the clips there are.
  EXPECT_FALSE(player->SetClip("Open"));
  EXPECT_TRUE(log.ContainsText("Take 001, Rest"));
  // Play applies the first pose without waiting for a frame, so the old clip's pose is not shown
  // for one frame more.
  ASSERT_TRUE(player->Play("Rest"));
  EXPECT_FLOAT_EQ(chest->LocalPosition().y, -1.f);  // shown at once
  EXPECT_TRUE(player->IsPlaying("Rest"));
}

// The unit's arrival: a state of the controller whose clip ends with the event that arms it.
struct EnemyRig {
  std::unique_ptr<AnimationClip> idle, arrive, run, away;
  // The states hold plain pointers to the clips above, so a test can change a clip in place and
  // the graph sees it.
  AnimationGraph graph;
  EnemyRig() {
    idle = PositionClip("Idle", {{0.f, {0, 0, 0}}, {1.f, {0, 0, 0}}}, true);
    arrive = PositionClip("Arrive", {{0.f, {0, 0, 30}}, {2.f, {0, 0, 0}}});
    arrive->events = {Ev(2.f, "SpawnDone")};
    arrive->Prepare();
    run = PositionClip("Run", {{0.f, {10, 0, 0}}, {1.f, {10, 0, 0}}}, true);
    away = PositionClip("Away", {{0.f, {0, 0, 0}}, {1.f, {0, 0, 0}}});
    // Away also turns and grows the body, which no other clip touches.
    away->tracks.push_back({"", AnimatedProperty::LocalRotation, KeyInterpolation::Linear, {{0.f, {0, 90, 0}}}, {}});
    away->tracks.push_back({"", AnimatedProperty::LocalScale, KeyInterpolation::Linear, {{0.f, {3, 3, 3}}}, {}});
    away->Prepare();
    graph.SetName("EnemyGraph");
    graph.parameters = {{"Run", false}, {"IsMoving", false}};
    AnimationState sIdle{"Idle", idle.get(), 1.f, {}};
    // Leaves as soon as the parameter is true, with no fade and without waiting for the clip to
    // end. The way back from Run works the same with false.
    sIdle.transitions.push_back({"Run", {{"Run", true}}, 0.f, false, 1.f});
    AnimationState sRun{"Run", run.get(), 1.f, {}};
    sRun.transitions.push_back({"Idle", {{"Run", false}}, 0.f, false, 1.f});
    AnimationState sArrive{"Arrive", arrive.get(), 1.f, {}};
    // Needs no condition: the state leaves by itself once its clip has played through, which is
    // also when the event at 2 s is due.
    sArrive.transitions.push_back({"Idle", {}, 0.f, true, 1.f});
    // Away has no transitions, so a controller that enters it stays there until told otherwise.
    graph.states = {sIdle, sRun, sArrive, AnimationState{"Away", away.get(), 1.f, {}}};
    graph.defaultState = "Idle";
  }
};

TEST(AnimationController, TheArrivalCallsSpawnDoneOnceThenGoesToItsExit) {
  Runtime rt;
  EnemyRig rig;
  EXPECT_TRUE(rig.graph.Problems().empty());
  Node* enemy = rt.CreateNode("enemy");
  auto* counter = enemy->AddComponent<EventCounter>();
  auto* anim = enemy->AddComponent<AnimationController>();
  anim->graph = &rig.graph;
  // Asked for before the first frame, this takes the place of the default Idle state.
  ASSERT_TRUE(anim->Play("Arrive"));
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Arrive");
  // The clip covers 30 units in 2 s, so one frame of 0.125 s takes 15 * 0.125 = 1.875 off the
  // start.
  EXPECT_NEAR(enemy->LocalPosition().z, 30.f - 15.f * 0.125f, 1e-4f);
  // With the frame above these are 16 frames, exactly 2 s, so the last one lands right on the
  // event. Leaving the state at the clip's end must not swallow it.
  for (int i = 0; i < 15; ++i) rt.Frame(kFrame);  // 2 s: arrived
  EXPECT_EQ(counter->spawnDone, 1);
  for (int i = 0; i < 24; ++i) rt.Frame(kFrame);
  EXPECT_EQ(counter->spawnDone, 1);
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(AnimationController, BooleanParametersDriveTransitions) {
  Runtime rt;
  EnemyRig rig;
  Node* gunner = rt.CreateNode("gunner");
  auto* anim = gunner->AddComponent<AnimationController>();
  anim->graph = &rig.graph;
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Idle");
  anim->SetBool("Run", true);
  EXPECT_TRUE(anim->GetBool("Run"));
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Run");
  // The full 10 after a single frame shows that a transition without a fade shows the new pose at
  // once.
  EXPECT_FLOAT_EQ(gunner->LocalPosition().x, 10.f);
  anim->SetBool("Run", false);
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Idle");

  LogCapture log;
  // The graph has no such parameter. Both calls are ignored and give one warning together, which
  // lists the parameters that exist.
  anim->SetBool("Jump", true);
  anim->SetBool("Jump", true);
  EXPECT_FALSE(anim->GetBool("Jump"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsText("Run, IsMoving"));
  // A failed Play returns false and leaves the running state alone.
  EXPECT_FALSE(anim->Play("Fly"));
  EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(AnimationController, CrossFadesBlendFromTheOldPoseToTheNew) {
  Runtime rt;
  EnemyRig rig;
  Node* enemy = rt.CreateNode("enemy");
  auto* anim = enemy->AddComponent<AnimationController>();
  anim->graph = &rig.graph;
  anim->SetBool("Run", true);  // or Run leads straight back to Idle
  anim->Play("Run");
  rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(enemy->LocalPosition().x, 10.f);
  ASSERT_TRUE(anim->CrossFade("Away", 1.f));
  EXPECT_TRUE(anim->IsInTransition());
  for (int i = 0; i < 4; ++i) rt.Frame(kFrame);  // half the fade
  // Half of a one-second fade from 10 to 0. By the same share the rotation is at half of 90
  // degrees and the scale halfway from 1 to 3.
  EXPECT_NEAR(enemy->LocalPosition().x, 5.f, 1e-4f);
  // Rotation and scale are only Away's: they blend from where the node was when the fade began.
  EXPECT_NEAR(QuatToEuler(enemy->LocalRotation()).y, 45.f, 1e-2f);
  EXPECT_NEAR(enemy->LocalScale().x, 2.f, 1e-4f);
  // Four more frames complete the second, and the fade is over in that very frame.
  for (int i = 0; i < 4; ++i) rt.Frame(kFrame);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(enemy->LocalPosition().x, 0.f, 1e-4f);
  EXPECT_NEAR(QuatToEuler(enemy->LocalRotation()).y, 90.f, 1e-2f);
  EXPECT_EQ(anim->CurrentState(), "Away");

  // A fade to the state already playing changes nothing.
  anim->CrossFade("Away", 1.f);
  EXPECT_FALSE(anim->IsInTransition());
}

TEST(AnimationController, RotationsBlendTheShortWay) {
  Runtime rt;
  auto a = std::make_unique<AnimationClip>();
  a->tracks.push_back({"", AnimatedProperty::LocalRotation, KeyInterpolation::Linear, {{0.f, {0, 350, 0}}}, {}});
  a->Prepare();
  auto b = std::make_unique<AnimationClip>();
  b->tracks.push_back({"", AnimatedProperty::LocalRotation, KeyInterpolation::Linear, {{0.f, {0, 30, 0}}}, {}});
  b->Prepare();
  AnimationGraph g;
  g.states = {AnimationState{"A", a.get(), 1.f, {}}, AnimationState{"B", b.get(), 1.f, {}}};
  Node* n = rt.CreateNode("turret");
  auto* anim = n->AddComponent<AnimationController>();
  anim->graph = &g;
  // The graph names no default state. The expected blend only works out if A, the first in the
  // list, is playing after this frame.
  rt.Frame(kFrame);
  anim->CrossFade("B", 1.f);
  for (int i = 0; i < 4; ++i) rt.Frame(kFrame);
  // The short way from 350 to 30 is 40 degrees, and half of it gives 350 + 20 = 370, which is 10.
  EXPECT_NEAR(QuatToEuler(n->LocalRotation()).y, 10.f, 1e-2f);  // 350 -> 30 through 0, not 190
}

TEST(AnimationController, DisablingStopsItAndEnablingStartsOver) {
  Runtime rt;
  EnemyRig rig;
  Node* enemy = rt.CreateNode("enemy");
  auto* anim = enemy->AddComponent<AnimationController>();
  anim->graph = &rig.graph;
  anim->Play("Run");
  // No transition uses this parameter; it is set only to show below that enabling clears it.
  anim->SetBool("IsMoving", true);
  rt.Frame(kFrame);
  anim->SetEnabled(false);
  // Moves the node by hand: a controller that was still running would write its own pose over
  // this.
  enemy->SetLocalPosition({-4, 0, 0});
  rt.Frame(kFrame);
  EXPECT_FLOAT_EQ(enemy->LocalPosition().x, -4.f);  // not driven while disabled
  anim->SetEnabled(true);
  // Parameters are back at their defaults right after enabling, before any frame, so callers have
  // to set them again.
  EXPECT_FALSE(anim->GetBool("IsMoving"));
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Idle");

  // A state asked for while inactive is where it starts when enabled.
  anim->SetEnabled(false);
  EXPECT_TRUE(anim->Play("Arrive"));
  anim->SetEnabled(true);
  rt.Frame(kFrame);
  EXPECT_EQ(anim->CurrentState(), "Arrive");
}

TEST(AnimationController, AHandlerMayDestroyTheNodeMidEvent) {
  Runtime rt;
  EnemyRig rig;
  // Two events at the same time and one later. After the first has destroyed the node, neither of
  // the others may be delivered.
  rig.arrive->events = {Ev(0.5f, "Tick"), Ev(0.5f, "Tick"), Ev(1.f, "SpawnDone")};
  rig.arrive->Prepare();
  Node* enemy = rt.CreateNode("enemy");
  auto* counter = enemy->AddComponent<EventCounter>();
  // Counted outside the component, because the component dies with the node.
  int ticks = 0;
  counter->onTick = [&] {
    ++ticks;
    rt.DestroyImmediate(enemy);
  };
  auto* anim = enemy->AddComponent<AnimationController>();
  anim->graph = &rig.graph;
  anim->Play("Arrive");
  const Handle<Node> alive(enemy);
  // Eight frames are 1 s and so reach the time of the last event, with the controller long gone.
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  EXPECT_FALSE(alive);
  EXPECT_EQ(ticks, 1);
}

TEST(AnimationController, UnhandledEventsAreReportedOnce) {
  Runtime rt;
  auto clip = PositionClip("loop", {{0.f, {0, 0, 0}}, {0.25f, {0, 0, 0}}}, true);
  clip->events = {Ev(0.125f, "Explode")};
  clip->Prepare();
  Node* n = rt.CreateNode("n");
  auto* player = n->AddComponent<ClipPlayer>();
  player->clips = {clip.get()};
  LogCapture log;
  player->Play();
  // One second is four passes of the 0.25 s loop, so the event comes up four times and is still
  // reported once.
  for (int i = 0; i < 8; ++i) rt.Frame(kFrame);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsText("'Explode'"));
}

TEST(AnimationController, AMissingNodeIsReportedOnceAndItsTrackSkipped) {
  Runtime rt;
  auto clip = PositionClip("aim", {{0.f, {0, 1, 0}}});
  clip->tracks.push_back(
      {"Turret/Barrel", AnimatedProperty::LocalScale, KeyInterpolation::Linear, {{0.f, {2, 2, 2}}}, {}});
  clip->Prepare();
  AnimationGraph g;
  g.states = {AnimationState{"Aim", clip.get(), 1.f, {}}};
  Node* n = rt.CreateNode("unit");
  auto* anim = n->AddComponent<AnimationController>();
  anim->graph = &g;
  LogCapture log;
  // Starting the state again three times must not repeat the warning.
  for (int i = 0; i < 3; ++i) {
    anim->Play("Aim");
    rt.Frame(kFrame);
  }
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsText("Turret/Barrel"));
  // The track whose node exists still works, and the scale meant for the missing node must not
  // land on the root instead.
  EXPECT_FLOAT_EQ(n->LocalPosition().y, 1.f);
  EXPECT_FLOAT_EQ(n->LocalScale().x, 1.f);
}

TEST(AnimationController, GraphProblemsNameWhatIsWrong) {
  AnimationGraph g;
  // The state has no clip, but that is not counted among the problems: the three are the default
  // state, the target of the transition and its parameter, in that order.
  g.states = {AnimationState{"Idle", nullptr, 1.f, {{"Fly", {{"Wings", true}}, 0.2f, false, 1.f}}}};
  g.defaultState = "Sleep";
  const auto problems = g.Problems();
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("Sleep"), std::string::npos);
  EXPECT_NE(problems[1].find("Fly"), std::string::npos);
  EXPECT_NE(problems[2].find("Wings"), std::string::npos);
}

}  // namespace
}  // namespace cg
