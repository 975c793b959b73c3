#pragma once
// A window that shows itself only once the canvas has re-laid itself out for the expand match
// mode: it opens transparent, switches the HUD canvas to expand, and turns opaque a moment later
// (real time), so the player never sees the layout jump. Closing restores match-width-or-height.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace cg {

class CanvasGroup;

class ExpandWindow final : public Component {
 public:
  using Component::Component;

  float showDelay = 0.0005f;  // real seconds between the switch of match mode and the window showing

  CanvasGroup* Group() const { return _group.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<ExpandWindow>& r);

 private:
  Handle<CanvasGroup> _group;
  Tween _show;
};

}  // namespace cg
