#include "enemies/EnemyObject.h"

#include "common/TransformExtension.h"
#include "enemies/EnemyData.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <string>

namespace cg {

namespace {

constexpr std::string_view kCriticalPointTag = "Enemy_CriticalPoint";
constexpr int kDefaultLayer = 0;

bool IsNonConvexMesh(const Collider* c) {
  const auto* mesh = dynamic_cast<const MeshCollider*>(c);
  return mesh && !mesh->IsConvex();
}

bool NamesNode(const Json& part, const char* key) {
  auto it = part.find(key);
  return it != part.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

// ---- records ------------------------------------------------------------------------------------------

Node* EnemyObject::DestuctibleObject::GetInfoObject() const {
  if (Node* info = infoObj.Get()) return info;
  return obj.Get();
}

void EnemyObject::DestuctibleObject::SetMaxHealth(float health) {
  currentHealth *= health;
  maxHealth = currentHealth;
}

bool EnemyObject::DestuctibleObject::CheckCollider(const Collider* col) const {
  if (!col) return false;
  for (const auto& c : myCols)
    if (c.Get() == col) return true;
  return false;
}

void EnemyObject::DestuctibleObject::Reflect(Reflector<DestuctibleObject>& r) {
  r.Field("obj", &DestuctibleObject::obj).Doc("the piece torn off when the part is destroyed");
  r.Field("infoObj", &DestuctibleObject::infoObj).Doc("supplies the part's colliders; obj when unset");
  r.Field("currentHealth", &DestuctibleObject::currentHealth).Range(0, 1e6).Doc("fraction of the unit's health");
  r.Field("stopHealth", &DestuctibleObject::stopHealth).Range(0, 1).Doc("health fraction of the stop state");
  r.Field("pickMeUp", &DestuctibleObject::pickMeUp).Doc("index of the part destroyed with this one; -1: none");
  r.Field("damageMultiplier", &DestuctibleObject::damageMultiplier).Range(0, 1e6);
  r.Field("canBeDisconnected", &DestuctibleObject::canBeDisconnected).Doc("torn off when destroyed");
  r.Field("impactOnDestroy", &DestuctibleObject::impactOnDestroy);
  r.Field("minMaxTorque", &DestuctibleObject::minMaxTorque).Range(0, 1e6).Doc("bounds of the spin when thrown");
  r.Field("detachVector3", &DestuctibleObject::detachVector3).Doc("direction times strength of the throw");
  r.Field("isPilot", &DestuctibleObject::isPilot).Doc("the unit dies when no pilot is left");
  r.Field("isVulnerable", &DestuctibleObject::isVulnerable);
  r.Field("smokeParticleOnDeath", &DestuctibleObject::smokeParticleOnDeath);
  r.Field("isTurrent", &DestuctibleObject::isTurrent).Doc("part of the turret module");
  r.Field("isDestroyExplosion", &DestuctibleObject::isDestroyExplosion);
  r.Field("isLootBox", &DestuctibleObject::isLootBox).Doc("part of the loot box module");
  r.Field("gunnerIndex", &DestuctibleObject::gunnerIndex).Range(-1, 1e6).Doc("the gun this part mans; -1: none");
}

void EnemyObject::DestuctibleObjectTemplate::Reflect(Reflector<DestuctibleObjectTemplate>& r) {
  r.Field("objects", &DestuctibleObjectTemplate::objects);
  r.Field("currentHealth", &DestuctibleObjectTemplate::currentHealth).Range(0, 1e6).Doc("health fraction of each object");
  r.Field("damageMultiplier", &DestuctibleObjectTemplate::damageMultiplier).Range(0, 1e6);
  r.Field("random", &DestuctibleObjectTemplate::random).Doc("present on about one unit in six");
  r.Field("connectEvery", &DestuctibleObjectTemplate::connectEvery).Doc("ring length; 0 or less: no rings");
}

void EnemyObject::DestuctibleObjectPair::Reflect(Reflector<DestuctibleObjectPair>& r) {
  r.Field("attachObject", &DestuctibleObjectPair::attachObject).Required().Doc("the piece that detaches");
  r.Field("infoObject", &DestuctibleObjectPair::infoObject).Required().Doc("the piece that supplies colliders");
}

void EnemyObject::DestuctibleObjectTemplate2::Reflect(Reflector<DestuctibleObjectTemplate2>& r) {
  r.Field("objects", &DestuctibleObjectTemplate2::objects);
  r.Field("currentHealth", &DestuctibleObjectTemplate2::currentHealth).Range(0, 1e6);
  r.Field("damageMultiplier", &DestuctibleObjectTemplate2::damageMultiplier).Range(0, 1e6);
}

void Codec<EnemyObject::DestructList>::Read(EnemyObject::DestructList& v, const Json& j, ReadContext& ctx) {
  const size_t before = ctx.ErrorCount();
  Codec<Base>::Read(v, j, ctx);
  if (ctx.ErrorCount() != before) return;
  const auto count = static_cast<int>(v.size());
  for (int i = 0; i < count; ++i) {
    auto scope = ctx.Index(static_cast<size_t>(i));
    const int pick = v[static_cast<size_t>(i)].pickMeUp;
    if (pick < -1 || pick >= count) {
      auto key = ctx.Key("pickMeUp");
      ctx.Error("pickMeUp " + std::to_string(pick) + " names no part: the configured parts are 0.." +
                std::to_string(count - 1) + " (-1 for none)");
    }
    if (!NamesNode(j[static_cast<size_t>(i)], "obj") && !NamesNode(j[static_cast<size_t>(i)], "infoObj"))
      ctx.Error("a part needs an obj or an infoObj to take its colliders from");
  }
}

void Codec<EnemyObject::DestuctibleObjectTemplate>::Read(EnemyObject::DestuctibleObjectTemplate& v, const Json& j,
                                                         ReadContext& ctx) {
  const size_t before = ctx.ErrorCount();
  TypeInfoOf<EnemyObject::DestuctibleObjectTemplate>().ReadObject(&v, j, ctx, "DestuctibleObjectTemplate");
  if (ctx.ErrorCount() != before || v.connectEvery < 1) return;
  if (v.objects.size() % static_cast<size_t>(v.connectEvery) != 0) {
    auto key = ctx.Key("objects");
    ctx.Error(std::to_string(v.objects.size()) + " objects do not make whole rings of connectEvery " +
              std::to_string(v.connectEvery) + "; give a multiple of " + std::to_string(v.connectEvery) +
              " objects or set connectEvery to 0");
  }
}

// ---- the unit -------------------------------------------------------------------------------------------

void EnemyObject::Reflect(Reflector<EnemyObject>& r) {
  r.Field("myBody", &EnemyObject::myBody).Doc("root of the body meshes that take the paint");
  r.Field("myDestruct", &EnemyObject::myDestruct).Doc("the configured parts; indices are part numbers");
  r.Field("destructObjectsGrouped", &EnemyObject::destructObjectsGrouped);
  r.Field("destructObjectsGrouped2", &EnemyObject::destructObjectsGrouped2);
  r.Field("otherDetachableObjects", &EnemyObject::otherDetachableObjects).Doc("pieces thrown off at death");
  r.Field("watchDeath", &EnemyObject::watchDeath).Doc("the camera watches this unit's death");
  r.Field("damageBalanceFactor", &EnemyObject::damageBalanceFactor).Range(0, 1e6).Doc("scales bullet damage");
  r.Field("rocketStrikeHealth", &EnemyObject::rocketStrikeHealth).Range(1, 1e6).Doc("divisor of rocket damage");
  r.Field("destroyTorque", &EnemyObject::destroyTorque).Doc("the dead unit spins when thrown");
}

void EnemyObject::Awake() { LoadAllColliders(); }

void EnemyObject::Start() {
  if (!myData) return;  // placed by hand, not spawned: keeps its configured state
  hp = myData->health;
  for (auto& part : myDestruct) part.SetMaxHealth(hp);
}

bool EnemyObject::OnAnimationEvent(const AnimationEvent& event) {
  if (event.function != "SpawnDone") return false;
  SpawnDone();
  return true;
}

void EnemyObject::Shoot() {
  // Guns, gunners and bullets arrive with the enemy weapons; a unit that has not arrived, or has
  // died, would not fire anyway.
}

void EnemyObject::SetColorMaterial(const std::shared_ptr<Material>& colorMaterial) {
  Node* body = myBody.Get();
  if (!colorMaterial || !body) return;
  std::vector<MeshRenderer*> renderers;
  body->GetComponentsInChildren(renderers);
  for (MeshRenderer* m : renderers)
    if (m->Enabled()) m->SetSharedMaterial(colorMaterial);
}

EnemyObject::DestuctibleObject* EnemyObject::PartOf(const Collider* col) {
  auto it = _destuctibleObjects.find(col);
  return it == _destuctibleObjects.end() ? nullptr : &myDestruct[it->second];
}

AnimationController* EnemyObject::Animator() const { return GetNode().GetComponent<AnimationController>(); }

void EnemyObject::LoadAllColliders() {
  _destuctibleObjects.clear();
  std::vector<Collider*> colliders;
  std::vector<Node*> nodes;
  for (size_t i = 0; i < myDestruct.size(); ++i) {
    DestuctibleObject& part = myDestruct[i];
    part.myCols.clear();
    part.allTransforms.clear();
    part.meshColliders.clear();
    if (Node* info = part.GetInfoObject()) {
      colliders.clear();
      info->GetComponentsInChildren(colliders, true);
      for (Collider* c : colliders) {
        if (IsNonConvexMesh(c)) continue;
        c->GetNode().SetLayer(kDefaultLayer);
        c->GetNode().SetTag(std::string(kCriticalPointTag));
        part.myCols.emplace_back(c);
        // A collider belongs to one part; the first part that names it keeps it.
        if (!_destuctibleObjects.emplace(c, i).second)
          Log::Errorf("enemy '{}': collider on '{}' belongs to parts {} and {}; give each part its own subtree",
                      GetNode().Name(), c->GetNode().Path(), _destuctibleObjects[c], i);
      }
      nodes.clear();
      TransformExtension::GetAllDescendants(*info, nodes);
      for (Node* n : nodes) part.allTransforms.emplace_back(n);
    }
    if (Node* obj = part.obj.Get()) {
      colliders.clear();
      obj->GetComponentsInChildren(colliders, true);
      for (Collider* c : colliders)
        if (IsNonConvexMesh(c)) part.meshColliders.emplace_back(static_cast<MeshCollider*>(c));
    }
  }
  // The detailed outer shell places impacts; it must not be mistaken for a part's hit volume.
  const int outer = GetRuntime().Layers().NameToLayer("PlaneOuterLayer");
  if (outer < 0) return;
  std::vector<Collider*> all;
  GetNode().GetComponentsInChildren(all, false);
  for (Collider* c : all)
    if (IsNonConvexMesh(c) && c->Enabled()) c->GetNode().SetLayer(outer);
}

}  // namespace cg
