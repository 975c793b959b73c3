#pragma once
// Opens and closes the developer tools window: F1 toggles it, and a program started for
// development opens it at once (set openAtStart before the scene loads). While it is open the
// development lines (DebugDraw) are shown over the picture. The window itself (panel) starts
// hidden, so a player never meets it.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

namespace cg {

class DevPanel final : public Component {
 public:
  using Component::Component;

  // Set by the program (its --dev flag) before the scene with the panel loads.
  static inline bool openAtStart = false;

  Ref<Node> panel;  // the window shown and hidden

  bool IsOpen() const;
  void SetOpen(bool open);
  void Toggle() { SetOpen(!IsOpen()); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<DevPanel>& r);
};

}  // namespace cg
