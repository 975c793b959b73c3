#include "presentation/PresentationTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterPresentationTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
