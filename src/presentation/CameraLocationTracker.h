#pragma once
// Tracks the camera the scene is drawn with (found by tag), for the billboards and followers that
// face or follow it: its position, node, field of view and aspect ratio are published in statics
// after every frame is drawn.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <string>

namespace cg {

class Camera;
class Scene;

class CameraLocationTracker final : public Component {
 public:
  using Component::Component;

  // Seconds after a scene load during which the aspect ratio is read again (the window settles).
  static constexpr double kSettleSeconds = 2.0;

  std::string RuntimeCamTag = "RenderCamera";
  bool DebugReport = false;
  static inline glm::vec3 cameraLoc{0.f};
  static inline Ref<Node> cameraTransform;
  int frameCount = 0;
  // The tracked camera's; shared with the followers.
  static inline float Aspect = 0.f;
  static inline float FOV = 0.f;
  Ref<Node> CameraToTrack;

  // The tracked camera's node, when one is known (the statics of the newest tracker).
  static Node* TrackedCamera();
  // Scaled seconds since the last scene load, as the tracker counts them.
  static double SecondsSinceSceneLoad();

  void Start() override;
  void OnAfterRender() override;
  void OnDestroy() override;

  static void Reflect(Reflector<CameraLocationTracker>& r);

 private:
  bool FindCamera();
  glm::vec3 lastCamLoc{0.f};  // not read
  static inline double _sceneLoadedAt = 0.0;
  static inline CameraLocationTracker* _current = nullptr;
  size_t _sceneLoadedSubscription = 0;
};

// Keeps a node's horizontal offset proportional to the screen's width: the offset authored for an
// aspect ratio of initialAspect is scaled to the tracked camera's aspect ratio.
class AspectRatioFix final : public Component {
 public:
  using Component::Component;

  float initialAspect = 1.5f;

  // The local x for an authored x at the aspect ratio `aspect`.
  static float FixedX(float authoredX, float initialAspect, float aspect);

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<AspectRatioFix>& r);

 private:
  void Apply(bool log);
  glm::vec3 StartLocation{0.f};
  float XPos = 0.f;
};

// A billboard: turns about the vertical to face the tracked camera and stretches up to 1.375
// times in height as the camera looks down on it.
class FaceCamera final : public Component {
 public:
  using Component::Component;

  bool DebugReport = false;

  // The height stretch for a view direction (towards the camera side, from just above the node).
  static float HeightScale(const glm::vec3& cameraDir);

  void OnAfterRender() override;

  static void Reflect(Reflector<FaceCamera>& r);

 private:
  glm::vec3 cameraDir{0.f};
};

// Stays at the tracked camera's position.
class MatchOrientation final : public Component {
 public:
  using Component::Component;

  bool TrackInEditor = false;
  Ref<Node> ReferenceObj;
  glm::vec3 oldPos{0.f}, pos{0.f};

  void OnAfterRender() override;

  static void Reflect(Reflector<MatchOrientation>& r);
};

// Turns with the tracked camera.
class MirrorMainCamera final : public Component {
 public:
  using Component::Component;

  void OnAfterRender() override;

  static void Reflect(Reflector<MirrorMainCamera>&) {}
};

}  // namespace cg
