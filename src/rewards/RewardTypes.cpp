/*
 * Ties the reward components and the booster asset to the names they are registered under, through
 * one function that fills the registry passed in.
 */
#include "rewards/RewardTypes.h"

#include "platform/content/TypeRegistry.h"
#include "rewards/BoosterItem.h"
#include "rewards/BoosterSelector.h"
#include "rewards/ClaimAnimation.h"
#include "rewards/GiftTableItem.h"
#include "rewards/PreGameBoosterData.h"
#include "rewards/SkullUIElement.h"

namespace cg {

void RegisterRewardTypes(TypeRegistry& registry) {
  registry.RegisterComponent<ClaimAnimation>("ClaimAnimation");
  registry.RegisterComponent<GiftTableItem>("GiftTableItem");
  registry.RegisterComponent<SkullUIElement>("SkullUIElement");
  registry.RegisterComponent<BoosterItem>("BoosterItem");
  registry.RegisterComponent<BoosterSelector>("BoosterSelector");
  // Registered as an asset because it derives from ScriptableIdNameObject, not Component; the name
  // equals what its TypeName returns.
  registry.RegisterAsset<PreGameBoosterData>("PreGameBoosterData");
}

}  // namespace cg
