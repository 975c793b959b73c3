/*
 * Turns a node's pose and the camera's lens settings into view and projection matrices, and
 * converts points and rays between world, viewport and pixels. Nothing is cached: each call reads
 * the node and the public fields again, so changes show at once. Both the projection and the
 * conversions back to world space take their lens values from SanitizedClip, which keeps the two
 * directions consistent even when a setting is unusable. Enabling the component registers it with
 * the render world, and disabling removes it.
 */
#include "platform/render/Camera.h"

#include "platform/core/Log.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace cg {

Camera* Camera::Main(Runtime& runtime) { return RenderWorld::Of(runtime).MainCamera(); }

Camera* Camera::Main() {
  Runtime* rt = Runtime::Current();
  return rt ? Main(*rt) : nullptr;
}

RenderWorld* Camera::World() const { return _world ? _world : RenderWorld::Find(GetRuntime()); }

int Camera::PixelWidth() const {
  if (targetTexture) return targetTexture->Width();
  const RenderWorld* w = World();
  return w ? w->GetDisplay().width : Display::kHeadlessWidth;
}

int Camera::PixelHeight() const {
  if (targetTexture) return targetTexture->Height();
  const RenderWorld* w = World();
  return w ? w->GetDisplay().height : Display::kHeadlessHeight;
}

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

glm::mat4 Camera::ViewMatrix() const {
  const Node& n = GetNode();
  const glm::mat4 r = glm::mat4_cast(glm::conjugate(glm::normalize(n.Rotation())));
  // The conjugate of a unit quaternion is its inverse, and translate multiplies on the right, so a
  // point is first moved relative to the camera and then rotated. For an unrotated camera at (0,
  // 0, -10) the world origin lands at (0, 0, 10), ten units in front.
  return glm::translate(r, -n.Position());
}

Camera::Clip Camera::SanitizedClip() const {
  Clip c{fieldOfView, nearClipPlane, farClipPlane, orthographicSize};
  bool bad = false;
  // The negated test also catches NaN, which becomes 60; a finite value is clamped, so 200 becomes
  // 179.
  if (!(c.fovY > 0.01f && c.fovY < 179.f)) {
    c.fovY = std::clamp(std::isfinite(c.fovY) ? c.fovY : 60.f, 0.01f, 179.f);
    bad = true;
  }
  // Only perspective needs a near plane above zero; an orthographic view may start at or behind
  // the camera.
  if (!orthographic && !(c.nearZ > 0.f)) {
    c.nearZ = 0.01f;
    bad = true;
  }
  // Must follow the near plane's correction, since the replacement is measured from it: near 0.3
  // with far 0.1 gives far 1000.3.
  if (!(c.farZ > c.nearZ)) {
    c.farZ = c.nearZ + 1000.f;
    bad = true;
  }
  if (orthographic && !(c.size > 0.f)) {
    c.size = 5.f;
    bad = true;
  }
  if (bad && !_warnedClip) {
    _warnedClip = true;
    Log::Warningf(
        "camera on '{}': field of view {}, clip planes {}..{}, size {} cannot make a projection; using {}, {}..{}, {} "
        "(set 0 < fieldOfView < 180, 0 < near < far)",
        GetNode().Name(), fieldOfView, nearClipPlane, farClipPlane, orthographicSize, c.fovY, c.nearZ, c.farZ, c.size);
  }
  return c;
}

glm::mat4 Camera::ProjectionMatrix() const {
  const Clip c = SanitizedClip();
  const float aspect = Aspect();
  if (orthographic) {
    // Size is half the height, so size 5 at aspect 2 shows 20 by 10 units.
    const float h = c.size, w = c.size * aspect;
    return glm::orthoLH_NO(-w, w, -h, h, c.nearZ, c.farZ);
  }
  return glm::perspectiveLH_NO(glm::radians(c.fovY), aspect, c.nearZ, c.farZ);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  const glm::vec3 view(ViewMatrix() * glm::vec4(world, 1.f));
  const glm::vec4 clip = ProjectionMatrix() * glm::vec4(view, 1.f);
  float w = clip.w;
  // A point in the camera's own plane has no projection; nudge it so the result stays finite.
  if (std::abs(w) < 1e-7f) w = w < 0.f ? -1e-7f : 1e-7f;
  // Maps -1..1 to 0..1, so 0.5 becomes 0.75. The third component is the view-space distance and
  // not the projected depth, which is what ViewportToWorldPoint expects back.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 v = WorldToViewportPoint(world);
  return {v.x * PixelWidth(), v.y * PixelHeight(), v.z};
}

glm::vec3 Camera::ViewPointAtViewport(const glm::vec2& vp, float z, const Clip& c) const {
  const glm::vec2 ndc = vp * 2.f - 1.f;
  const float aspect = Aspect();
  if (orthographic) return {ndc.x * c.size * aspect, ndc.y * c.size, z};
  // At distance z the view's half height is t * z. With a field of view of 90 degrees, viewport
  // (0.5, 1) at z 10 gives (0, 10, 10).
  const float t = std::tan(glm::radians(c.fovY) * 0.5f);
  return {ndc.x * t * aspect * z, ndc.y * t * z, z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
  const glm::vec3 view = ViewPointAtViewport(glm::vec2(vp), vp.z, SanitizedClip());
  const Node& n = GetNode();
  return n.Position() + glm::normalize(n.Rotation()) * view;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const {
  return ViewportToWorldPoint({s.x / PixelWidth(), s.y / PixelHeight(), s.z});
}

Ray Camera::ViewportPointToRay(const glm::vec2& vp) const {
  const Clip c = SanitizedClip();
  const Node& n = GetNode();
  const glm::quat rot = glm::normalize(n.Rotation());
  const glm::vec3 nearPoint = ViewPointAtViewport(vp, c.nearZ, c);
  // In view space the eye is the origin, so a perspective ray's direction is the near point
  // itself, normalized; orthographic rays all run parallel to the forward axis.
  const glm::vec3 dirView = orthographic ? glm::vec3(0.f, 0.f, 1.f) : glm::normalize(nearPoint);
  return {n.Position() + rot * nearPoint, glm::normalize(rot * dirView)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& s) const {
  return ViewportPointToRay({s.x / PixelWidth(), s.y / PixelHeight()});
}

FrustumPlanes Camera::CalculateFrustumPlanes() const { return ExtractFrustumPlanes(ViewProjectionMatrix()); }

bool Camera::IsVisible(const Bounds& b) const {
  // The planes are rebuilt on each call; to test many boxes, take CalculateFrustumPlanes once and
  // use TestPlanesAabb directly.
  const FrustumPlanes p = CalculateFrustumPlanes();
  return TestPlanesAabb(p, b);
}

void Camera::Render() {
  RenderWorld& w = RenderWorld::Of(GetRuntime());
  w.RenderCamera(*this);
}

void Camera::OnEnable() { RenderWorld::Of(GetRuntime()).AddCamera(this); }

void Camera::OnDisable() {
  if (_world) _world->RemoveCamera(this);
}

}  // namespace cg
