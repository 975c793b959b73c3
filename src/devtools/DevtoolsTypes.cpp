/*
 * Puts the developer tool components into the type registry, each under a name equal to its class
 * name; DamagePart is listed too because the part rows of DevSettings need it on their template.
 */
#include "devtools/DevtoolsTypes.h"

#include "devtools/DebugButtons.h"
#include "devtools/DevPanel.h"
#include "devtools/DevSettings.h"
#include "devtools/FPSCounter.h"
#include "platform/content/TypeRegistry.h"

namespace cg {

void RegisterDevtoolsTypes(TypeRegistry& registry) {
  registry.RegisterComponent<DevPanel>("DevPanel");
  registry.RegisterComponent<DevSettings>("DevSettings");
  registry.RegisterComponent<DamagePart>("DamagePart");
  registry.RegisterComponent<DebugButtons>("DebugButtons");
  registry.RegisterComponent<FPSCounter>("FPSCounter");
}

}  // namespace cg
