#pragma once
// Fits its node's rectangle into the screen's safe area (the part free of notches, cut-outs and
// system bars) by setting its anchors, and follows the safe area, the screen size and the
// orientation as they change. Either axis can be left at full extent (ConformX / ConformY).
//
// The safe area is the screen's: the reported one on a device, a simulated phone's in the
// development environment (Screen::SetDevelopment, Screen::SetSimulated).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiTypes.h"

#include <glm/vec2.hpp>

namespace cg {

class UiRect;

class SafeAreaSecond final : public Component {
 public:
  using Component::Component;

  bool ConformX = true;   // fit horizontally
  bool ConformY = true;   // fit vertically
  bool Logging = false;   // log each application

  Ref<UiRect> Panel;                      // the node whose anchors are set (this node's rect)
  UiBox LastSafeArea{};                   // the last applied area, pixels
  glm::ivec2 LastScreenSize{0};
  ScreenOrientation LastOrientation = ScreenOrientation::AutoRotation;
  bool ConformWasChanged = false;         // forces the next refresh to apply

  // Applies the safe area when it, the screen size, the orientation or the conform flags changed.
  void Refresh();
  // Sets ConformX / ConformY and applies at the next refresh.
  void SetConform(bool x, bool y);

  void Awake() override;
  void Update() override;

  static void Reflect(Reflector<SafeAreaSecond>& r);

 private:
  void ApplySafeArea(UiBox r, const Screen& screen);
};

}  // namespace cg
