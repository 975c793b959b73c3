/*
 * Makes a shell stick to the enemy it touches and burst there after a delay. Both contact
 * callbacks lead to Stick, which attaches the shell, remembers the collider in _stuckIn and
 * schedules Burst. Burst damages the struck part first, then the weak points in range, shows the
 * effect and returns the shell to its pool. IsHit spans the time between the two and blocks
 * further contacts.
 */
#include "combat/PlayerLauncherBullet.h"

#include "combat/PlayerBullet.h"
#include "combat/WeakPointStrike.h"
#include "enemies/EnemyObject.h"
#include "flow/GarbageManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <algorithm>

namespace cg {

void PlayerLauncherBullet::Reflect(Reflector<PlayerLauncherBullet>& r) {
  ReflectBase(r);
  r.Field("HitAoe", &PlayerLauncherBullet::HitAoe).Range(0, 1e4).Doc("burst radius");
  r.Field("HitMaxTargets", &PlayerLauncherBullet::HitMaxTargets)
      .Range(0, kMaxQueryResults)
      .Doc("colliders of the burst considered, at most");
  r.Field("MortalSparks", &PlayerLauncherBullet::MortalSparks).Doc("burst effect template");
}

void PlayerLauncherBullet::OnHit(const RaycastHit& hit) {
  if (hit.collider && hit.node) Stick(*hit.collider);
}

void PlayerLauncherBullet::OnTriggerEnter(Collider& other) {
  if (other.node() && GetNode().ActiveInHierarchy()) Stick(other);
}

void PlayerLauncherBullet::Stick(Collider& collider) {
  Node& struck = collider.GetNode();
  if (IsHit || !(struck.CompareTag("Enemy") || struck.CompareTag("Enemy_CriticalPoint"))) return;
  active = false;
  IsHit = true;
  Node& node = GetNode();
  const glm::vec3 p = node.Position();
  glm::vec3 c = collider.ClosestPointOnBounds(p);
  node.SetParent(&struck, true);
  glm::vec3 point, normal;
  // The outer mesh gives the better resting point; when the ray finds none, the nearest point on
  // the collider's bounds is kept.
  if (PlayerBullet::TryGetHitPosition(collider, lastPosition, c, point, normal)) c = point;
  node.SetPosition(c);
  // The shell faces the way it was just moved. If it did not move, there is no direction to look
  // along and the rotation stays.
  if (c != p) node.SetRotation(LookRotation(c - p));
  _stuckIn = Handle<Collider>(&collider);
  // A shell that sticks with serial 4, is reused and sticks again gets 5, so the older call
  // carrying 4 does nothing.
  const uint64_t serial = ++_stickSerial;
  Handle<PlayerLauncherBullet> self(this);
  GetRuntime().Tweens().DelayedCall(
      kBurstDelaySeconds,
      [self, serial] {
        PlayerLauncherBullet* b = self.Get();
        if (b && b->IsHit && b->_stickSerial == serial) b->Burst();
      },
      /*realTime=*/true, Handle<Object>(this));
}

void PlayerLauncherBullet::Burst() {
  const Collider* col = _stuckIn.Get();
  if (!col || !col->node() || col->IsDestroying() || !col->Enabled() || !col->GetNode().ActiveInHierarchy()) return;
  EnemyObject* unit = PlayerBullet::FindUnit(*col);
  if (!unit) return;
  // Damage can remove both the unit and the part, so they are held by handles and asked for again
  // after it.
  Handle<EnemyObject> target(unit);
  Handle<Collider> first(const_cast<Collider*>(col));
  const Node* firstNode = col->node();
  const glm::vec3 q = GetNode().Position();
  if (firstNode->CompareTag("Enemy")) unit->GetDamage(damage, q, nullptr);
  else if (firstNode->CompareTag("Enemy_CriticalPoint")) unit->GetDamage(damage, q, col);

  const int found = PhysicsWorld::Of(GetRuntime()).OverlapSphere(q, HitAoe, _aoeHitResults, layerMask);
  // Keeps the first entries in query order, not the nearest: 12 found with HitMaxTargets 5 leaves
  // entries 0 to 4.
  const int kept = std::min(found, HitMaxTargets);
  if ((unit = target.Get())) {
    WeakPointStrike strike(first.Get() ? first->node() : nullptr);
    strike.Run(*unit, std::span<Collider* const>(_aoeHitResults.data(), static_cast<size_t>(std::max(kept, 0))), q,
               damage, 0);
  }

  Runtime& rt = GetRuntime();
  if (Node* sparks = MortalSparks.Get()) {
    Node* parent = nullptr;
    // The effect goes beside the unit rather than under it, and still plays without a parent when
    // the damage removed the unit.
    if ((unit = target.Get())) parent = unit->GetNode().Parent();
    if (Node* fx = rt.Pool().Spawn(sparks, GetNode().Position(), glm::quat(1.f, 0.f, 0.f, 0.f), parent))
      GarbageManager::Add(fx);
  }
  // The stuck state must be cleared before the shell is pooled, or its next use would refuse to
  // stick.
  _stuckIn.Reset();
  active = true;
  IsHit = false;
  ReturnToPool();
}

}  // namespace cg
