/*
 * Shows the scene buffer made by SetRes on this node's quad and fits the quad to the main camera's
 * view. Start overwrites the material's picture; Update refits when the view changes and, on that
 * same pass, supplies the buffer if the material still has none. Both do without the buffer when
 * SetRes has not made it yet.
 */
#include "presentation/GetRes.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Node.h"
#include "presentation/SetRes.h"

#include <cmath>

namespace cg {

namespace {

void ShowBuffer(Renderer* r, bool onlyWhenEmpty) {
  if (!r || !SetRes::SceneBuffer) return;
  const std::shared_ptr<Material> m = r->SharedMaterial();
  if (!m) return;
  if (onlyWhenEmpty && m->MainTexture()) return;
  m->SetMainTexture(SetRes::SceneBuffer);
}

}  // namespace

void GetRes::FitToView(const Camera& camera, glm::vec3& localPosition, glm::vec3& localScale) {
  const float d = camera.nearClipPlane + kNearOffset;
  // Height of the view at distance d: with a near plane of 0.3 and a 60 degree field of view, d is
  // 0.31 and h about 0.358, so at 16:9 the quad is about 0.636 wide.
  const float h = 2.f * d * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  localPosition = {0.f, 0.f, d};
  localScale = {h * camera.Aspect(), h, 0.f};
}

void GetRes::Start() {
  Renderer* r = GetNode().GetComponent<Renderer>();
  if (!r || !r->SharedMaterial())
    Log::Warningf("GetRes on '{}' has no renderer with a material; the scene buffer is not shown", GetNode().Path());
  ShowBuffer(r, false);
}

void GetRes::Update() {
  Camera* camera = Camera::Main(GetNode().GetRuntime());
  if (!camera) return;
  // Fitted once, and again whenever the view changes shape (the window made full screen).
  const bool changed = camera->Aspect() != _fittedAspect || camera->fieldOfView != _fittedFov ||
                       camera->nearClipPlane != _fittedNear;
  if (resSet && !changed) return;
  resSet = true;
  ShowBuffer(GetNode().GetComponent<Renderer>(), true);
  glm::vec3 position, scale;
  FitToView(*camera, position, scale);
  GetNode().SetLocalPosition(position);
  GetNode().SetLocalScale(scale);
  _fittedAspect = camera->Aspect();
  _fittedFov = camera->fieldOfView;
  _fittedNear = camera->nearClipPlane;
}

}  // namespace cg
