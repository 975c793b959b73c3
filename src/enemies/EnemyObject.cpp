/*
 * Runs an enemy unit built of destructible parts, from assembly through hits to its break-up.
 * Awake appends gunners, groups and modules to myDestruct and maps colliders to part indices;
 * Start then turns health fractions into hit points. GetDamage and GetDamageRocket hurt parts and
 * pass them to CheckDamage, which tears dead ones off together with linked ones; DealDamage lowers
 * hp and can end in Die. Die starts the routines that throw and dismantle the unit. Parts are
 * addressed by index, so a new order of myDestruct has to be carried into _destuctibleObjects.
 */
#include "enemies/EnemyObject.h"

#include "common/CollectionExtension.h"
#include "common/TransformExtension.h"
#include "enemies/EnemyData.h"
#include "enemies/EnemyLinks.h"
#include "enemies/Gunner.h"
#include "enemies/MetalParticleSpawner.h"
#include "enemies/ModelOutliner.h"
#include "enemies/ParticleSwitcher.h"
#include "enemies/PlaneRotation.h"
#include "enemies/PositionMover.h"
#include "enemies/PartRotator.h"
#include "level/AILevelController.h"
#include "platform/anim/AnimationController.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderContent.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace cg {

namespace {

constexpr std::string_view kCriticalPointTag = "Enemy_CriticalPoint";
constexpr int kDefaultLayer = 0;
// The bit of kDefaultLayer; the two have to change together, because the pilot ray looks for the
// colliders that LoadPartColliders puts on that layer.
constexpr uint32_t kDefaultLayerMask = 1u;

// Hit flash of a part, seconds after the last hit.
constexpr float kHitFlashSeconds = 0.2f;
// A rocket reaches a pilot behind armour within this distance of the blast.
constexpr float kPilotRayLength = 3.f;
// Human parts bleed at most this often per unit, game seconds.
constexpr double kBloodInterval = 1.0;
// The death: world scroll hold (watched / not), sink, tilt, throw delay and break-up.
constexpr float kWatchedDeathScrollHold = 4.6f;
constexpr float kDeathScrollHold = 3.5f;
constexpr float kSinkSeconds = 1.4f;
const glm::vec3 kSinkMove{0.f, -6.f, 0.f};
const glm::vec3 kSinkTilt{0.f, 0.f, -50.f};
constexpr double kThrowDelay = 0.7;
// Used by three routines: the one that hides the thrown unit, the one that hides its pieces after
// the break-up, and the one that hides parts killed by a rocket.
constexpr double kHideDelay = 3.0;
const glm::vec2 kDeathTorque{20.f, 35.f};
const glm::vec2 kPieceTorque{10.f, 15.f};
constexpr float kBreakUpDetachMultiplier = 0.2f;
// Spreads the cost of a break-up over several frames: 20 parts are handled in 7 frames, 18 of them
// in the first six.
constexpr int kPartsPerFrame = 3;
// Replacement gunners: delay (real time), run-in, turn at the post, and the running flag.
constexpr float kReplacementDelay = 3.f;
constexpr float kRunInSeconds = 1.f;
// Delay and turn add up to the run-in: 0.8 + 0.2 = 1 second, so the gunner faces the right way
// just as he reaches his post.
constexpr float kTurnDelay = 0.8f;
constexpr float kTurnSeconds = 0.2f;
constexpr float kRunFlagSeconds = 0.8f;
constexpr std::string_view kRun = "Run";
// Shell casings vanish after this many game seconds.
constexpr float kShellLifetime = 2.f;
// Glides: cross-fade seconds, speed divisor and arrival distance.
constexpr float kGlideCrossFade = 1.5f;
constexpr float kGlideSpeedDivisor = 5.f;
constexpr float kGlideArrival = 1.f;

// Primitive shapes and convex meshes both give false. Non-convex meshes are kept apart throughout
// this code: they do not become hit volumes of a part.
bool IsNonConvexMesh(const Collider* c) {
  const auto* mesh = dynamic_cast<const MeshCollider*>(c);
  return mesh && !mesh->IsConvex();
}

// Works on the authored text: a missing key, a value that is not a string and an empty string all
// count as naming nothing.
bool NamesNode(const Json& part, const char* key) {
  auto it = part.find(key);
  return it != part.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

template <class T>
T* FirstInSubtree(const Node& root) {
  return root.GetComponentInChildren<T>(true);
}

// A parameter that the graph does not have is passed over, so figures without a running animation
// can be used as gunners too.
void SetBool(AnimationController* anim, std::string_view parameter, bool value) {
  if (anim && anim->graph && anim->graph->FindParameter(parameter) >= 0) anim->SetBool(parameter, value);
}

}  // namespace

// ---- records ------------------------------------------------------------------------------------------

Node* EnemyObject::DestuctibleObject::GetInfoObject() const {
  if (Node* info = infoObj.Get()) return info;
  return obj.Get();
}

// Turns the configured fraction into hit points: 0.2 of a unit with 500 gives 100, for the current
// and the highest health alike. It must run once per part, as a second call would multiply the hit
// points again.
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

float EnemyObject::DestuctibleObject::HealthFraction() const {
  // A part without a maximum (health 0 configured) is either whole or gone; no division by 0.
  if (maxHealth <= 0.f) return currentHealth > 0.f ? 1.f : 0.f;
  return currentHealth / maxHealth;
}

// A dead part takes no more damage, which also limits the jolt to the one hit that kills it.
// Health may end below zero. The mover is looked up through the part's parents, so this has to run
// before ControlOfObject cuts the part loose.
void EnemyObject::DestuctibleObject::Damage(float damage) {
  if (currentHealth <= 0.f) return;
  currentHealth -= damage;
  if (ModelOutliner* outliner = modelOutliner.Get()) outliner->SetOutline(kHitFlashSeconds);
  if (impactOnDestroy && currentHealth <= 0.f) {
    if (Node* o = obj.Get())
      if (PositionMover* mover = o->GetComponentInParent<PositionMover>()) mover->Impact();
  }
}

// Runs once per part, guarded by isHealthStop, even though ControlOfObject finds the condition
// true again after each later hit.
void EnemyObject::DestuctibleObject::OnStopHealth() {
  if (isHealthStop) return;
  isHealthStop = true;
  if (ParticleSwitcher* s = smoke.Get()) {
    Node* o = obj.Get();
    // The smoke moves up to the parent of the piece, keeping its world pose, so that it stays on
    // the unit when the piece is torn off.
    if (o && o->Parent()) s->GetNode().SetParent(o->Parent(), true);
    s->Play(ParticleSwitcher::ParticlesType::Local);
  }
  if (PartRotator* r = rotator.Get()) r->stop = true;
}

void EnemyObject::DestuctibleObject::PlayWorld() {
  if (ParticleSwitcher* s = smoke.Get()) s->Play(ParticleSwitcher::ParticlesType::World);
}

// Brings a part's state in line with its health and returns true just once, in the call that tears
// the piece off; callers start the throw and the effects on that. A part without obj is not
// handled at all, and one that cannot be disconnected is marked done but still gives false.
bool EnemyObject::DestuctibleObject::ControlOfObject(EnemyObject& enemyObject) {
  Node* o = obj.Get();
  if (done || !o) return false;
  // Tested before death, so a part with a stop threshold that dies in one blow still gets its
  // smoke and stopped rotor. The comparison is strict: with stopHealth 0.5 and a maximum of 50, a
  // health of 25 does nothing yet and 20 triggers it.
  if (stopHealth > HealthFraction()) OnStopHealth();
  if (currentHealth > 0.f) return false;
  if (!canBeDisconnected) {
    done = true;
    return false;
  }
  // The piece leaves the hierarchy with its world pose kept, since the throw direction and the
  // effects are computed from its position afterwards. From here on the unit no longer carries it,
  // so it is entered in the clean-up registers.
  o->SetParent(nullptr, true);
  enemy_links::AddObjectToDestroy(o);
  enemy_links::AddToGarbage(o);
  if (isTurrent) {
    AILevelController* director = AILevelController::instance;
    if (director && !director->turrentExplosionParticles.empty()) {
      const TemplateRef& effect = CollectionExtension::Random(director->turrentExplosionParticles);
      // The explosion is attached beside the unit's first smoke system, so that it moves along
      // with the unit. Without one it is spawned with no parent.
      Node* parent = nullptr;
      if (!enemyObject.damageSystem.empty())
        if (ParticleSwitcher* first = enemyObject.damageSystem.front().Get()) parent = first->GetNode().Parent();
      if (Node* source = effect.Get()) {
        const glm::quat rotation = EulerToQuat(Random::OnUnitSphere() * 360.f);
        if (Node* boom = enemyObject.GetRuntime().Pool().Spawn(source, o->Position(), rotation, parent))
          enemy_links::AddToGarbage(boom);
      }
    }
  }
  done = true;
  return true;
}

void EnemyObject::DestuctibleObject::Reflect(Reflector<DestuctibleObject>& r) {
  r.Field("obj", &DestuctibleObject::obj).Doc("the piece torn off when the part is destroyed");
  r.Field("infoObj", &DestuctibleObject::infoObj).Doc("supplies the part's colliders; obj when unset");
  r.Field("currentHealth", &DestuctibleObject::currentHealth).Range(0, 1e6).Doc("fraction of the unit's health");
  r.Field("stopHealth", &DestuctibleObject::stopHealth).Range(0, 1).Doc("health fraction of the stop state");
  r.Field("rotator", &DestuctibleObject::rotator).Doc("spinning piece stopped at stop health");
  r.Field("pickMeUp", &DestuctibleObject::pickMeUp).Doc("index of the part destroyed with this one; -1: none");
  r.Field("damageMultiplier", &DestuctibleObject::damageMultiplier).Range(0, 1e6);
  r.Field("canBeDisconnected", &DestuctibleObject::canBeDisconnected).Doc("torn off when destroyed");
  r.Field("impactOnDestroy", &DestuctibleObject::impactOnDestroy).Doc("the unit jolts when the part dies");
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

void EnemyObject::Turret::Reflect(Reflector<Turret>& r) {
  r.Field("SpawnPositions", &Turret::SpawnPositions).Doc("candidate mounts");
  r.Field("mainObject", &Turret::mainObject).Doc("root of the module; none: no module");
  r.Field("turretPiece1", &Turret::turretPiece1);
  r.Field("turretPiece2", &Turret::turretPiece2);
  r.Field("turretArmorPiece", &Turret::turretArmorPiece);
  r.Field("firePosition1", &Turret::firePosition1);
  r.Field("firePosition2", &Turret::firePosition2);
  r.Field("fireParticleSystem1", &Turret::fireParticleSystem1);
  r.Field("fireParticleSystem2", &Turret::fireParticleSystem2);
}

void EnemyObject::LootBox::Reflect(Reflector<LootBox>& r) {
  r.Field("mainObject", &LootBox::mainObject).Doc("root of the box; none: no box");
  r.Field("mainMesh", &LootBox::mainMesh);
  r.Field("partObject1", &LootBox::partObject1);
  r.Field("partObject2", &LootBox::partObject2);
}

// Checks links within the configured list once it has been read without new errors. With five
// parts, pickMeUp may be -1 to 4. Parts that Awake appends later cannot be named here, since their
// numbers are not known yet.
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

// Awake computes links on the assumption that each ring is complete. With four objects and
// connectEvery 3, the last object would start a second ring and point at position 5 of a group
// that ends at 3, so such a group is refused.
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
  r.Field("turret", &EnemyObject::turret).Doc("optional turret module");
  r.Field("lootBox", &EnemyObject::lootBox).Doc("optional loot box");
  r.Field("otherDetachableObjects", &EnemyObject::otherDetachableObjects).Doc("pieces thrown off at death");
  r.Field("bulletsStartPositions", &EnemyObject::bulletsStartPositions).Doc("fire positions, by gun");
  r.Field("damageSystem", &EnemyObject::damageSystem).Doc("smoke and fire of the whole unit");
  r.Field("shootSystem", &EnemyObject::shootSystem).Doc("muzzle flashes, by fire position");
  r.Field("timerOfLive", &EnemyObject::timerOfLive);
  r.Field("watchDeath", &EnemyObject::watchDeath).Doc("the camera watches this unit's death");
  r.Field("damageBalanceFactor", &EnemyObject::damageBalanceFactor).Range(0, 1e6).Doc("scales bullet damage");
  r.Field("onUse", &EnemyObject::onUse);
  r.Field("gunnerPrefab", &EnemyObject::gunnerPrefab).Doc("the gunner figure");
  r.Field("gunRotationObject", &EnemyObject::gunRotationObject).Doc("gun mounts that follow the target, by gun");
  r.Field("gunnerPositions", &EnemyObject::gunnerPositions).Doc("where each gunner stands, by manned gun");
  r.Field("gunnerSpawnPositions", &EnemyObject::gunnerSpawnPositions).Doc("where replacements appear, by gun");
  r.Field("Rockets", &EnemyObject::Rockets);
  r.Field("gunnerRessurection", &EnemyObject::gunnerRessurection).Doc("dead gunners are replaced");
  r.Field("rocketStrikeHealth", &EnemyObject::rocketStrikeHealth).Range(1, 1e6).Doc("divisor of rocket damage");
  r.Field("destroyTorque", &EnemyObject::destroyTorque).Doc("the dead unit spins when thrown");
}

// The reference is good until myDestruct grows again, so a part has to be filled in before the
// next one is appended.
EnemyObject::DestuctibleObject& EnemyObject::AppendPart() {
  myDestruct.emplace_back();
  return myDestruct.back();
}

// Everything built here is appended behind the configured parts, because their pickMeUp values are
// indices that must keep their meaning. The colliders are mapped last, when the list is complete.
void EnemyObject::Awake() {
  _planeRotation = GetNode().GetComponentInChildren<PlaneRotation>(true);
  _anim = GetNode().GetComponent<AnimationController>();
  for (const auto& s : damageSystem)
    if (ParticleSwitcher* p = s.Get()) p->Stop();

  for (int i = 0; i < static_cast<int>(gunnerPositions.size()); ++i) SpawnGunner(i, true);

  // One draw for the whole unit: its random groups are all present or all absent.
  const float r = Random::Value();
  for (const auto& group : destructObjectsGrouped) {
    // Taken anew for each group, since links are positions in the whole list. With base 4 and
    // connectEvery 3, parts 4, 5 and 6 point at 6, 4 and 5, and the next ring, 7 to 9, points at
    // 9, 7 and 8.
    const int base = static_cast<int>(myDestruct.size());
    const int c = group.connectEvery;
    for (int i = 0; i < static_cast<int>(group.objects.size()); ++i) {
      Node* object = group.objects[static_cast<size_t>(i)].Get();
      if (r < kRandomGroupChance || !group.random) {
        DestuctibleObject& part = AppendPart();
        part.obj = object;
        part.currentHealth = group.currentHealth;
        part.damageMultiplier = group.damageMultiplier;
        part.isVulnerable = group.damageMultiplier > 1.f;
        part.canBeDisconnected = true;
        part.impactOnDestroy = false;
        // Each member of a run points at its predecessor; the first of a run at the last of it.
        part.pickMeUp = c >= 1 ? base + i - 1 + (i % c == 0 ? c : 0) : -1;
      } else if (object) {
        // An absent object gets no part and is hidden, so nothing is left on the model that looks
        // like a target.
        object->SetActive(false);
      }
    }
  }
  for (const auto& group : destructObjectsGrouped2) {
    for (const auto& pair : group.objects) {
      DestuctibleObject& part = AppendPart();
      part.obj = pair.attachObject;
      part.infoObj = pair.infoObject;
      part.currentHealth = group.currentHealth;
      part.damageMultiplier = group.damageMultiplier;
      part.canBeDisconnected = true;
      part.impactOnDestroy = false;
      part.isVulnerable = false;
      part.pickMeUp = -1;
    }
  }
  // Has to be read before SetupTurret adds its two barrels; Start compares against it to find out
  // whether guns were added.
  _startFirePositions = static_cast<int>(bulletsStartPositions.size());
  const float a = Random::Value();
  const float b = Random::Value();
  SetupTurret(a < kTurretChance);
  SetupLootbox(b < kLootBoxChance);
  // The map stores part indices, so groups, gunners and modules all have to be in the list by now.
  LoadAllColliders();
}

void EnemyObject::Start() {
  if (!myData) return;  // placed by hand, not spawned: keeps its configured state
  for (const auto& s : damageSystem)
    if (ParticleSwitcher* p = s.Get()) p->Stop();
  hp = myData->health;
  const int n = static_cast<int>(bulletsStartPositions.size());
  // With added guns the interval changes so that one round over all of them lasts twice as long as
  // the round of the original guns did. Four guns plus two turret barrels get 2 * 4 / 6, about
  // 1.33 times the configured interval: six shots take as long as eight did.
  _shootingSpeed = n == _startFirePositions
                       ? myData->shootingSpeed
                       : myData->shootingSpeed * (2.f * static_cast<float>(_startFirePositions) / static_cast<float>(n));
  enemy_links::ControlEnemyHealthBar();
  // Needs the final part list from Awake; gunners who arrive later are not scaled here and get
  // their maximum in SpawnGunner.
  for (auto& part : myDestruct) part.SetMaxHealth(hp);
  // A bonus plane loses its gun lists, so TryShoot finds nothing to fire and no replacement gunner
  // can find a post. The crew and the crewed module pieces stay in myDestruct but are hidden.
  if (myData->isBonusPlane) {
    gunnerSpawnPositions.clear();
    gunnerPositions.clear();
    gunRotationObject.clear();
    bulletsStartPositions.clear();
    for (auto& part : myDestruct)
      if (part.gunnerIndex >= 0)
        if (Node* o = part.obj.Get()) o->SetActive(false);
  }
}

// Turns each gun mount towards the target along the line from its own muzzle. Mounts and fire
// positions are paired by index, and the loop ends with the shorter list.
void EnemyObject::Update() {
  if (!alive) return;
  Node* aim = target.Get();
  if (!aim) return;
  for (size_t i = 0; i < gunRotationObject.size() && i < bulletsStartPositions.size(); ++i) {
    Node* mount = gunRotationObject[i].Get();
    Node* muzzle = bulletsStartPositions[i].Get();
    // A mount without a living gunner keeps the direction it had, which shows that the gun is out
    // of action.
    if (!mount || !muzzle || !IsGunner(static_cast<int>(i))) continue;
    const glm::vec3 to = aim->Position() - muzzle->Position();
    // At almost no distance there is no direction to normalise, so the mount is left as it is.
    if (glm::dot(to, to) > 1e-8f) mount->SetRotation(LookRotation(glm::normalize(to)));
  }
}

bool EnemyObject::OnAnimationEvent(const AnimationEvent& event) {
  if (event.function != "SpawnDone") return false;
  SpawnDone();
  return true;
}

// ---- assembly -------------------------------------------------------------------------------------------

void EnemyObject::SpawnGunner(int index, bool instant) {
  if (index < 0 || index >= static_cast<int>(gunnerPositions.size())) return;
  Node* post = gunnerPositions[static_cast<size_t>(index)].Get();
  Node* source = gunnerPrefab.Get();
  if (!post || !source) return;
  // Created under the parent of the post, so that the local pose of the post can be used directly,
  // both for placing the figure and as the goal of the run-in.
  Node* figure = Instantiate(source, post->Parent());
  if (!figure) return;
  Gunner* gunner = figure->GetComponent<Gunner>();
  // Each figure gets its own copy of the part record from the template's Gunner; without one a
  // default record is used. The figure itself stands in when the record names no piece.
  DestuctibleObject part = gunner ? gunner->DestuctibleObject : DestuctibleObject{};
  if (!part.obj) part.obj = figure;
  part.gunnerIndex = index;
  // At assembly the part joins the list at once, and LoadAllColliders picks up its colliders later
  // in Awake. The rest of this method is for replacements, who run in during the fight.
  if (instant) {
    figure->SetLocalPositionAndRotation(post->LocalPosition(), post->LocalRotation());
    myDestruct.push_back(std::move(part));
    return;
  }
  Node* spawn = index < static_cast<int>(gunnerSpawnPositions.size())
                    ? gunnerSpawnPositions[static_cast<size_t>(index)].Get()
                    : nullptr;
  if (spawn) {
    figure->SetPosition(spawn->Position());
    figure->SetLocalRotation(spawn->LocalRotation());
  }
  // A replacement keeps the template's health fraction; its maximum is that fraction, so the
  // stop-state test divides by something.
  part.maxHealth = part.currentHealth;
  // Prepares the record before it is handed over to the run-in, so the part that finally enters
  // the list already knows its colliders, smoke and outline.
  LoadPartColliders(part);
  AnimationController* anim = figure->GetComponentInChildren<AnimationController>(true);
  SetBool(anim, kRun, true);
  TweenEngine& tweens = GetRuntime().Tweens();
  tweens.RotateLocal(figure, post->LocalEulerAngles(), kTurnSeconds).SetDelay(kTurnDelay);
  // The record travels with the tween and is not in myDestruct until the run ends, so IsGunner
  // does not count the newcomer before that. The handle covers a unit destroyed during the run.
  tweens.MoveLocal(figure, post->LocalPosition(), kRunInSeconds)
      .OnComplete([self = Handle<EnemyObject>(this), record = std::make_shared<DestuctibleObject>(std::move(part))] {
        // Only from here on does the gun fire again.
        if (EnemyObject* unit = self.Get()) unit->myDestruct.push_back(*record);
      });
  tweens.DelayedCall(
      kRunFlagSeconds,
      [anim = Handle<AnimationController>(anim)] { SetBool(anim.Get(), kRun, false); }, true,
      Handle<Object>(figure));
}

// Either hides the turret or fits it to a random mount and adds its guns and parts. Fire positions
// and muzzle flashes are appended in the same order, because FireFrom finds the flash by the index
// of the fire position.
void EnemyObject::SetupTurret(bool isTurret) {
  Node* main = turret.mainObject.Get();
  if (!main) return;
  if (!isTurret) {
    main->SetActive(false);
    return;
  }
  if (turret.SpawnPositions.empty()) {
    Log::Warningf("enemy '{}': the turret module has no mount; it stays where it is", GetNode().Name());
  } else if (Node* mount = CollectionExtension::Random(turret.SpawnPositions).Get()) {
    main->SetParent(mount, false);
    // Takes over only the roll of the mount; position, pitch and yaw are zero relative to it.
    main->SetLocalPositionAndRotation(glm::vec3(0.f), EulerToQuat({0.f, 0.f, mount->LocalEulerAngles().z}));
    gunRotationObject.emplace_back(mount);
  }
  // L counts the mounts from before the turret's own was added. With two configured mounts the
  // list now holds three, L is 2, and the barrels become guns 2 and 3. Gun numbers are also
  // indices of fire positions, which requires as many configured fire positions as mounts.
  const int L = static_cast<int>(gunRotationObject.size()) - (turret.SpawnPositions.empty() ? 0 : 1);
  const int base = static_cast<int>(myDestruct.size());
  bulletsStartPositions.push_back(turret.firePosition1);
  bulletsStartPositions.push_back(turret.firePosition2);
  shootSystem.push_back(turret.fireParticleSystem1);
  shootSystem.push_back(turret.fireParticleSystem2);
  auto modulePart = [this](Node* obj, Node* info, int gun, int pick, bool isTurrent) {
    DestuctibleObject& part = AppendPart();
    part.obj = obj;
    part.infoObj = info;
    part.currentHealth = kModulePartHealth;
    part.damageMultiplier = kModuleDamageMultiplier;
    part.canBeDisconnected = true;
    part.impactOnDestroy = false;
    part.isVulnerable = false;
    part.gunnerIndex = gun;
    part.pickMeUp = pick;
    part.isTurrent = isTurrent;
  };
  // The main piece links to the part right behind it, so its loss takes turretPiece2 along. That
  // part has no link of its own, which ends the chain. The armour mans no gun and can be shot off
  // by itself.
  modulePart(main, turret.turretPiece1.Get(), L, base + 1, true);
  modulePart(turret.turretPiece2.Get(), turret.turretPiece2.Get(), L + 1, -1, true);
  modulePart(turret.turretArmorPiece.Get(), turret.turretArmorPiece.Get(), -1, -1, false);
}

// Works like the turret but adds no guns. Losing the box takes the first piece along through base
// + 1; the second piece has no link leading to it and comes off by its own damage or in the
// break-up.
void EnemyObject::SetupLootbox(bool isLootBox) {
  Node* main = lootBox.mainObject.Get();
  if (!main) return;
  if (!isLootBox) {
    main->SetActive(false);
    return;
  }
  const int base = static_cast<int>(myDestruct.size());
  auto boxPart = [this](Node* obj, Node* info, int pick) {
    DestuctibleObject& part = AppendPart();
    part.obj = obj;
    part.infoObj = info;
    part.currentHealth = kModulePartHealth;
    part.damageMultiplier = kModuleDamageMultiplier;
    part.canBeDisconnected = true;
    part.isLootBox = true;
    part.impactOnDestroy = false;
    part.isVulnerable = false;
    part.pickMeUp = pick;
  };
  boxPart(main, lootBox.mainMesh.Get(), base + 1);
  boxPart(lootBox.partObject1.Get(), lootBox.partObject1.Get(), -1);
  boxPart(lootBox.partObject2.Get(), lootBox.partObject2.Get(), -1);
}

void EnemyObject::LoadPartColliders(DestuctibleObject& part) {
  // Everything is emptied first, so the method can run again on a part without leaving doubled
  // entries or an outline from another piece.
  part.myCols.clear();
  part.allTransforms.clear();
  part.meshColliders.clear();
  part.smoke.Reset();
  part.modelOutliner.Reset();
  std::vector<Collider*> colliders;
  if (Node* info = part.GetInfoObject()) {
    info->GetComponentsInChildren(colliders, true);
    for (Collider* c : colliders) {
      // Non-convex meshes do not stand for a part when it is hit. Those below obj are gathered
      // separately into meshColliders further down.
      if (IsNonConvexMesh(c)) continue;
      // The layer is what the ray in CheckPilot looks for, so a part on another layer could not be
      // found by it.
      c->GetNode().SetLayer(kDefaultLayer);
      c->GetNode().SetTag(std::string(kCriticalPointTag));
      part.myCols.emplace_back(c);
    }
    part.modelOutliner = FirstInSubtree<ModelOutliner>(*info);
    part.smoke = FirstInSubtree<ParticleSwitcher>(*info);
    std::vector<Node*> nodes;
    // Kept so that CheckIfContains can tell whether a fire position sits on this part and is lost
    // with it.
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

void EnemyObject::LoadAllColliders() {
  // Rebuilds the map from collider to part index. Appending parts leaves it valid; reordering does
  // not, which is why ShufflePartsKeepingMap rewrites the indices.
  _destuctibleObjects.clear();
  for (size_t i = 0; i < myDestruct.size(); ++i) {
    DestuctibleObject& part = myDestruct[i];
    LoadPartColliders(part);
    for (const auto& h : part.myCols) {
      const Collider* c = h.Get();
      // A collider belongs to one part; the first part that names it keeps it.
      if (!_destuctibleObjects.emplace(c, i).second)
        Log::Errorf("enemy '{}': collider on '{}' belongs to parts {} and {}; give each part its own subtree",
                    GetNode().Name(), c->GetNode().Path(), _destuctibleObjects[c], i);
    }
  }
  // The detailed outer shell places impacts; it must not be mistaken for a part's hit volume.
  const int outer = GetRuntime().Layers().NameToLayer("PlaneOuterLayer");
  // Without such a layer in the project the shell stays where it is. Otherwise moving it away also
  // keeps it from stopping the pilot ray, which tests the default layer alone.
  if (outer < 0) return;
  std::vector<Collider*> all;
  GetNode().GetComponentsInChildren(all, false);
  for (Collider* c : all)
    if (IsNonConvexMesh(c) && c->Enabled()) c->GetNode().SetLayer(outer);
}

// ---- damage ---------------------------------------------------------------------------------------------

void EnemyObject::GetDamage(float damage, const glm::vec3& hitPosition, const Collider* col) {
  // A hit on a collider that belongs to no part still costs the unit health; it just hurts no
  // part. For a vulnerable part the weapon's special damage replaces the normal one, and then the
  // player's multiplier applies to both the part and the unit.
  auto it = col ? _destuctibleObjects.find(col) : _destuctibleObjects.end();
  const bool hasPart = it != _destuctibleObjects.end() && it->second < myDestruct.size();
  if (hasPart && myDestruct[it->second].isVulnerable) damage = enemy_links::VulnerableWeaponDamage(damage);
  const float d = damage * enemy_links::PlayerDamageMultiplier();
  if (hasPart) {
    const size_t index = it->second;
    // The part is hurt before the unit, because DealDamage looks for living pilots: a shot that
    // kills the last pilot has to end the unit in the same call.
    myDestruct[index].Damage(d);
    CheckDamage(index, 1.f, 0.0, true);
  }
  DealDamage(d, hitPosition);
}

void EnemyObject::GetDamageRocket(const glm::vec3& hitPosition, int size, std::span<Collider* const> cols,
                                  const Collider* mainCol) {
  if (!myData) return;  // not spawned: the unit has no health to lose yet
  // The extra 2 points make the configured number of rockets enough in spite of rounding: 1000
  // health with a divisor of 3 gives about 335.3, and three rockets take 1006. The divisor is held
  // at 1 or more.
  const float d = myData->health / static_cast<float>(std::max(rocketStrikeHealth, 1)) + 2.f;
  // Pilots are hurt at once and not in the routine, since DealDamage below has to see whether one
  // is still alive.
  for (size_t i = 0; i < myDestruct.size(); ++i) {
    if (!myDestruct[i].isPilot || !CheckPilot(hitPosition, mainCol, myDestruct[i])) continue;
    myDestruct[i].Damage(d);
    CheckDamage(i, 1.f, 0.0, true);
  }
  const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), cols.size());
  std::vector<Handle<Collider>> blast;
  blast.reserve(n);
  // The caller's array is copied into handles, because the routine runs over later frames, when
  // the array may be reused and colliders may be gone.
  for (size_t i = 0; i < n; ++i) blast.emplace_back(cols[i]);
  if (IsActiveAndEnabled()) StartRoutine(DestroyInCoroutine(std::move(blast), d));
  // The unit loses the damage once per rocket, however many parts the blast touched.
  DealDamage(d, hitPosition);
}

// A pilot counts as hit when the rocket struck his own collider, or when a short ray from the
// blast towards him meets one of his colliders. Another part's collider in between shields him, as
// the ray then reports that one.
bool EnemyObject::CheckPilot(const glm::vec3& hitPosition, const Collider* mainCol,
                             const DestuctibleObject& part) const {
  if (part.CheckCollider(mainCol)) return true;
  const Node* o = part.obj.Get();
  if (!o) return false;
  const glm::vec3 to = o->Position() - hitPosition;
  // A blast right at the pilot's position gives the ray no direction to follow.
  if (glm::dot(to, to) < 1e-10f) return false;
  RaycastHit hit;
  if (!PhysicsWorld::Of(GetRuntime()).RayCast(hitPosition, to, kPilotRayLength, hit, kDefaultLayerMask)) return false;
  return part.CheckCollider(hit.collider);
}

// Hurts the other parts in the blast one per frame to spread the tear-offs, and hides the dead
// ones later. Both the collider and its map entry are tested after each wait, since the unit may
// have changed in between.
Routine EnemyObject::DestroyInCoroutine(std::vector<Handle<Collider>> cols, float damage) {
  co_await NextFrame();
  std::unordered_set<size_t> visited;
  for (const auto& h : cols) {
    auto it = _destuctibleObjects.find(h.Get());
    if (!h.Get() || it == _destuctibleObjects.end() || it->second >= myDestruct.size()) continue;
    // A part often has several colliders in one blast; the set lets it take the damage once.
    if (!visited.insert(it->second).second) continue;
    // GetDamageRocket has dealt with the pilots already, so they must not be hurt twice by one
    // rocket.
    if (myDestruct[it->second].isPilot) continue;
    myDestruct[it->second].Damage(damage);
    CheckDamage(it->second, 1.f, 0.0, false);
    co_await NextFrame();
  }
  co_await WaitSeconds(kHideDelay);
  while (enemy_links::IsDeathCam()) co_await NextFrame();
  // Goes through the collider map as it stands after the wait. Nothing in this loop suspends, so
  // the map cannot change during the walk.
  for (const auto& [col, index] : _destuctibleObjects) {
    if (index >= myDestruct.size() || myDestruct[index].currentHealth > 0.f) continue;
    if (Node* o = myDestruct[index].obj.Get()) o->SetActive(false);
  }
}

// The unit's health and its crew are separate ways to die: with no pilot left alive, hp drops to
// zero whatever it was. That holds for a unit with no pilot part as well, which falls to its first
// hit.
void EnemyObject::DealDamage(float damage, const glm::vec3& hitPosition) {
  hp -= damage;
  enemy_links::SpawnDamageText(hitPosition, damage);
  bool pilotLeft = false;
  for (const auto& part : myDestruct)
    if (part.isPilot && part.currentHealth > 0.f) pilotLeft = true;
  if (!pilotLeft) hp = 0.f;
  HealthController();
  enemy_links::ControlEnemyHealthBar();
}

// Smoke starts at half health: a unit of 200 begins to smoke at 100. Just the stopped systems are
// played, so further hits do not restart the effect. Without a data asset the half is 0 and this
// stage does not occur.
void EnemyObject::HealthController() {
  if (!alive) return;
  const float full = myData ? myData->health : 0.f;
  if (hp > 0.f && hp <= 0.5f * full) {
    for (const auto& s : damageSystem)
      if (ParticleSwitcher* p = s.Get(); p && p->IsStopped()) p->Play(ParticleSwitcher::ParticlesType::Local);
  }
  if (hp <= 0.f) Die();
}

void EnemyObject::Die() {
  // Set first, as it is the guard for the rest: HealthController will not start a second death,
  // the guns stop turning, and RemoveFirePosition leaves lists and crew alone during the break-up.
  alive = false;
  if (watchDeath) {
    PlaneRotation* roll = _planeRotation.Get();
    enemy_links::WatchDeath(roll && roll->RotationObject ? roll->RotationObject.Get() : &GetNode());
    enemy_links::DelayWorldScroll(kWatchedDeathScrollHold);
  } else {
    enemy_links::DelayWorldScroll(kDeathScrollHold);
  }
  if (enemy_links::SoundOn()) enemy_links::PlayDestructionSound();
  for (const auto& s : damageSystem)
    if (ParticleSwitcher* p = s.Get()) p->Play(ParticleSwitcher::ParticlesType::World);
  for (auto& part : myDestruct) part.PlayWorld();
  if (enemy_links::VibroOn()) enemy_links::HeavyHaptic(GetRuntime());
  if (IsActiveAndEnabled()) StartRoutine(WaitTillAllDisconnected());
  TweenEngine& tweens = GetRuntime().Tweens();
  // The sinking is a short prelude. WaitTillAllDisconnected stops these tweens when it throws the
  // unit, so they are not expected to reach their end.
  tweens.MoveBy(&GetNode(), kSinkMove, kSinkSeconds).SetEase(Ease::Linear);
  tweens.RotateLocalBy(&GetNode(), kSinkTilt, kSinkSeconds).SetEase(Ease::Linear);
  if (AILevelController* director = AILevelController::instance) director->EnemyWasKilled(this);
}

// Follows up on damage already dealt to a part. When the part has just been torn off, its guns are
// removed, linked parts follow, the throw direction is set, debris appears and the director takes
// over the piece. Ordinary hits pass a start time of 0, while DestroyAll passes the time at which
// the break-up began.
void EnemyObject::CheckDamage(size_t index, float detachMultiplier, double startTime, bool autoDisable) {
  if (index >= myDestruct.size()) return;
  if (myDestruct[index].ControlOfObject(*this)) {
    RemoveFirePosition(myDestruct[index]);
    CheckConnectedObject(index, autoDisable);
    DestuctibleObject& part = myDestruct[index];
    // Has to come before Blow, which hands the part with its throw vector to the director. A part
    // that mans a gun keeps the vector it was configured with.
    if (part.gunnerIndex < 0) SetDetachVector3(part, detachMultiplier);
    // Crew members leave no metal debris. Turret pieces do, although they carry a gun number, and
    // loot boxes pay out money instead.
    if (!part.isPilot && (part.gunnerIndex < 0 || part.isTurrent)) {
      if (MetalParticleSpawner* spawner = MetalParticleSpawner::I()) {
        if (Node* o = part.obj.Get()) {
          if (!part.isLootBox) spawner->Spawn(o->Position(), &GetNode());
          else if (autoDisable) spawner->SpawnMoney(o->Position(), &GetNode());
          else spawner->SpawnMoney2(o->Position(), &GetNode());
        }
      }
    }
    Blow(index, startTime, autoDisable);
  }
  // Runs for a wounded human part too, not just for one that has been torn off.
  if (index < myDestruct.size() && myDestruct[index].IsHuman()) Bleed(myDestruct[index]);
}

void EnemyObject::CheckConnectedObject(size_t index, bool autoDisable) {
  // A ring is walked until it meets a part that is already done, so even a ring that points back
  // at its start ends.
  size_t current = index;
  // Follows pickMeUp from part to part. In a ring where 4 points at 6, 6 at 5 and 5 at 4, the loss
  // of 4 takes 6 and then 5, and stops at 4, which is already done.
  while (current < myDestruct.size()) {
    const int pick = myDestruct[current].pickMeUp;
    if (pick < 0 || pick >= static_cast<int>(myDestruct.size())) return;
    const auto next = static_cast<size_t>(pick);
    // Health is set straight to zero, without Damage, so a linked part gives neither a hit flash
    // nor a jolt.
    myDestruct[next].currentHealth = 0.f;
    const bool destroyed = myDestruct[next].ControlOfObject(*this);
    Blow(next, 0.0, autoDisable);
    // A part that was done before, has no piece or cannot be torn off ends the chain, and the
    // links behind it are not followed.
    if (!destroyed) return;
    current = next;
  }
}

// Throws the part straight away from the centre of the unit, with the multiplier as length: 1 for
// a hit, 0.2 in the break-up. The turning node of the plane serves as centre when there is one. A
// part exactly at the centre gets a zero vector and no division by zero.
void EnemyObject::SetDetachVector3(DestuctibleObject& part, float detachMultiplier) const {
  const PlaneRotation* roll = _planeRotation.Get();
  const Node* centre = roll && roll->RotationObject ? roll->RotationObject.Get() : &GetNode();
  const Node* o = part.obj.Get();
  if (!o) return;
  const glm::vec3 away = o->Position() - centre->Position();
  const float length = glm::length(away);
  part.detachVector3 = (length > 1e-6f ? away / length : glm::vec3(0.f)) * detachMultiplier;
  part.smokeParticleOnDeath = false;
}

// A human part turns into a ragdoll before the director takes it, so it is thrown as a limp
// figure. Without a director nothing more happens.
void EnemyObject::Blow(size_t index, double startTime, bool autoDisable) {
  if (index >= myDestruct.size()) return;
  DestuctibleObject& part = myDestruct[index];
  if (part.IsHuman())
    if (Node* o = part.obj.Get())
      if (Gunner* gunner = o->GetComponent<Gunner>()) gunner->TurnOnRagdoll();
  if (AILevelController* director = AILevelController::instance) director->BlowElement(part, startTime, autoDisable);
}

void EnemyObject::Bleed(const DestuctibleObject& part) {
  const double now = GetTime().GameTime();
  if (now - _bloodSpawnTime <= kBloodInterval) return;
  Node* o = part.obj.Get();
  Node* blood = enemy_links::BloodTemplate();
  if (!o || !blood) return;
  // The time is noted once it is certain that blood will be spawned, so a missing template or
  // piece does not use up the interval.
  _bloodSpawnTime = now;
  glm::quat facing{1.f, 0.f, 0.f, 0.f};
  if (const Camera* cam = Camera::Main(GetRuntime())) {
    const glm::vec3 to = cam->GetNode().Position() - o->Position();
    // The effect faces the camera; with no camera, or one at the same spot, it keeps the neutral
    // rotation.
    if (glm::dot(to, to) > 1e-8f) facing = LookRotation(glm::normalize(to));
  }
  GetRuntime().Pool().Spawn(blood, o->Position(), facing, o);
}

// ---- death ----------------------------------------------------------------------------------------------

Routine EnemyObject::WaitTillAllDisconnected() {
  co_await WaitSeconds(kThrowDelay);
  Node& node = GetNode();
  // The unit may have been destroyed during the wait, and then nothing below may touch it.
  if (node.IsDestroying()) co_return;
  // Mover and animation both write the unit's pose and would work against the throw, so they are
  // stopped before the director takes the node.
  if (PositionMover* mover = node.GetComponent<PositionMover>()) mover->SetEnabled(false);
  if (AnimationController* anim = _anim.Get()) GetRuntime().Destroy(anim);
  if (AILevelController* director = AILevelController::instance)
    director->DetachObject(glm::vec3(0.f), destroyTorque ? kDeathTorque : glm::vec2(0.f), &node, false, true);
  StartRoutine(DestroyAll());
  // Ends the sink and tilt that Die started, for the same reason: from now on the thrown body
  // alone decides the pose.
  GetRuntime().Tweens().KillAll(&node);
  co_await WaitSeconds(kHideDelay);
  node.SetActive(false);
}

void EnemyObject::ShufflePartsKeepingMap() {
  // Scratch shared by every unit (each breaks up once, so a list of its own would allocate every
  // time); main thread only, and nothing below calls back into a unit.
  static std::vector<size_t> order, newIndex;
  const size_t n = myDestruct.size();
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  CollectionExtension::Shuffle(order);
  newIndex.resize(n);
  // Inverts the permutation: order tells which old part goes to place k, newIndex tells where an
  // old part ends up, and the map needs the latter.
  for (size_t k = 0; k < n; ++k) newIndex[order[k]] = k;
  // The collider map follows its parts; pickMeUp keeps its old numbers.
  for (auto& [col, index] : _destuctibleObjects) index = newIndex[index];
  // Part k of the shuffled list is old part order[k]: the permutation is applied in place, cycle
  // by cycle, moving every part to its new index.
  for (size_t i = 0; i < n; ++i) {
    // Each swap brings one part to its final place. With newIndex 2, 0, 1 the parts A, B, C become
    // C, B, A and then B, C, A, after which newIndex reads 0, 1, 2 and the loop ends.
    while (newIndex[i] != i) {
      const size_t j = newIndex[i];
      std::swap(myDestruct[i], myDestruct[j]);
      std::swap(newIndex[i], newIndex[j]);
    }
  }
}

// Takes the dead unit apart in random order, then throws the loose extra pieces, and finally hides
// everything once the death camera is done. Parts that cannot be disconnected stay on the body
// until they are hidden.
Routine EnemyObject::DestroyAll() {
  const double startTime = GetTime().GameTime();
  int counter = 0;
  ShufflePartsKeepingMap();
  for (size_t i = myDestruct.size(); i-- > 0;) {
    // The routine gives up control within this loop, so the index is tested against the current
    // size and no iterator or reference is held across a wait.
    if (i >= myDestruct.size()) continue;
    if (myDestruct[i].canBeDisconnected) {
      myDestruct[i].currentHealth = 0.f;
      CheckDamage(i, kBreakUpDetachMultiplier, startTime, false);
    }
    // The counter is not reset between the two loops, so the limit per frame also holds where
    // parts end and extra pieces begin.
    if (++counter >= kPartsPerFrame) {
      counter = 0;
      co_await NextFrame();
    }
  }
  if (!otherDetachableObjects.empty()) {
    CollectionExtension::Shuffle(otherDetachableObjects);
    for (size_t i = 0; i < otherDetachableObjects.size(); ++i) {
      if (AILevelController* director = AILevelController::instance)
        director->DetachObject(glm::vec3(0.f), kPieceTorque, otherDetachableObjects[i].Get(), true, true);
      if (++counter >= kPartsPerFrame) {
        counter = 0;
        co_await NextFrame();
      }
    }
  }
  co_await WaitSeconds(kHideDelay);
  while (enemy_links::IsDeathCam()) co_await NextFrame();
  for (auto& part : myDestruct)
    if (Node* o = part.obj.Get()) o->SetActive(false);
  for (auto& piece : otherDetachableObjects)
    if (Node* o = piece.Get()) o->SetActive(false);
}

// ---- weapons --------------------------------------------------------------------------------------------

bool EnemyObject::IsGunner(int gunnerIndex) const {
  // Several parts may carry the same gun number, such as a dead gunner and his replacement; one
  // living part is enough to man the gun.
  for (const auto& part : myDestruct)
    if (part.gunnerIndex == gunnerIndex && part.currentHealth > 0.f) return true;
  return false;
}

bool EnemyObject::CheckIfContains(const DestuctibleObject& part, const Node* bulletsStartPosition) const {
  if (!bulletsStartPosition) return false;
  for (const auto& n : part.allTransforms)
    if (n.Get() == bulletsStartPosition) return true;
  return false;
}

// Counts down the time to the next shot and has to be called in each frame in which the unit
// should fire. While _activeHP is false the countdown stands still.
void EnemyObject::Shoot() {
  if (!_activeHP) return;
  _tm -= GetTime().DeltaTime();
  if (_tm <= 0.f) TryShoot();
}

// The guns take turns: with three fire positions the order is 0, 1, 2, 0. Each turn costs one full
// interval, also one whose gunner is dead, so a unit with a thinned crew fires fewer shots and its
// other guns do not speed up.
void EnemyObject::TryShoot() {
  const int n = static_cast<int>(bulletsStartPositions.size());
  if (n == 0) return;
  // Needed at the start too, because fire positions may have been removed since the last shot and
  // a skipped last gun leaves the index one past the end.
  if (_bulletHole > n - 1) _bulletHole = 0;
  if (!gunnerPositions.empty() && !IsGunner(_bulletHole)) {
    // The gun keeps its turn in the order; its crew is dead, so the turn passes unused.
    ++_bulletHole;
    _tm = _shootingSpeed;
    return;
  }
  FireFrom(_bulletHole);
  ++_bulletHole;
  if (_bulletHole > n - 1) _bulletHole = 0;
  _tm = _shootingSpeed;
}

// Fires the bullet, the casing and the muzzle flash for one gun. A missing fire position or data
// asset skips all three, yet TryShoot still moves on to the next gun. A type without a bullet
// template still gets its casing and flash.
void EnemyObject::FireFrom(int index) {
  Node* p = bulletsStartPositions[static_cast<size_t>(index)].Get();
  if (!p || !myData) return;
  Node* root = enemy_links::WorldRoot();
  ObjectPool& pool = GetRuntime().Pool();
  if (Node* bulletTemplate = myData->bulletPrefab.Get()) {
    if (Node* bullet = pool.Spawn(bulletTemplate, glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f), root)) {
      // Set at each spawn, since a bullet from the pool may have been used before by a unit with
      // other damage.
      enemy_links::SetBulletDamage(bullet, damageBalanceFactor * myData->damage);
      bullet->SetPosition(p->Position());
      glm::vec3 euler = p->EulerAngles();
      if (const Node* aim = target.Get()) {
        const glm::vec3 to = aim->Position() - p->Position();
        if (glm::dot(to, to) > 1e-8f) euler = QuatToEuler(LookRotation(glm::normalize(to)));
      }
      const float offset = myData->shootingOffset;
      // Pitch and yaw are drawn independently: with an offset of 5 each is changed by -5 to 5
      // degrees. Roll is left out, as it would not alter the line of flight.
      euler += glm::vec3(Random::Range(-offset, offset), Random::Range(-offset, offset), 0.f);
      bullet->SetEulerAngles(euler);
      enemy_links::AddToGarbage(bullet);
    }
  }
  if (Node* shell = enemy_links::ShellTemplate()) {
    // The player's movement in this frame is added to the position, so the casing does not lag
    // behind at the gun while the scene moves.
    if (Node* casing = pool.Spawn(shell, p->Position() + enemy_links::PlayerDeltaMovement(), p->Rotation(), root)) {
      GetRuntime().Tweens().DelayedCall(
          kShellLifetime,
          [casing = Handle<Node>(casing)] {
            if (Node* c = casing.Get()) c->GetRuntime().Pool().Despawn(c);
          },
          false, Handle<Object>(casing));
    }
  }
  if (static_cast<size_t>(index) < shootSystem.size())
    if (ParticleSystem* flash = shootSystem[static_cast<size_t>(index)].Get()) flash->Play();
}

// What is lost depends on the kind of unit. Without gunner posts the gun goes down with the piece
// it sits on; with posts the fire positions stay, IsGunner silences them, and a fallen gunner may
// be replaced.
void EnemyObject::RemoveFirePosition(const DestuctibleObject& part) {
  if (!alive) return;
  if (gunnerPositions.empty()) {
    // Runs from the back, so that an erased entry does not shift those still to be tested.
    for (size_t i = bulletsStartPositions.size(); i-- > 0;) {
      if (!CheckIfContains(part, bulletsStartPositions[i].Get())) continue;
      bulletsStartPositions.erase(bulletsStartPositions.begin() + static_cast<std::ptrdiff_t>(i));
      // The flash at the same index goes too, or the later guns would light up the wrong muzzles.
      if (i < shootSystem.size()) shootSystem.erase(shootSystem.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
  // Turret pieces carry a gun number as well, but they are not people and are not replaced.
  if (part.gunnerIndex >= 0 && !part.isTurrent && gunnerRessurection) {
    GetRuntime().Tweens().DelayedCall(
        kReplacementDelay,
        [self = Handle<EnemyObject>(this), index = part.gunnerIndex] {
          // The unit may have been destroyed or have died in the meantime.
          if (EnemyObject* unit = self.Get(); unit && unit->alive) unit->SpawnGunner(index, false);
        },
        true, Handle<Object>(this));
  }
}

// ---- movement ---------------------------------------------------------------------------------------------

bool EnemyObject::ChangePositionMovement(std::string_view animation, Node* newPos, float speed) {
  // Moves the unit towards a node and is to be called in each frame until it returns true. A dead
  // unit or a missing node also gives true, so that whoever waits for the arrival is not held up.
  if (!alive) return true;
  if (!newPos) return true;
  // The cross-fade starts once per glide; _an is cleared on arrival, which lets the next glide
  // start its own.
  if (!_an) {
    _an = true;
    if (AnimationController* anim = _anim.Get()) anim->CrossFade(animation, kGlideCrossFade);
  }
  Node& node = GetNode();
  // A share of the remaining way, so the unit slows down as it gets closer. Speed 5 at 0.02
  // seconds per frame covers 2 percent of the rest. The clamp keeps a long frame from carrying it
  // past the goal.
  const float t = std::clamp(speed / kGlideSpeedDivisor * GetTime().DeltaTime(), 0.f, 1.f);
  node.SetPositionAndRotation(glm::mix(node.Position(), newPos->Position(), t),
                              glm::slerp(node.Rotation(), newPos->Rotation(), t));
  // Such an approach does not quite reach its goal, so coming within this distance counts as
  // arrival, and the pose is not snapped to the node.
  if (glm::distance(node.Position(), newPos->Position()) > kGlideArrival) return false;
  _an = false;
  return true;
}

// ---- queries and tools --------------------------------------------------------------------------------------

bool EnemyObject::CheckCollider(const DestuctibleObject& part, int size, std::span<Collider* const> cols) const {
  // The size says how many entries of the buffer are filled; it is held between 0 and the length
  // of the span.
  const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), cols.size());
  for (size_t i = 0; i < n; ++i)
    if (part.CheckCollider(cols[i])) return true;
  return false;
}

// Looks at the parts that can be torn off; a living part fixed to the body does not count.
bool EnemyObject::IsAnyAlive() const {
  for (const auto& part : myDestruct)
    if (part.canBeDisconnected && part.currentHealth > 0.f) return true;
  return false;
}

// Clears links to part 0, the value a link has when it is left at zero. A link really meant for
// part 0 cannot be told apart and is cleared too.
void EnemyObject::ResetPickMeUp() {
  for (auto& part : myDestruct)
    if (part.pickMeUp == 0) part.pickMeUp = -1;
}

// Cleans the authored groups: an object that is already a detaching piece of the second kind of
// group is dropped from the first, and so are repeats, of which the first stays. Awake builds
// parts from these lists, so this has an effect only before it. A shortened group must still make
// whole rings of connectEvery.
void EnemyObject::FixDestroy() {
  std::vector<const Node*> attached;
  for (const auto& group : destructObjectsGrouped2)
    for (const auto& pair : group.objects)
      if (const Node* n = pair.attachObject.Get()) attached.push_back(n);
  for (auto& group : destructObjectsGrouped) {
    std::vector<Ref<Node>> kept;
    for (const auto& ref : group.objects) {
      const Node* n = ref.Get();
      if (std::find(attached.begin(), attached.end(), n) != attached.end()) continue;
      if (std::any_of(kept.begin(), kept.end(), [n](const Ref<Node>& k) { return k.Get() == n; })) continue;
      kept.push_back(ref);
    }
    group.objects = std::move(kept);
  }
}

// Paints the meshes below myBody that are switched on. The units painted with it share one
// material object, so a later change to it shows on all of them.
void EnemyObject::SetColorMaterial(const std::shared_ptr<Material>& colorMaterial) {
  Node* body = myBody.Get();
  if (!colorMaterial || !body) return;
  std::vector<MeshRenderer*> renderers;
  body->GetComponentsInChildren(renderers);
  for (MeshRenderer* m : renderers)
    if (m->Enabled()) m->SetSharedMaterial(colorMaterial);
}

// The pointer leads into myDestruct and must not be kept: a replacement gunner joining the list or
// the shuffle at death can leave it pointing at freed memory or another part.
EnemyObject::DestuctibleObject* EnemyObject::PartOf(const Collider* col) {
  auto it = _destuctibleObjects.find(col);
  return it == _destuctibleObjects.end() || it->second >= myDestruct.size() ? nullptr : &myDestruct[it->second];
}

PlaneRotation* EnemyObject::GetPlaneRotation() const { return _planeRotation.Get(); }

AnimationController* EnemyObject::Animator() const { return GetNode().GetComponent<AnimationController>(); }

}  // namespace cg
