#include "ui/HudTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterHudTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
