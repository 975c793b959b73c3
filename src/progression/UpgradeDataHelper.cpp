/*
 * Hands the upgrade line referenced by data to ShapeStageValues; an unset reference ends in a
 * warning carrying the node's path, so the component can be found.
 */
#include "progression/UpgradeDataHelper.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"

namespace cg {

void UpgradeDataHelper::DoStuff() {
  if (!data) {
    Log::Warningf("UpgradeDataHelper on '{}': no upgrade line set in 'data'; nothing to shape", GetNode().Path());
    return;
  }
  ShapeStageValues(*data);
}

void UpgradeDataHelper::Reflect(Reflector<UpgradeDataHelper>& r) {
  r.Field("data", &UpgradeDataHelper::data).Doc("the upgrade line whose values are shaped");
}

}  // namespace cg
