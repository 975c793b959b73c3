/*
 * Makes the HUD components, together with PreferencesManager, known to the type registry by name,
 * in one call that takes the registry to fill.
 */
#include "ui/HudTypes.h"

#include "platform/content/TypeRegistry.h"
#include "progression/PreferencesManager.h"
#include "ui/CopyText.h"
#include "ui/ExpandWindow.h"
#include "ui/PlaneRendersContainer.h"
#include "ui/RawImageCreator.h"
#include "ui/SafeAreaSecond.h"
#include "ui/ShapeSprite.h"
#include "ui/UIElementVisual.h"
#include "ui/UIToggleButton.h"

namespace cg {

// The names are plain literals, not derived from the classes, so renaming a class leaves its
// registered name unchanged.
void RegisterHudTypes(TypeRegistry& registry) {
  registry.RegisterComponent<UIToggleButton>("UIToggleButton");
  registry.RegisterComponent<UIElementVisual>("UIElementVisual");
  registry.RegisterComponent<ExpandWindow>("ExpandWindow");
  registry.RegisterComponent<SafeAreaSecond>("SafeAreaSecond");
  registry.RegisterComponent<CopyText>("CopyText");
  registry.RegisterComponent<RawImageCreator>("RawImageCreator");
  registry.RegisterComponent<PlaneRendersContainer>("PlaneRendersContainer");
  registry.RegisterComponent<PreferencesManager>("PreferencesManager");
  registry.RegisterComponent<ShapeSprite>("ShapeSprite");
}

}  // namespace cg
