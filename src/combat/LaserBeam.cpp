/*
 * Shapes the node's LineRenderer into a two-point beam along local z. Enabling counts a new use,
 * clears the previous fade and applies the stored length again; PrepareDisable only starts the
 * fade.
 */
#include "combat/LaserBeam.h"

#include "platform/render/LineRenderer.h"
#include "platform/scene/Node.h"

#include <algorithm>

namespace cg {

void LaserBeam::Reflect(Reflector<LaserBeam>& r) {
  r.Field("length", &LaserBeam::length).Range(0, 1e5).Doc("world units from the muzzle");
}

LineRenderer* LaserBeam::Line() const { return GetNode().GetComponent<LineRenderer>(); }

void LaserBeam::OnEnable() {
  ++_use;
  if (LineRenderer* line = Line()) {
    // PrepareDisable leaves the line faded, so without this a reused beam would come back
    // invisible.
    line->ResetFade();
    line->useWorldSpace = false;
  }
  ApplyLength();
}

void LaserBeam::SetWidthMultiplier(float multiplier) {
  if (LineRenderer* line = Line()) line->widthMultiplier = std::max(multiplier, 0.f);
}

void LaserBeam::SetLength(float worldUnits) {
  // Stored even when there is no line, so the next OnEnable can apply it.
  length = std::max(worldUnits, 0.f);
  ApplyLength();
}

void LaserBeam::ApplyLength() {
  LineRenderer* line = Line();
  if (!line) return;
  if (line->points.size() != 2) line->SetPositionCount(2);
  // The line is in the node's space, so its length is divided by the node's scale along z.
  const float scale = GetNode().LossyScale().z;
  // A length of 30 under a scale of 2 gives a local end at 15. A zero, tiny or negative scale is
  // not divided by; the length is used as it is.
  const float local = scale > 1e-6f ? length / scale : length;
  line->points[0] = glm::vec3(0.f);
  line->points[1] = glm::vec3(0.f, 0.f, local);
}

void LaserBeam::PrepareDisable(float seconds) {
  if (LineRenderer* line = Line()) line->FadeOut(seconds, LineFadeEnd::Keep);
}

}  // namespace cg
