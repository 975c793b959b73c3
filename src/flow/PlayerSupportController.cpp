/*
 * Moves the camera with tweens and derives the plane's bank from their result. Rig moves run on
 * the rig node and the looping sway on its first child, so the two add up instead of competing,
 * and Update turns the child's local x into the bank. Awake must come first: it finds the sway
 * node and records the start position that later calls rely on. The kill camera runs on two
 * chained tweens that feed one placement function with a value going from 0 to 1 and back.
 */
#include "flow/PlayerSupportController.h"

#include "level/ZMovementPusherUpdate.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <limits>
#include <string>

namespace cg {

void PlayerSupportController::Reflect(Reflector<PlayerSupportController>& r) {
  r.Field("playerMover", &PlayerSupportController::playerMover).Doc("the plane's mover");
  r.Field("playerObject", &PlayerSupportController::playerObject).Required().Doc("the plane's root");
  r.Field("playerRotationTransform", &PlayerSupportController::playerRotationTransform).Doc("node that banks with the sway");
  r.Field("playerCamera", &PlayerSupportController::playerCamera).Required().Doc("the camera rig; first child sways");
  r.Field("killCamera", &PlayerSupportController::killCamera).Doc("camera that watches a destroyed enemy");
  r.Field("cameraWinPosition", &PlayerSupportController::cameraWinPosition).Required().Doc("rig target in the menu");
  r.Field("cameraNormalPosition", &PlayerSupportController::cameraNormalPosition).Required().Doc("rig target while playing");
  r.Field("softLostHp", &PlayerSupportController::softLostHp).Doc("effect of light damage (optional)");
  r.Field("hardLostHp", &PlayerSupportController::hardLostHp).Doc("effect of heavy damage (optional)");
  r.Field("endGameExplosion", &PlayerSupportController::endGameExplosion).Doc("destruction effect (optional)");
  r.Field("anim", &PlayerSupportController::anim).Doc("plays the plane's phase animations");
  r.Field("pathDuration", &PlayerSupportController::pathDuration).Range(0.01, 1e4).Doc("seconds per lap of the sway");
  r.Field("pathMultiplier", &PlayerSupportController::pathMultiplier).Range(0.0, 100.0).Doc("scale of the sway path");
  r.Field("rotationAmplitude", &PlayerSupportController::rotationAmplitude).Range(-180.0, 180.0).Doc("bank, degrees");
}

void PlayerSupportController::Awake() {
  instance = this;
  if (Node* plane = playerObject.Get()) startPosition = plane->Position();
  if (Node* rig = playerCamera.Get()) {
    cameraMoveObject = rig->Child(0);
    if (!cameraMoveObject)
      Log::Warningf("PlayerSupportController: the camera rig '{}' has no child to sway; give it one", rig->Path());
  }
}

void PlayerSupportController::OnDestroy() {
  // A director that has since registered itself in its own Awake stays registered when an older
  // one goes.
  if (instance.Get() == this) instance.Reset();
}

void PlayerSupportController::SetCameraActive() {
  if (Node* rig = playerCamera.Get()) rig->SetActive(true);
}

void PlayerSupportController::PlayAnimation(std::string_view animationName) {
  if (AnimationController* a = anim.Get()) a->Play(animationName);
}

void PlayerSupportController::SetCameraPosition(Node* copyPos) {
  Node* rig = playerCamera.Get();
  if (!rig || !copyPos) return;
  TweenEngine& tweens = GetRuntime().Tweens();
  // The local position is copied number for number, so the rig lands on the target node only when
  // the parents of both share one frame.
  tweens.MoveLocal(rig, copyPos->LocalPosition(), kRigMoveSeconds);
  Handle<PlayerSupportController> self(this);
  // The event hangs on the rotation, which takes as long as the move. With the rig or the target
  // missing, the early return means it is not raised.
  tweens.Rotate(rig, copyPos->Rotation(), kRigMoveSeconds).OnComplete([self] {
    if (PlayerSupportController* p = self.Get()) p->OnCameraPositionSet.Invoke();
  });
}

void PlayerSupportController::SetWinCameraPosition() {
  SetCameraPosition(cameraWinPosition.Get());
  TweenEngine& tweens = GetRuntime().Tweens();
  if (Node* sway = cameraMoveObject.Get()) {
    // The sway loops without end and would keep writing the position that the next tween brings
    // back to zero.
    tweens.KillAll(sway);
    tweens.MoveLocal(sway, glm::vec3(0.f), kRigMoveSeconds);
  }
  if (Node* bank = playerRotationTransform.Get()) {
    tweens.KillAll(bank);
    tweens.RotateLocal(bank, glm::vec3(0.f), kRigMoveSeconds, RotateMode::Fast);
  }
}

void PlayerSupportController::SetNormalCameraPosition() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("PlayerSupportController: SetNormalCameraPosition on an inactive director does nothing");
    return;
  }
  StartRoutine(NormalPositionAfterFrames());
}

Routine PlayerSupportController::NormalPositionAfterFrames() {
  // The start-level button has just moved the interface; the rig waits until that has settled.
  for (int i = 0; i < 3; ++i) co_await NextFrame();
  // The rig move comes before the early exits, so the rig still goes to the playing position when
  // there is no sway node or the path is empty.
  SetCameraPosition(cameraNormalPosition.Get());
  Node* sway = cameraMoveObject.Get();
  if (!sway) co_return;
  std::vector<glm::vec3> points;
  points.reserve(cameraPath.size());
  // Starting below every number lets a path that lies wholly to the left report its true, negative
  // maximum, which Update then treats as no bank.
  float largestX = -std::numeric_limits<float>::infinity();
  for (const glm::vec3& p : cameraPath) {
    points.push_back(p * pathMultiplier);
    largestX = std::max(largestX, points.back().x);
  }
  if (points.empty()) co_return;
  // With the default points and scale this is 3 * 0.3 = 0.9.
  cameraXAmplitude = largestX;
  // A level started again without a return to the win position must not lay a second sway on top.
  GetRuntime().Tweens().KillAll(sway);
  PathOptions options;
  options.resolution = 10;
  // Local points keep the sway relative to the rig, so it travels along with it.
  options.local = true;
  options.startAtCurrent = true;
  // The one-second delay equals kRigMoveSeconds, so the sway sets off about when the rig arrives.
  GetRuntime()
      .Tweens()
      .Path(sway, points, pathDuration, options)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart)
      .SetDelay(1.f);
}

void PlayerSupportController::Update() {
  Node* bank = playerRotationTransform.Get();
  Node* sway = cameraMoveObject.Get();
  if (!bank || !sway) return;
  // A path without any point to the right has nothing to scale the bank by: the plane stays level.
  const float angle = cameraXAmplitude > 1e-6f ? sway->LocalPosition().x / cameraXAmplitude * rotationAmplitude : 0.f;
  // With the defaults, x = 0.45 gives 0.45 / 0.9 * 10 = 5 degrees and x = -0.9 gives -10. Only the
  // rightmost point sets the scale, so a path reaching further left than right banks beyond
  // rotationAmplitude on that side.
  bank->SetLocalRotation(EulerToQuat({angle, 0.f, 0.f}));
}

void PlayerSupportController::UpdateGameplayStatus(int status) {
  auto play = [](const Ref<ParticleSystem>& effect) {
    if (ParticleSystem* e = effect.Get()) e->Play();
  };
  auto stop = [](const Ref<ParticleSystem>& effect) {
    if (ParticleSystem* e = effect.Get()) e->Stop();
  };
  switch (status) {
    case kNormal:
      stop(softLostHp);
      stop(hardLostHp);
      stop(endGameExplosion);
      break;
    case kDamaged:
      // One damage look at a time: after a revive the plane can go back from heavy to light damage.
      stop(hardLostHp);
      play(softLostHp);
      break;
    case kBadlyDamaged:
      stop(softLostHp);
      play(hardLostHp);
      break;
    case kDestroyed:
      // Damage effects are left as they are; the next kNormal stops them.
      PlayAnimation("Player_End");
      break;
    default:
      Log::Warningf("PlayerSupportController: unknown gameplay status {}; the statuses are 0 to 3", status);
      break;
  }
}

glm::vec3 PlayerSupportController::GetOffsetToStartPosition() const {
  const Node* plane = playerObject.Get();
  if (!plane) return glm::vec3(0.f);
  glm::vec3 offset = plane->Position() - startPosition;
  offset.y = 0.f;
  return offset;
}

void PlayerSupportController::WatchDeath(Node* lookObject) {
  Node* cam = killCamera.Get();
  Node* rig = playerCamera.Get();
  Node* sway = cameraMoveObject.Get();
  // Leaving before the flag is set keeps isDeathCam from staying true without a flight to clear
  // it.
  if (!cam || !rig || !sway || !lookObject) return;
  isDeathCam = true;
  cam->SetActive(true);
  _lastLookPosition = lookObject->Position();
  // Half the distance at the start, kept for the whole flight: an enemy 40 units away gives 20,
  // even if it moves off later.
  const float lookDistance = glm::distance(rig->Position(), _lastLookPosition) * 0.5f;
  // This is also the pose PlaceKillCamera computes for t = 0, so the flight begins without a jump.
  cam->SetPositionAndRotation(sway->Position(), sway->Rotation());

  // The callbacks run after this call has returned, so they hold handles: a destroyed director
  // ends the work, and a destroyed enemy arrives as null, which PlaceKillCamera accepts.
  Handle<PlayerSupportController> self(this);
  Handle<Node> look(lookObject);
  TweenEngine& tweens = GetRuntime().Tweens();
  tweens
      .FromTo(this, 0.f, 1.f, kKillCameraFlight,
              [self, look, lookDistance](float t) {
                if (PlayerSupportController* p = self.Get()) p->PlaceKillCamera(look.Get(), lookDistance, t);
              })
      .SetDelay(kKillCameraDelay)
      .OnComplete([self, look, lookDistance] {
        PlayerSupportController* p = self.Get();
        if (!p) return;
        // The way back uses the same placement with the value reversed: v = 0.25 places the camera
        // at t = 0.75.
        p->GetRuntime()
            .Tweens()
            .FromTo(p, 0.f, 1.f, kKillCameraFlight,
                    [self, look, lookDistance](float v) {
                      if (PlayerSupportController* q = self.Get()) q->PlaceKillCamera(look.Get(), lookDistance, 1.f - v);
                    })
            .OnComplete([self] {
              PlayerSupportController* q = self.Get();
              if (!q) return;
              if (Node* c = q->killCamera.Get()) c->SetActive(false);
              q->isDeathCam = false;
            });
      });
}

void PlayerSupportController::PlaceKillCamera(Node* lookObject, float lookDistance, float t) {
  Node* cam = killCamera.Get();
  Node* rig = playerCamera.Get();
  Node* sway = cameraMoveObject.Get();
  if (!cam || !rig || !sway) return;
  // An enemy that is taken away mid-flight is watched where it was last seen.
  if (lookObject) _lastLookPosition = lookObject->Position();
  const glm::vec3 rigPosition = rig->Position();
  glm::vec3 dir = _lastLookPosition - rigPosition;
  // An enemy exactly at the rig gives a zero vector, which cannot be normalized.
  if (glm::length(dir) < 1e-6f) dir = rig->Forward();
  // t acts twice, here and in the mix below, so the camera leaves slowly. With lookDistance 20 and
  // the sway node at the rig, t = 0.5 puts the target 10 units out and 2 up, and the camera
  // halfway there, 5 out and 1 up; t = 1 reaches the full 20 and 2.
  const glm::vec3 target = rigPosition + glm::vec3(0.f, 2.f, 0.f) + glm::normalize(dir) * (lookDistance * t);
  const glm::vec3 position = glm::mix(sway->Position(), target, t);
  // The view turns towards the line from the rig to the enemy, not from the camera's own raised
  // position.
  const glm::quat rotation = glm::slerp(sway->Rotation(), LookRotation(dir), t);
  cam->SetPositionAndRotation(position, rotation);
}

}  // namespace cg
