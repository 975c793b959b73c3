/*
 * Enters scene components in the registry it is given, each class under a string spelt like the
 * class. The string stands apart from the type, so renaming a class does not change the name it is
 * registered under. A component added to the list needs its header included above, since the call
 * is a template on the class.
 */
#include "presentation/PresentationTypes.h"

#include "platform/content/TypeRegistry.h"
#include "presentation/CameraLocationTracker.h"
#include "presentation/GetRes.h"
#include "presentation/LightingControl.h"
#include "presentation/MemoryKeeper.h"
#include "presentation/Screenshot.h"
#include "presentation/SetRes.h"
#include "presentation/SimpleShadow.h"

namespace cg {

void RegisterPresentationTypes(TypeRegistry& registry) {
  registry.RegisterComponent<SetRes>("SetRes");
  registry.RegisterComponent<SetSceneBuffer>("SetSceneBuffer");
  registry.RegisterComponent<GetRes>("GetRes");
  registry.RegisterComponent<LightingControl>("LightingControl");
  registry.RegisterComponent<CameraLocationTracker>("CameraLocationTracker");
  registry.RegisterComponent<AspectRatioFix>("AspectRatioFix");
  registry.RegisterComponent<FaceCamera>("FaceCamera");
  registry.RegisterComponent<MatchOrientation>("MatchOrientation");
  registry.RegisterComponent<MirrorMainCamera>("MirrorMainCamera");
  registry.RegisterComponent<SimpleShadow>("SimpleShadow");
  registry.RegisterComponent<Screenshot>("Screenshot");
  registry.RegisterComponent<MemoryKeeper>("MemoryKeeper");
}

}  // namespace cg
