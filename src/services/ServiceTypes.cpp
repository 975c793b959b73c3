/*
 * Registers the ad components and the social SDK starter by class type, each under a string equal
 * to its class name, in the registry the caller passes in.
 */
#include "services/ServiceTypes.h"

#include "platform/content/TypeRegistry.h"
#include "services/AdCardView.h"
#include "services/AdsManager.h"
#include "services/HomeScreen.h"
#include "services/SocialSdkStartup.h"

namespace cg {

void RegisterServiceTypes(TypeRegistry& registry) {
  registry.RegisterComponent<AdsManager>("AdsManager");
  registry.RegisterComponent<AdCardView>("AdCardView");
  registry.RegisterComponent<HomeScreen>("HomeScreen");
  registry.RegisterComponent<SocialSdkStartup>("SocialSdkStartup");
}

}  // namespace cg
