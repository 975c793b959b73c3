/*
 * Places a unit at one of two stored local positions and lets an author capture those positions
 * from the node. Placement reads FirstPosition and SecondPosition; the two copy methods write
 * them, each measuring against the other so that captured spots stay apart.
 */
#include "level/PlaneStartPositioner.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace cg {

namespace {
// World-root units; a distance of exactly this much is accepted.
constexpr float kMinSeparation = 0.5f;
}

void PlaneStartPositioner::SetPosition(int freeIndex) {
  if (freeIndex == 0) SetFirstPosition();
  else if (freeIndex == 1) SetSecondPosition();
}

void PlaneStartPositioner::SetFirstPosition() { GetNode().SetLocalPosition(FirstPosition); }

void PlaneStartPositioner::SetSecondPosition() { GetNode().SetLocalPosition(SecondPosition); }

void PlaneStartPositioner::CopyToFirstPosition() {
  const glm::vec3 p = GetNode().LocalPosition();
  // With SecondPosition at (0, 2, 0) and the node at (0, 2.4, 0) the distance is 0.4, so the old
  // FirstPosition stays. Only copying tests this; positions read from content do not pass through
  // here.
  if (glm::distance(p, SecondPosition) < kMinSeparation) {
    Log::Error("Position to close to SecondPosition: move the node at least 0.5 away from it first");
    return;
  }
  FirstPosition = p;
}

void PlaneStartPositioner::CopyToSecondPosition() {
  const glm::vec3 p = GetNode().LocalPosition();
  if (glm::distance(p, FirstPosition) < kMinSeparation) {
    Log::Error("Position to close to FirstPosition: move the node at least 0.5 away from it first");
    return;
  }
  SecondPosition = p;
}

void PlaneStartPositioner::Reflect(Reflector<PlaneStartPositioner>& r) {
  r.Field("TakesSlots", &PlaneStartPositioner::TakesSlots)
      .Range(1, kRouteCapacity)
      .Doc("route capacity slots the unit takes (the route holds 5)");
  r.Field("FirstPosition", &PlaneStartPositioner::FirstPosition).Doc("local position on road 0");
  r.Field("SecondPosition", &PlaneStartPositioner::SecondPosition).Doc("local position on road 1");
}

}  // namespace cg
