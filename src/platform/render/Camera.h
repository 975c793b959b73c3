#pragma once
// A camera: a view from its node (looking along the node's +Z, up along its +Y, scale ignored)
// through a perspective or orthographic projection, drawn into its target texture or, without
// one, onto the screen.
//
// Spaces and units:
//   view space     x right, y up, z forward (left-handed, like the world), world units
//   clip space     the projection maps depth nearClipPlane..farClipPlane to -1..1 (-w..w)
//   viewport       (0, 0) bottom-left to (1, 1) top-right of what the camera draws into
//   screen         pixels of the target (the texture, else the screen), origin bottom-left,
//                  y up, as a touch position is reported
// A screen or viewport point carries a third component: the distance in front of the camera
// along its forward axis (negative behind it).
#include "platform/core/Color.h"
#include "platform/render/Geometry.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace cg {

class RenderWorld;
class Runtime;

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
 public:
  using Component::Component;

  float fieldOfView = 60.f;  // vertical, degrees; used in (0, 180)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  bool orthographic = false;
  float orthographicSize = 5.f;  // half the view's height in world units
  // Cameras draw in ascending depth; a later camera draws over an earlier one.
  float depth = 0.f;
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn
  CameraClear clearFlags = CameraClear::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  // Drawn into instead of the screen when set.
  std::shared_ptr<RenderTexture> targetTexture;

  // The first enabled camera on an active node tagged "MainCamera" (in the order the cameras were
  // enabled); null when there is none.
  static Camera* Main(Runtime& runtime);
  static Camera* Main();  // of the current runtime

  // Size of what the camera draws into, in pixels.
  int PixelWidth() const;
  int PixelHeight() const;
  // Width over height of the target.
  float Aspect() const;

  // World to view space.
  glm::mat4 ViewMatrix() const;
  // View to clip space. Planes or angles out of range are replaced by usable ones (logged once
  // per camera) so that a bad setting still gives a valid matrix.
  glm::mat4 ProjectionMatrix() const;
  glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The world point at distance z in front of the camera seen at viewport or screen point (x, y).
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  // The ray from the near plane through the point, direction of unit length.
  Ray ViewportPointToRay(const glm::vec2& viewport) const;
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  // Left, right, bottom, top, near, far; signed distances are positive inside.
  FrustumPlanes CalculateFrustumPlanes() const;
  // True unless the box lies wholly outside one of the planes.
  bool IsVisible(const Bounds& worldBounds) const;

  // Draws this camera now, outside the frame (a studio camera filling its texture once).
  void Render();

  void OnEnable() override;
  void OnDisable() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("fieldOfView", &Camera::fieldOfView).Range(0.01, 179.0).Doc("vertical, degrees");
    r.Field("nearClipPlane", &Camera::nearClipPlane).Doc("world units");
    r.Field("farClipPlane", &Camera::farClipPlane).Doc("world units");
    r.Field("orthographic", &Camera::orthographic);
    r.Field("orthographicSize", &Camera::orthographicSize).Doc("half the view height, world units");
    r.Field("depth", &Camera::depth).Doc("draw order; higher draws later");
    r.Field("cullingMask", &Camera::cullingMask).Doc("bit n set: layer n is drawn");
    r.Field("clearFlags", &Camera::clearFlags);
    r.Field("backgroundColor", &Camera::backgroundColor);
  }

 private:
  friend class RenderWorld;
  struct Clip {
    float fovY, nearZ, farZ, size;
  };
  Clip SanitizedClip() const;
  glm::vec3 ViewPointAtViewport(const glm::vec2& viewport, float z, const Clip& c) const;
  RenderWorld* World() const;

  RenderWorld* _world = nullptr;
  mutable bool _warnedClip = false;
};

}  // namespace cg
