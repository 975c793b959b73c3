#pragma once
// One piece of a player plane model. Normal pieces break off as the health falls (the plane's
// PlayerPlaneDestroyer decides when); vital pieces never break off. Every piece remembers where it
// was authored so the reset between levels can put it back.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cg {

class PlayerPlanePart final : public Component {
 public:
  using Component::Component;

  // Settings.
  bool IsVitalPart = false;
  float DestroyOnHealthPercent = 0.f;  // breaks off below this health percentage; reassigned at every reset

  bool IsDamaged = false;  // broken off

  bool IsNotVitalPart() const { return !IsVitalPart; }

  // Removes the piece's rigid body (at the end of the frame), then ResetPosition.
  void RemoveRigidbody();
  // Back under its authored parent, at its authored local position and world rotation; undamaged.
  void ResetPosition();
  // ResetPosition, and the piece's node is active again.
  void ResetPart();

  const glm::vec3& StartPosition() const { return _startPosition; }
  Node* StartParent() const { return _startParent.Get(); }

  void Awake() override;

  static void Reflect(Reflector<PlayerPlanePart>& r);

 private:
  glm::vec3 _startPosition{0.f};
  glm::quat _startRotation{1.f, 0.f, 0.f, 0.f};
  Handle<Node> _startParent;
};

}  // namespace cg
