#pragma once
// The beam of a ray weapon: a straight line from its node (the muzzle) along the node's forward
// direction, drawn by the LineRenderer on the same node. The shooting system sets its width as
// the weapon heats up and its length to the aim; when the trigger is let go the beam fades out
// and goes back to its pool.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace cg {

class LineRenderer;

class LaserBeam final : public Component {
 public:
  using Component::Component;

  float length = 30.f;  // world units from the muzzle, until the shooter sets it

  LineRenderer* Line() const;
  void SetWidthMultiplier(float multiplier);
  void SetLength(float worldUnits);
  // The disable preparation: the beam fades out over `seconds`; the caller takes it away after.
  void PrepareDisable(float seconds);
  // Counts the beam's uses: a removal scheduled for an earlier use must leave a later one alone.
  uint64_t Use() const { return _use; }

  void OnEnable() override;

  static void Reflect(Reflector<LaserBeam>& r);

 private:
  void ApplyLength();
  uint64_t _use = 0;
};

}  // namespace cg
