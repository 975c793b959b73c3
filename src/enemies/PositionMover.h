#pragma once
// Keeps a unit in motion on its road: short manoeuvres (a sidestep with a bank, a stay, a return)
// separated by rests of 3 to 5 s, and a jolt when certain parts are destroyed. Every move is an
// additive tween, so manoeuvres, jolts, the roll of PlaneRotation and the road placement combine
// instead of overwriting each other, and each manoeuvre ends where it started.
//
// Scheduled work checks its unit: a manoeuvre or return leg whose unit was destroyed, or whose
// mover was disabled (the unit died), does nothing.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace cg {

class AnimationController;

class PositionMover final : public Component {
 public:
  // One sidestep. Every duration is multiplied by SpeedMultiplier.
  struct Maneuver {
    glm::vec3 ManeuverPosition{0.f};  // displacement of the outward move (times the distance multiplier)
    glm::vec3 ManeuverRotation{0.f};  // Euler bank during the outward move
    float ManeuverMoveDuration = 1.f;
    float ManeuverMoveRotationReturnTime1 = 0.3f;  // bank in and bank back during the outward move
    float ManeuverMoveRotationReturnTime2 = 0.3f;  // the same during the return move
    float ManeuverStayDuration = 0.5f;
    float ManeuverReturnTime = 1.f;
    glm::vec3 ManeuverReturnRotation{0.f};  // Euler bank during the return move
    Ease ManeuverRotationEase = Ease::InOutSine;
    Ease ManeuverMoveEase = Ease::InOutSine;
    Ease ManeuverMoveEase2 = Ease::InOutSine;
    float SpeedMultiplier = 1.f;

    // Runs the manoeuvre on `node`: isMoving(true) at each leg's start and isMoving(false) at its
    // end, onComplete after the return. Both callbacks may be empty.
    void Do(Node* node, float distanceMultiplier, std::function<void()> onComplete,
            std::function<void(bool)> isMoving) const;

    static void Reflect(Reflector<Maneuver>& r);
  };

  // Declared beside the mover's own patterns; nothing reads it.
  struct RotationPattern {
    float Time = 2.5f;
    std::vector<int> Count;
    float Pause = 1.f;

    static void Reflect(Reflector<RotationPattern>& r);
  };

  using Component::Component;

  // Seconds of rest after a manoeuvre, drawn uniformly.
  static constexpr float kRestMin = 3.f;
  static constexpr float kRestMax = 5.f;

  float Delay = 0.f;  // seconds before the first manoeuvre (real time)
  glm::vec3 ImpactPositionVector3{0.f};
  glm::vec3 ImpactRotationVector3{0.f};
  float ImpactDuration = 0.1f;
  float RestoreDuration = 0.4f;
  std::vector<Maneuver> Maneuvers;
  float ManeuverMultiplier = 0.5f;  // scales every manoeuvre's displacement
  bool Active = true;               // manoeuvres start by themselves

  // After `delay` seconds of real time a random manoeuvre, then the next after a rest, for as
  // long as the mover lives and is enabled.
  void MoveWithDelay(float delay);
  void DoRandomManeuver(std::function<void()> onComplete);
  // One random manoeuvre without a follow-up.
  void DoManeuverLast() { DoRandomManeuver({}); }
  // The unit's "IsMoving" animation parameter, when it has a controller.
  void SetAnimator(bool isMoving);
  // The jolt: out over ImpactDuration, back over RestoreDuration.
  void Impact();

  void Awake() override;
  void Start() override;

  static void Reflect(Reflector<PositionMover>& r);

 private:
  Handle<AnimationController> _animator;
};

}  // namespace cg
