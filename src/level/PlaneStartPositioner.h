#pragma once
// On the root of every enemy template: where the unit stands on road 0 and on road 1 (local
// positions under the world root), and how much of the route's capacity of 5 slots it takes.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class PlaneStartPositioner final : public Component {
 public:
  using Component::Component;

  // The route holds units whose slots add up to at most this.
  static constexpr int kRouteCapacity = 5;

  int TakesSlots = 1;             // capacity slots this unit occupies, 1..kRouteCapacity
  glm::vec3 FirstPosition{0.f};   // local position on road 0
  glm::vec3 SecondPosition{0.f};  // local position on road 1

  // 0 places the unit at FirstPosition, 1 at SecondPosition; any other road leaves it in place.
  void SetPosition(int freeIndex);
  void SetFirstPosition();
  void SetSecondPosition();
  // Authoring: store the node's current local position as the first (second) position, unless it
  // lies closer than 0.5 to the other one (logged, nothing changed).
  void CopyToFirstPosition();
  void CopyToSecondPosition();

  static void Reflect(Reflector<PlaneStartPositioner>& r);
};

}  // namespace cg
