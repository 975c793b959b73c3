#include "audio/SoundTypes.h"

#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterSoundTypes(TypeRegistry& registry) { (void)registry; }

}  // namespace cg
