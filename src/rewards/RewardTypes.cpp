#include "rewards/RewardTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterRewardTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
