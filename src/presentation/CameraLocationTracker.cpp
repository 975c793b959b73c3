/*
 * Finds a camera by tag and lets other nodes follow it. CameraLocationTracker publishes the
 * camera, its position, its aspect ratio and the time of the last scene load as shared static
 * state, which the other components read. AspectRatioFix shifts a node sideways by the aspect
 * ratio, FaceCamera turns and stretches one towards the view, MatchOrientation copies the camera's
 * position and MirrorMainCamera its rotation.
 */
#include "presentation/CameraLocationTracker.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

namespace cg {

// ---- CameraLocationTracker -------------------------------------------------------------------

Node* CameraLocationTracker::TrackedCamera() { return cameraTransform.Get(); }

// Without a current runtime this gives 0, as at the very moment of a load.
double CameraLocationTracker::SecondsSinceSceneLoad() {
  const Runtime* rt = Runtime::Current();
  return rt ? rt->GetTime().GameTime() - _sceneLoadedAt : 0.0;
}

// A tagged node without a Camera still counts as found; FOV and Aspect then keep their earlier
// values.
bool CameraLocationTracker::FindCamera() {
  Node* n = GetNode().GetRuntime().FindWithTag(RuntimeCamTag);
  CameraToTrack = n;
  if (!n) return false;
  if (const Camera* c = n->GetComponent<Camera>()) {
    FOV = c->fieldOfView;
    Aspect = c->Aspect();
  }
  return true;
}

void CameraLocationTracker::Start() {
  _current = this;
  Runtime& rt = GetNode().GetRuntime();
  // The subscription hears only later loads, so the clock starts here for the scene already
  // running. The callback captures nothing and writes only static state, so it does not depend on
  // this object.
  _sceneLoadedAt = rt.GetTime().GameTime();
  _sceneLoadedSubscription = rt.sceneLoaded.Subscribe([](Scene*) {
    if (const Runtime* r = Runtime::Current()) _sceneLoadedAt = r->GetTime().GameTime();
  });
  if (!FindCamera()) Log::Warningf("CameraLocationTracker: no object is tagged '{}' yet", RuntimeCamTag);
}

void CameraLocationTracker::OnAfterRender() {
  // Retried every frame while the handle is empty, so a camera tagged after Start is still picked
  // up.
  if (!CameraToTrack) FindCamera();
  Node* cam = CameraToTrack.Get();
  cameraLoc = cam ? cam->Position() : glm::vec3(0.f);
  if (cam && !cameraTransform) cameraTransform = cam;
  // Past the settling time Aspect changes only when FindCamera runs again.
  if (cam && SecondsSinceSceneLoad() < kSettleSeconds)
    if (const Camera* c = cam->GetComponent<Camera>()) Aspect = c->Aspect();
  if (DebugReport)
    Log::Infof("The currently tracked Camera is located at: ({}, {}, {})", cameraLoc.x, cameraLoc.y, cameraLoc.z);
  ++frameCount;
}

void CameraLocationTracker::OnDestroy() {
  if (_sceneLoadedSubscription) GetNode().GetRuntime().sceneLoaded.Unsubscribe(_sceneLoadedSubscription);
  // If another tracker has started since, the shared camera is its concern and stays set.
  if (_current == this) {
    _current = nullptr;
    cameraTransform.Reset();
  }
}

void CameraLocationTracker::Reflect(Reflector<CameraLocationTracker>& r) {
  r.Field("RuntimeCamTag", &CameraLocationTracker::RuntimeCamTag).Doc("tag of the camera to track");
  r.Field("DebugReport", &CameraLocationTracker::DebugReport).Doc("log the camera's position every frame");
}

// ---- AspectRatioFix ---------------------------------------------------------------------------

float AspectRatioFix::FixedX(float authoredX, float initialAspect, float aspect) {
  // Without an aspect ratio to scale from or to, the authored offset is the best there is.
  if (!(initialAspect > 0.f) || !(aspect > 0.f)) return authoredX;
  // An offset of 2 authored at 1.6 becomes 2 / 1.6 * (2 * 1.05) = 2.625 at an aspect of 2. At an
  // unchanged aspect it still grows by 5%, from 2 to 2.1.
  return authoredX / initialAspect * (aspect * 1.05f);
}

void AspectRatioFix::Apply(bool log) {
  // Always worked out from the position saved in Start; starting from the current x would add the
  // 5% again on every call.
  XPos = FixedX(StartLocation.x, initialAspect, CameraLocationTracker::Aspect);
  glm::vec3 p = GetNode().LocalPosition();
  p.x = XPos;
  GetNode().SetLocalPosition(p);
  if (log) Log::Infof("aspect ratio {} for '{}'", CameraLocationTracker::Aspect, GetNode().Path());
}

void AspectRatioFix::Start() {
  StartLocation = GetNode().LocalPosition();
  if (!(initialAspect > 0.f))
    Log::Warningf("AspectRatioFix on '{}': initialAspect must be above 0; the offset is kept as authored",
                  GetNode().Path());
  Apply(true);
}

void AspectRatioFix::Update() {
  // Aspect may still change while the scene settles, so the offset is set again each frame until
  // then, overwriting any other change to x.
  if (CameraLocationTracker::SecondsSinceSceneLoad() < CameraLocationTracker::kSettleSeconds) Apply(false);
}

void AspectRatioFix::Reflect(Reflector<AspectRatioFix>& r) {
  r.Field("initialAspect", &AspectRatioFix::initialAspect).Range(0.01, 100.0).Doc("width over height the offset was authored for");
}

// ---- FaceCamera -------------------------------------------------------------------------------

float FaceCamera::HeightScale(const glm::vec3& dir) {
  const float len = glm::length(dir);
  if (!(len > 0.f)) return 1.f;
  // Rounding can push the ratio just past 1, where acos gives NaN; the clamp prevents that.
  const float angle = glm::degrees(std::acos(std::clamp(dir.y / len, -1.f, 1.f)));
  const float a = (90.f - angle) / 90.f;
  // Here a is 1 straight up and 0 level. Up to a third the scale stays 1; at 60 degrees above
  // level a is 2/3 and the scale 1.1875; straight up it reaches 1.375.
  return 1.f + 0.375f * std::clamp(1.5f * a - 0.5f, 0.f, 1.f);
}

void FaceCamera::OnAfterRender() {
  const Node* cam = CameraLocationTracker::TrackedCamera();
  if (!cam) return;
  Node& n = GetNode();
  const glm::vec3 own = n.Position();
  const glm::vec3 t = own - cam->Forward();
  // The node's own position cancels out, leaving the reversed view direction lowered by 0.5. A
  // camera looking straight down gives (0, 0.5, 0) and so the full stretch.
  cameraDir = t - (own + glm::vec3(0.f, 0.5f, 0.f));
  const glm::vec3 target(t.x, 0.3f, t.z);
  // A target on the node itself gives no direction to turn to, so the rotation is then left as it
  // is.
  if (glm::length(target - own) > 1e-6f) n.LookAt(target, glm::vec3(0.f, 1.f, 0.f));
  const float stretch = HeightScale(cameraDir);
  if (DebugReport) {
    const float len = glm::length(cameraDir);
    const float angle = len > 0.f ? glm::degrees(std::acos(std::clamp(cameraDir.y / len, -1.f, 1.f))) : 0.f;
    Log::Infof("({}, {}, {}) is the camera location, normalized Angle to camera is {}", cameraDir.x, cameraDir.y,
               cameraDir.z, (90.f - angle) / 90.f);
  }
  n.SetLocalScale({1.f, stretch, 1.f});
}

void FaceCamera::Reflect(Reflector<FaceCamera>& r) {
  r.Field("DebugReport", &FaceCamera::DebugReport).Doc("log the view direction every frame");
}

// ---- MatchOrientation, MirrorMainCamera ---------------------------------------------------------

void MatchOrientation::OnAfterRender() { GetNode().SetPosition(CameraLocationTracker::cameraLoc); }

void MatchOrientation::Reflect(Reflector<MatchOrientation>& r) {
  r.Field("TrackInEditor", &MatchOrientation::TrackInEditor).Doc("not read");
  r.Field("ReferenceObj", &MatchOrientation::ReferenceObj).Doc("not read");
}

void MirrorMainCamera::OnAfterRender() {
  // Without a tracked camera the rotation stays as it was.
  if (const Node* cam = CameraLocationTracker::TrackedCamera()) GetNode().SetRotation(cam->Rotation());
}

}  // namespace cg
