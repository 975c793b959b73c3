#pragma once
// The camera director: moves the camera rig between the menu (win) position and the playing
// position, sways it along a slow figure of eight while a level is played and banks the plane with
// the sway, plays the plane's phase animations, runs the kill camera that watches a destroyed
// enemy, and shows the plane's damage effects for the gameplay status the game controller sends.
// It also remembers where the plane started, so that others can place things relative to the
// plane's progress along the route.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

#include <string_view>
#include <vector>

namespace cg {

class AnimationController;
class ParticleSystem;
class ZMovementPusherUpdate;

class PlayerSupportController final : public Component {
 public:
  using Component::Component;

  // The director of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<PlayerSupportController> instance;

  // Gameplay statuses sent by the game controller.
  enum Status : int { kNormal = 0, kDamaged = 1, kBadlyDamaged = 2, kDestroyed = 3 };

  // Scene settings.
  Ref<ZMovementPusherUpdate> playerMover;  // the plane's mover (its per-step displacement aims ahead)
  Ref<Node> playerObject;                  // the plane's root; where it stands in Awake is the start
  Ref<Node> playerRotationTransform;       // banks with the sway
  Ref<Node> playerCamera;                  // the rig; its first child is the sway node
  Ref<Node> killCamera;                    // inactive except while a death is watched
  Ref<Node> cameraWinPosition;             // rig target in the menu and after a win
  Ref<Node> cameraNormalPosition;          // rig target while playing
  Ref<ParticleSystem> softLostHp;          // optional; plays at status 1
  Ref<ParticleSystem> hardLostHp;          // optional; plays at status 2
  Ref<ParticleSystem> endGameExplosion;    // optional; stopped at status 0
  Ref<AnimationController> anim;           // plays "Player_Start", "Player_End", "Player_FlyAway", "Player_Reset"
  float pathDuration = 10.f;               // seconds per lap of the sway
  float pathMultiplier = 0.3f;             // scale of the sway path's points
  float rotationAmplitude = 10.f;          // bank in degrees at the sway's largest sideways offset

  // Run-time state.
  bool isDeathCam = false;          // the kill camera is running
  Event<> OnCameraPositionSet;      // raised when a move of the rig has finished
  glm::vec3 startPosition{0.f};     // world position of playerObject in Awake
  std::vector<glm::vec3> cameraPath{{2, -1, 0}, {3, 0, 0},  {2, 1, 0},  {0, 0, 0},
                                    {-2, -1, 0}, {-3, 0, 0}, {-2, 1, 0}, {0, 0, 0}};
  float cameraXAmplitude = 1.f;     // largest x of the scaled sway path; set when the sway starts
  Ref<Node> cameraMoveObject;       // the sway node: first child of playerCamera, taken in Awake

  // Seconds of the rig moves and of each half of the kill camera's flight.
  static constexpr float kRigMoveSeconds = 1.f;
  static constexpr float kKillCameraDelay = 0.71f;
  static constexpr float kKillCameraFlight = 1.5f;

  // Makes the rig's object active (one frame after the environment check).
  void SetCameraActive();
  // Plays the state on `anim` at once; logged and ignored when the graph has no such state.
  void PlayAnimation(std::string_view animationName);
  // Tweens the rig's local position to copyPos's local position and its rotation to copyPos's world
  // rotation over kRigMoveSeconds; raises OnCameraPositionSet when the rotation arrives.
  void SetCameraPosition(Node* copyPos);
  // Rig to the win position; the sway and the bank are undone over kRigMoveSeconds.
  void SetWinCameraPosition();
  // Three frames later: rig to the normal position and the sway starts (after 1 s).
  void SetNormalCameraPosition();
  // Status 0 stops the damage and destruction effects, 1 and 2 show the light and heavy damage
  // effects, 3 plays "Player_End". Other values are logged and ignored.
  void UpdateGameplayStatus(int status);
  // The plane's drift from its start position, y always 0. Zero without a plane object.
  glm::vec3 GetOffsetToStartPosition() const;
  // Flies the kill camera towards lookObject and back (3.71 s in all); the world positions are read
  // anew at every update. A second call while one runs starts a second flight.
  void WatchDeath(Node* lookObject);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<PlayerSupportController>& r);

 private:
  Routine NormalPositionAfterFrames();
  void PlaceKillCamera(Node* lookObject, float lookDistance, float t);

  glm::vec3 _lastLookPosition{0.f};  // where the watched object was when last seen
};

}  // namespace cg
