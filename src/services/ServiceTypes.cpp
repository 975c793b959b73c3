#include "services/ServiceTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterServiceTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
