#pragma once
// A per-object outline: while enabled on an active node, the back end draws an outline of the
// given width (screen pixels) around every renderer of the node and its descendants. The game
// only switches it and sizes it; the look belongs to the back end.
#include "platform/core/Color.h"
#include "platform/scene/Component.h"

#include <glm/glm.hpp>

namespace cg {

class RenderWorld;

enum class OutlineMode { Visible, Hidden, All };

class Outline : public Component {
 public:
  using Component::Component;

  float width = 4.f;  // pixels; negative values draw as 0
  Color color;
  OutlineMode mode = OutlineMode::All;

  // Asks the back end to gather the node's renderers again (after renderers were added or
  // removed under the node).
  void Refresh() { _needsRefresh = true; }
  bool NeedsRefresh() const { return _needsRefresh; }
  // Called by the back end once it has gathered the renderers.
  void ClearRefresh() { _needsRefresh = false; }

  void OnEnable() override;
  void OnDisable() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("width", &Outline::width).Range(0.0, 1000.0).Doc("pixels");
    r.Field("color", &Outline::color);
    r.Field("mode", &Outline::mode);
  }

 private:
  friend class RenderWorld;
  RenderWorld* _world = nullptr;
  bool _needsRefresh = true;
};

}  // namespace cg
