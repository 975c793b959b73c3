/*
 * Turns the screen's safe area from pixels into anchor fractions on this node's UiRect. Awake
 * finds the rect and applies the area at once; Update then polls, and Refresh returns early unless
 * the cached screen state differs or SetConform has raised its flag.
 */
#include "ui/SafeAreaSecond.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/UiContent.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"


namespace cg {

void SafeAreaSecond::Reflect(Reflector<SafeAreaSecond>& r) {
  r.Field("ConformX", &SafeAreaSecond::ConformX).Doc("fit into the safe area horizontally");
  r.Field("ConformY", &SafeAreaSecond::ConformY).Doc("fit into the safe area vertically");
  r.Field("Logging", &SafeAreaSecond::Logging).Doc("log each application");
}

void SafeAreaSecond::Awake() {
  UiRect* rect = GetNode().GetComponent<UiRect>();
  if (!rect) {
    Log::Error("Cannot apply safe area - no UiRect found on " + GetNode().Name());
    GetRuntime().Destroy(&GetNode());
    return;
  }
  Panel = Ref<UiRect>(rect);
  Refresh();
}

void SafeAreaSecond::Update() { Refresh(); }

void SafeAreaSecond::SetConform(bool x, bool y) {
  ConformX = x;
  ConformY = y;
  // Raised even when both values stay the same; assigning ConformX or ConformY directly does not
  // raise it.
  ConformWasChanged = true;
}

void SafeAreaSecond::Refresh() {
  if (!Panel) return;
  const Screen& screen = UiSystem::Of(GetRuntime()).GetScreen();
  const UiBox area = screen.SafeArea();
  if (area == LastSafeArea && screen.Size() == LastScreenSize && screen.Orientation() == LastOrientation &&
      !ConformWasChanged) {
    return;
  }
  LastScreenSize = screen.Size();
  LastOrientation = screen.Orientation();
  ApplySafeArea(area, screen);
}

void SafeAreaSecond::ApplySafeArea(UiBox r, const Screen& screen) {
  // Cached before the axes below are widened: Refresh compares with the unmodified area, and a
  // widened one could differ on every frame.
  LastSafeArea = r;
  const glm::vec2 size(screen.Size());
  if (!ConformX) {
    r.min.x = 0.f;
    r.max.x = size.x;
  }
  if (!ConformY) {
    r.min.y = 0.f;
    r.max.y = size.y;
  }
  // On a 1000x2000 screen an area from y = 100 to y = 1900 gives anchors 0.05 to 0.95. The size
  // test keeps a zero extent out of the division.
  if (UiRect* panel = Panel.Get(); panel && size.x > 0.f && size.y > 0.f) panel->SetAnchors(r.min / size, r.max / size);
  if (Logging) {
    Log::Infof("New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}",
                          GetNode().Name(), r.X(), r.Y(), r.Width(), r.Height(), screen.Width(), screen.Height());
  }
  ConformWasChanged = false;
}

}  // namespace cg
