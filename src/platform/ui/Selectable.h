#pragma once
// Base of the controls (buttons, toggles, text inputs, drop-down lists): whether the control
// reacts, and the colour tint of its target graphic for the states normal, highlighted (the
// pointer over it), pressed (held on it) and disabled. A control reacts when it is interactable,
// active and enabled, and every canvas group above it allows interaction.
#include "platform/content/Refs.h"
#include "platform/scene/Node.h"  // Refs.h uses Handle<Node> inline
#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerReceiver.h"

namespace cg {

template <class T>
class Reflector;

class Selectable : public Component, public PointerReceiver {
 public:
  enum class Transition : uint8_t { None, ColorTint };
  enum class State : uint8_t { Normal, Highlighted, Pressed, Disabled };
  struct ColorBlock {
    static void Reflect(Reflector<ColorBlock>& r);
    Color normal{1.f, 1.f, 1.f, 1.f};
    Color highlighted{0.95f, 0.95f, 0.95f, 1.f};
    Color pressed{0.8f, 0.8f, 0.8f, 1.f};
    Color disabled{0.8f, 0.8f, 0.8f, 0.5f};
  };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // the graphic on the same node when not set

  bool IsInteractable() const;
  State CurrentState() const;
  // Sets the target graphic's tint from the state (the interface does it before drawing).
  void ApplyTint() const;

  void Awake() override;
  void OnDisable() override;

  // The settings of every control, for the Reflect of each kind.
  template <class T>
  static void Reflect(Reflector<T>& r);

 protected:
  using Component::Component;
};

}  // namespace cg
