/*
 * Moves a unit by relative tweens: manoeuvres that go out and come back, and a jolt with its own
 * return. Start schedules the first manoeuvre, MoveWithDelay runs a random one, and its completion
 * schedules the next after a random rest, so the loop lives in callbacks and needs no per-frame
 * update. Since moves are relative, each displacement and bank has to be undone by its exact
 * negative. Callbacks hold handles to find out whether their unit still exists.
 */
#include "enemies/PositionMover.h"

#include "common/CollectionExtension.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/EaseContent.h"
#include "platform/tween/TweenEngine.h"

#include <memory>

namespace cg {

namespace {

constexpr std::string_view kIsMoving = "IsMoving";

// What one manoeuvre's callbacks share; kept out of the tween callbacks, which hold a pointer.
struct ManeuverRun {
  // A handle, since the node can be destroyed between the outward and the return leg.
  Handle<Node> node;
  glm::vec3 back{0.f};
  glm::vec3 returnRotation{0.f};
  float returnTime = 0.f;
  float returnRotationTime = 0.f;
  Ease rotationEase = Ease::Linear;
  Ease moveEase = Ease::Linear;
  std::function<void()> onComplete;
  std::function<void(bool)> isMoving;

  void Moving(bool moving) const {
    if (isMoving) isMoving(moving);
  }
};

}  // namespace

// ---- manoeuvre ------------------------------------------------------------------------------------------

void PositionMover::Maneuver::Do(Node* node, float distanceMultiplier, std::function<void()> onComplete,
                                 std::function<void(bool)> isMoving) const {
  if (!node) return;
  // Multiplies durations, not speed: a value of 2 makes the manoeuvre take twice as long.
  const float s = SpeedMultiplier;
  const float t1 = ManeuverMoveRotationReturnTime1 * s;
  const float t2 = ManeuverMoveRotationReturnTime2 * s;
  const float m = ManeuverMoveDuration * s;
  const float w = ManeuverStayDuration * s;
  const float R = ManeuverReturnTime * s;
  // Only the displacement takes the distance multiplier; the bank angles stay as given.
  const glm::vec3 out = ManeuverPosition * distanceMultiplier;

  // Shared by the callbacks of both legs, which run after this call has returned. The values are
  // copied in, so the return does not depend on the Maneuver still existing or being unchanged.
  auto run = std::make_shared<ManeuverRun>();
  run->node = node;
  run->back = -out;
  run->returnRotation = ManeuverReturnRotation;
  run->returnTime = R;
  run->returnRotationTime = t2;
  run->rotationEase = ManeuverRotationEase;
  run->moveEase = ManeuverMoveEase2;
  run->onComplete = std::move(onComplete);
  run->isMoving = std::move(isMoving);

  TweenEngine& tweens = node->GetRuntime().Tweens();
  run->Moving(true);
  tweens.RotateLocalBy(node, ManeuverRotation, t1).SetEase(ManeuverRotationEase);
  // The delay makes the bank back end together with the move. With the default times the unit
  // banks in from 0 to 0.3 s and back from 0.7 to 1 s. The move should last at least t1, or the
  // delay turns negative.
  tweens.RotateLocalBy(node, -ManeuverRotation, t1).SetEase(ManeuverRotationEase).SetDelay(m - t1);
  tweens.MoveLocalBy(node, out, m).SetEase(ManeuverMoveEase).OnComplete([run] { run->Moving(false); });
  // The return waits for the move and the stay: by default it starts at 1.5 s and ends at 2.5 s.
  tweens.DelayedCall(
      m + w,
      [run] {
        Node* n = run->node.Get();
        // With the node gone the chain ends here and onComplete is not called, so no further
        // manoeuvre is scheduled.
        if (!n) return;
        TweenEngine& t = n->GetRuntime().Tweens();
        run->Moving(true);
        // Moving(false) comes before onComplete, so the animation is at rest before the caller
        // plans its next step.
        t.MoveLocalBy(n, run->back, run->returnTime).SetEase(run->moveEase).OnComplete([run] {
          run->Moving(false);
          if (run->onComplete) run->onComplete();
        });
        t.RotateLocalBy(n, run->returnRotation, run->returnRotationTime).SetEase(run->rotationEase);
        // Timed like the outward bank, but against the return time, so the unit is level again as
        // it arrives.
        t.RotateLocalBy(n, -run->returnRotation, run->returnRotationTime)
            .SetEase(run->rotationEase)
            .SetDelay(run->returnTime - run->returnRotationTime);
      },
      true, Handle<Object>(node));
}

void PositionMover::Maneuver::Reflect(Reflector<Maneuver>& r) {
  r.Field("ManeuverPosition", &Maneuver::ManeuverPosition).Doc("displacement of the outward move, units");
  r.Field("ManeuverRotation", &Maneuver::ManeuverRotation).Doc("Euler bank of the outward move, degrees");
  r.Field("ManeuverMoveDuration", &Maneuver::ManeuverMoveDuration).Range(0, 1e4).Doc("seconds");
  r.Field("ManeuverMoveRotationReturnTime1", &Maneuver::ManeuverMoveRotationReturnTime1).Range(0, 1e4).Doc("seconds");
  r.Field("ManeuverMoveRotationReturnTime2", &Maneuver::ManeuverMoveRotationReturnTime2).Range(0, 1e4).Doc("seconds");
  r.Field("ManeuverStayDuration", &Maneuver::ManeuverStayDuration).Range(0, 1e4).Doc("seconds");
  r.Field("ManeuverReturnTime", &Maneuver::ManeuverReturnTime).Range(0, 1e4).Doc("seconds");
  r.Field("ManeuverReturnRotation", &Maneuver::ManeuverReturnRotation).Doc("Euler bank of the return, degrees");
  r.Field("ManeuverRotationEase", &Maneuver::ManeuverRotationEase);
  r.Field("ManeuverMoveEase", &Maneuver::ManeuverMoveEase);
  r.Field("ManeuverMoveEase2", &Maneuver::ManeuverMoveEase2);
  r.Field("SpeedMultiplier", &Maneuver::SpeedMultiplier).Range(0, 1e3).Doc("scales every duration");
}

void PositionMover::RotationPattern::Reflect(Reflector<RotationPattern>& r) {
  r.Field("Time", &RotationPattern::Time).Range(0, 1e4);
  r.Field("Count", &RotationPattern::Count).Range(0, 1e6);
  r.Field("Pause", &RotationPattern::Pause).Range(0, 1e4);
}

// ---- mover ----------------------------------------------------------------------------------------------

void PositionMover::Awake() {
  _animator = GetNode().GetComponent<AnimationController>();
  SetAnimator(false);
}

void PositionMover::Start() {
  if (Active) MoveWithDelay(Delay);
}

void PositionMover::MoveWithDelay(float delay) {
  GetRuntime().Tweens().DelayedCall(
      delay,
      [self = Handle<PositionMover>(this)] {
        PositionMover* mover = self.Get();
        // A mover found disabled here drops out of the loop; enabling it again does not resume it,
        // which takes a new MoveWithDelay call.
        if (!mover || !mover->Enabled()) return;
        // The rest is counted from the end of the return. Enabled is checked again because the
        // mover may have been switched off during the manoeuvre.
        mover->DoRandomManeuver([self] {
          if (PositionMover* m = self.Get(); m && m->Enabled()) m->MoveWithDelay(Random::Range(kRestMin, kRestMax));
        });
      },
      true, Handle<Object>(this));
}

void PositionMover::DoRandomManeuver(std::function<void()> onComplete) {
  // With no manoeuvres onComplete is not called either, which also ends the loop of MoveWithDelay.
  if (Maneuvers.empty()) return;
  const Maneuver& maneuver = CollectionExtension::Random(Maneuvers);
  maneuver.Do(&GetNode(), ManeuverMultiplier, std::move(onComplete), [self = Handle<PositionMover>(this)](bool moving) {
    if (PositionMover* m = self.Get()) m->SetAnimator(moving);
  });
}

void PositionMover::SetAnimator(bool isMoving) {
  AnimationController* anim = _animator.Get();
  // Units whose controller lacks a graph or this parameter are skipped, so a mover can sit on a
  // unit without a movement animation.
  if (!anim || !anim->graph || anim->graph->FindParameter(kIsMoving) < 0) return;
  anim->SetBool(kIsMoving, isMoving);
}

void PositionMover::Impact() {
  Node* node = &GetNode();
  TweenEngine& tweens = GetRuntime().Tweens();
  tweens.MoveLocalBy(node, ImpactPositionVector3, ImpactDuration);
  // Both tweens share ImpactDuration, so the completion of this one starts the return of both.
  // Offsets are captured by value: changing the fields during a jolt still lets it return by
  // exactly what it added.
  tweens.RotateLocalBy(node, ImpactRotationVector3, ImpactDuration)
      .OnComplete([node = Handle<Node>(node), pos = ImpactPositionVector3, rot = ImpactRotationVector3,
                   restore = RestoreDuration] {
        Node* n = node.Get();
        if (!n) return;
        TweenEngine& t = n->GetRuntime().Tweens();
        t.MoveLocalBy(n, -pos, restore);
        t.RotateLocalBy(n, -rot, restore);
      });
}

void PositionMover::Reflect(Reflector<PositionMover>& r) {
  r.Field("Delay", &PositionMover::Delay).Range(0, 1e4).Doc("seconds before the first manoeuvre");
  r.Field("ImpactPositionVector3", &PositionMover::ImpactPositionVector3).Doc("displacement of the jolt, units");
  r.Field("ImpactRotationVector3", &PositionMover::ImpactRotationVector3).Doc("Euler rotation of the jolt, degrees");
  r.Field("ImpactDuration", &PositionMover::ImpactDuration).Range(0, 1e4).Doc("seconds to reach the jolt");
  r.Field("RestoreDuration", &PositionMover::RestoreDuration).Range(0, 1e4).Doc("seconds to return from it");
  r.Field("Maneuvers", &PositionMover::Maneuvers);
  r.Field("ManeuverMultiplier", &PositionMover::ManeuverMultiplier).Range(0, 1e3).Doc("scales every displacement");
  r.Field("Active", &PositionMover::Active).Doc("manoeuvres start by themselves");
}

}  // namespace cg
