/*
 * Answers where a line's points lie and how wide and coloured it is at a fraction of its length,
 * and runs its fade. FadeOut records the opacity it starts from, Update scales that down with game
 * time, and FinishFade sets 0 and applies the chosen end. ColorAt and WorldBounds both read the
 * resulting opacity.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <algorithm>

namespace cg {

void LineRenderer::SetPosition(size_t index, const glm::vec3& p) {
  if (index >= points.size()) {
    Log::Warningf("line on '{}': point {} set but the line has {} points (call SetPositionCount first)",
                  GetNode().Name(), index, points.size());
    return;
  }
  points[index] = p;
}

glm::vec3 LineRenderer::WorldPoint(size_t index) const {
  if (index >= points.size()) return GetNode().Position();
  return useWorldSpace ? points[index] : GetNode().TransformPoint(points[index]);
}

float LineRenderer::WidthAt(float t) const {
  t = Clamp01(t);
  return std::max(0.f, (startWidth + (endWidth - startWidth) * t) * widthMultiplier);
}

Color LineRenderer::ColorAt(float t) const {
  Color c = Lerp(startColor, endColor, Clamp01(t));
  c.a *= _opacity;
  return c;
}

void LineRenderer::FadeOut(float seconds, LineFadeEnd end) {
  _fadeEnd = end;
  // Starting from the present opacity avoids a jump when one fade replaces another: from 0.4, half
  // way gives 0.2.
  _fadeFrom = _opacity;
  _fadeElapsed = 0.f;
  if (seconds <= 0.f) {
    _fadeDuration = 0.f;
    FinishFade();
    return;
  }
  _fadeDuration = seconds;
}

void LineRenderer::ResetFade() {
  _fadeDuration = 0.f;
  _opacity = 1.f;
}

void LineRenderer::Update() {
  if (_fadeDuration <= 0.f) return;
  _fadeElapsed += GetTime().DeltaTime();
  const float t = std::min(_fadeElapsed / _fadeDuration, 1.f);
  _opacity = _fadeFrom * (1.f - t);
  if (t >= 1.f) {
    // Zero means no fade is running, so Update returns early afterwards and FinishFade is not
    // repeated.
    _fadeDuration = 0.f;
    FinishFade();
  }
}

void LineRenderer::FinishFade() {
  _opacity = 0.f;
  switch (_fadeEnd) {
    case LineFadeEnd::Keep: break;
    case LineFadeEnd::Disable: SetEnabled(false); break;
    case LineFadeEnd::DestroyNode: GetRuntime().Destroy(&GetNode()); break;
  }
}

Bounds LineRenderer::WorldBounds() const {
  Bounds b;
  if (_opacity <= 0.f) return b;
  float widest = 0.f;
  for (size_t i = 0; i < points.size(); ++i) b.Encapsulate(WorldPoint(i));
  widest = std::max(std::abs(startWidth), std::abs(endWidth)) * std::abs(widthMultiplier);
  // Expand adds half its argument on each side, so a width of 2 pads the box by 1.
  b.Expand(widest);
  return b;
}

}  // namespace cg
