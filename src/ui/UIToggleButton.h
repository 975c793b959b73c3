#pragma once
// An on/off switch on a button: a knob that slides between two places and a background tinted
// with the state's colour. A tap flips it with a short animation and then raises OnChange; code
// sets it with SetIsOn, which never raises OnChange, so restoring saved preferences writes nothing.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/InlineFunction.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

#include <glm/vec2.hpp>

#include <functional>
#include <optional>

namespace cg {

class Image;
class UiRect;

class UIToggleButton final : public Component {
 public:
  using Component::Component;

  // Scene settings.
  Ref<UiRect> Tumbler;          // the moving knob; its anchored position at creation is the "on" place
  Ref<Image> BackgroundImage;   // tinted with the state colour
  bool DefaultValue = true;     // the state until a value is set
  Color OnColor{0.254902f, 0.8274511f, 0.2588235f, 1.f};
  Color OffColor{0.7764707f, 0.f, 0.003921569f, 1.f};
  float animationSeconds = 0.2f;  // the knob's slide after a tap, real time

  // Raised after a tap has flipped the switch, with the new state.
  Event<bool> OnChange;

  // The state; an unset switch answers DefaultValue and keeps it from then on.
  bool IsOn();
  // Stores the state without touching the visuals.
  void IsOn(bool value) { _isOn = value; }
  // Sets the state and shows it: with playAnimation (and the switch visible) the knob slides over
  // animationSeconds; otherwise it snaps. Animating to the state it already has does nothing.
  void SetIsOn(bool isOn, bool playAnimation);
  // Runs a 0-to-1 progress over `seconds` of real time: callback(0) at once, then once per frame,
  // callback(1) last. Ends early when the switch is disabled or destroyed.
  void Play(float seconds, std::function<void(float)> callback);

  bool IsInited() const { return _isInited; }
  glm::vec2 TurnOnPosition() const { return _tumblerTurnOnPosition; }
  glm::vec2 TurnOffPosition() const { return _tumblerTurnOffPosition; }

  void Awake() override;
  void OnDestroy() override;

  static void Reflect(Reflector<UIToggleButton>& r);

 private:
  void ApplyProgress(float t, bool toOn);
  Routine Progress(float seconds, std::function<void(float)> callback);

  std::optional<bool> _isOn;
  glm::vec2 _tumblerTurnOnPosition{0.f};
  glm::vec2 _tumblerTurnOffPosition{0.f};
  bool _isInited = false;
  RoutineHandle _running;
};

}  // namespace cg
