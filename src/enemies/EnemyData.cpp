/*
 * Checks an enemy type when its asset is loaded and registers the types that its templates need.
 * OnLoaded finds the EnemyObject on the template's root and hands it to CheckParts, which gathers
 * the configured parts and compares them pair by pair. Trouble is reported through the load
 * context with the path of the setting, so an authoring mistake shows up at loading and not in the
 * middle of a fight.
 */
#include "enemies/EnemyData.h"

#include "combat/CombatTypes.h"
#include "enemies/EnemyObject.h"
#include "enemies/Gunner.h"
#include "enemies/ModelOutliner.h"
#include "enemies/ParticleSwitcher.h"
#include "enemies/PartRotator.h"
#include "enemies/PlaneRotation.h"
#include "enemies/PositionMover.h"
#include "enemies/SurfaceFollower.h"
#include "enemies/VehicleSway.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Node.h"

#include <string>
#include <vector>

namespace cg {

namespace {

struct PartNode {
  std::string pointer;  // of the part within the EnemyObject's settings
  Node* node;
};

// Uses the same rule as EnemyObject::LoadPartColliders: primitive shapes and convex meshes can be
// hit as part of a unit, non-convex meshes cannot. The two have to stay in step, or this check
// would pass templates whose colliders clash once the unit is built.
bool HasHitCollider(const Node& subtree) {
  std::vector<Collider*> cols;
  subtree.GetComponentsInChildren(cols, true);
  for (Collider* c : cols) {
    const auto* mesh = dynamic_cast<const MeshCollider*>(c);
    if (!mesh || mesh->IsConvex()) return true;
  }
  return false;
}

// Every part takes the hit colliders of its info subtree (grouped objects become parts too), so
// two parts whose subtrees nest share the inner one's colliders.
void CheckParts(const EnemyObject& unit, const std::string& templateName, const std::string& base,
                AssetLoadContext& ctx) {
  // The parts of all three lists are gathered into one, since a clash can also lie between a
  // configured part and a grouped one. Each keeps its path for the message, for instance
  // /myDestruct/2. References that are not set are left out.
  std::vector<PartNode> parts;
  for (size_t i = 0; i < unit.myDestruct.size(); ++i)
    if (Node* n = unit.myDestruct[i].GetInfoObject()) parts.push_back({"/myDestruct/" + std::to_string(i), n});
  for (size_t g = 0; g < unit.destructObjectsGrouped.size(); ++g) {
    const auto& objects = unit.destructObjectsGrouped[g].objects;
    for (size_t k = 0; k < objects.size(); ++k)
      if (Node* n = objects[k].Get())
        parts.push_back({"/destructObjectsGrouped/" + std::to_string(g) + "/objects/" + std::to_string(k), n});
  }
  for (size_t g = 0; g < unit.destructObjectsGrouped2.size(); ++g) {
    const auto& objects = unit.destructObjectsGrouped2[g].objects;
    for (size_t k = 0; k < objects.size(); ++k)
      if (Node* n = objects[k].infoObject.Get())
        parts.push_back(
            {"/destructObjectsGrouped2/" + std::to_string(g) + "/objects/" + std::to_string(k) + "/infoObject", n});
  }
  for (size_t a = 0; a < parts.size(); ++a) {
    for (size_t b = a + 1; b < parts.size(); ++b) {
      // The inner node is the one lying below the other. Its hit colliders are found from both
      // parts, while nodes in separate branches share nothing and leave this null.
      Node* inner = nullptr;
      if (parts[b].node->IsChildOf(parts[a].node)) inner = parts[b].node;
      else if (parts[a].node->IsChildOf(parts[b].node)) inner = parts[a].node;
      // Nesting alone is allowed: an inner subtree without a hit collider gives the two parts
      // nothing to dispute.
      if (!inner || !HasHitCollider(*inner)) continue;
      ctx.Fail("/enemyPrefab", "template '" + templateName + "': the colliders under '" + inner->Path() +
                                   "' belong to the parts at " + base + parts[a].pointer + " and " + base +
                                   parts[b].pointer + "; a collider belongs to one part only, so give each part "
                                   "its own subtree");
    }
  }
}

}  // namespace

void EnemyData::OnLoaded(AssetLoadContext& ctx) {
  Node* root = enemyPrefab.Get();
  if (!root) return;  // the reader has reported the missing template
  // The template's own name is preferred for messages; the root node's name stands in when that is
  // empty.
  const std::string name = enemyPrefab.Name().empty() ? root->Name() : enemyPrefab.Name();
  const auto& components = root->Components();
  for (size_t i = 0; i < components.size(); ++i) {
    // The search covers the components of the root node itself, not its children, and ends at the
    // first EnemyObject. The index i goes into the reported path, so that the message leads to the
    // right component.
    if (const auto* unit = dynamic_cast<const EnemyObject*>(components[i])) {
      CheckParts(*unit, name, "/components/" + std::to_string(i), ctx);
      return;
    }
  }
  ctx.Fail("/enemyPrefab", "template '" + name + "' has no EnemyObject on its root node; an enemy type names a unit");
}

void EnemyData::Destructions::Reflect(Reflector<Destructions>& r) {
  r.Field("health", &Destructions::health).Range(0, 1e9).Doc("health of the stage, hit points");
  r.Field("stopHealth", &Destructions::stopHealth).Range(0, 1).Doc("fraction of health where the stage stops");
}

void EnemyData::Reflect(Reflector<EnemyData>& r) {
  r.Field("enemyPrefab", &EnemyData::enemyPrefab).Required().Doc("the unit's template");
  r.Field("bulletPrefab", &EnemyData::bulletPrefab).Doc("the unit's bullet template; none: never fires");
  // The lower bound keeps the total above zero. EnemyObject scales its part healths by this
  // number, and a unit with no hit points would die at its first hit.
  r.Field("health", &EnemyData::health).Required().Range(1e-3, 1e9).Doc("total health of the unit, hit points");
  r.Field("damage", &EnemyData::damage).Range(0, 1e9).Doc("damage of one bullet before the balance factor");
  // This is an interval, so a larger number means slower fire. With 0 the unit shoots on each call
  // of EnemyObject::Shoot once it is active.
  r.Field("shootingSpeed", &EnemyData::shootingSpeed).Range(0, 1e6).Doc("seconds between two shots");
  r.Field("shootingOffset", &EnemyData::shootingOffset).Range(0, 180).Doc("largest random aim deviation, degrees");
  r.Field("isBonusPlane", &EnemyData::isBonusPlane).Doc("no weapons, keeps its own colours");
  r.Field("destructionElement", &EnemyData::destructionElement).Doc("not read by the game");
}

void RegisterEnemyDataTypes(TypeRegistry& registry) {
  registry.RegisterAsset<EnemyData>("EnemyData");
  // What an enemy type's templates are built of, the unit's bullet (a combat template) included: an
  // enemy type cannot be read without them. Registering a type twice under its one name is harmless.
  RegisterCombatTypes(registry);
  // The strings are the names under which the registry knows these components, so a renamed class
  // has to keep its string for existing templates to load.
  registry.RegisterComponent<EnemyObject>("EnemyObject");
  registry.RegisterComponent<Gunner>("Gunner");
  registry.RegisterComponent<PositionMover>("PositionMover");
  registry.RegisterComponent<PlaneRotation>("PlaneRotation");
  registry.RegisterComponent<ModelOutliner>("ModelOutliner");
  registry.RegisterComponent<ParticleSwitcher>("ParticleSwitcher");
  registry.RegisterComponent<PartRotator>("PartRotator");
  registry.RegisterComponent<SurfaceFollower>("SurfaceFollower");
  registry.RegisterComponent<VehicleSway>("VehicleSway");
}

}  // namespace cg
