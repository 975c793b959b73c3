#include "devtools/DevtoolsTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterDevtoolsTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
