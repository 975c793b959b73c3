/*
 * Keeps an on/off state and draws it by blending the knob's place and the background's colour
 * between two ends. A tap and outside code both go through SetIsOn, which either snaps to the end
 * with ApplyProgress or lets a routine feed it a growing progress. Awake must run before anything
 * is drawn, because it reads the knob's two places; a state set earlier is kept and drawn then.
 */
#include "ui/UIToggleButton.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiContent.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cg {

void UIToggleButton::Reflect(Reflector<UIToggleButton>& r) {
  r.Field("Tumbler", &UIToggleButton::Tumbler).Doc("the moving knob; placed where it sits when on");
  r.Field("BackgroundImage", &UIToggleButton::BackgroundImage).Doc("tinted with the state colour");
  r.Field("DefaultValue", &UIToggleButton::DefaultValue).Doc("state until a value is set");
  r.Field("OnColor", &UIToggleButton::OnColor);
  r.Field("OffColor", &UIToggleButton::OffColor);
  r.Field("animationSeconds", &UIToggleButton::animationSeconds).Range(0.f, 5.f).Doc("knob slide after a tap, seconds");
}

bool UIToggleButton::IsOn() {
  if (!_isOn) _isOn = DefaultValue;
  return *_isOn;
}

void UIToggleButton::Awake() {
  _isInited = true;
  if (UiRect* knob = Tumbler.Get()) {
    _tumblerTurnOnPosition = knob->AnchoredPosition();
    // The off place mirrors the on place across the anchor: on at (30, 0) gives off at (-30, 0).
    _tumblerTurnOffPosition = {-_tumblerTurnOnPosition.x, _tumblerTurnOnPosition.y};
  }
  if (Button* button = GetNode().GetComponent<Button>()) {
    // The switch is the button's only meaning: whatever else the content wired to it goes.
    button->RemoveAllListeners();
    // The listener holds a handle, not a bare pointer, so a click after this component is gone
    // does nothing.
    Handle<UIToggleButton> self(this);
    button->AddListener([self] {
      UIToggleButton* t = self.Get();
      if (!t) return;
      t->SetIsOn(!t->IsOn(), true);
      t->OnChange.Invoke(t->IsOn());
    });
  }
  SetIsOn(IsOn(), false);
}

void UIToggleButton::OnDestroy() { OnChange.UnsubscribeAll(); }

void UIToggleButton::SetIsOn(bool isOn, bool playAnimation) {
  const bool animate = playAnimation && GetNode().ActiveInHierarchy();
  // Only the animated path may skip an unchanged state; Awake passes the current state to get it
  // drawn.
  if (animate && IsOn() == isOn) return;
  _isOn = isOn;
  if (!_isInited) return;
  // An earlier slide must stop first, or two routines would move the knob towards opposite ends.
  if (_running) {
    StopRoutine(_running);
    _running = {};
  }
  if (animate) {
    Handle<UIToggleButton> self(this);
    Play(animationSeconds, [self, isOn](float t) {
      if (UIToggleButton* tb = self.Get()) tb->ApplyProgress(t, isOn);
    });
  } else {
    ApplyProgress(1.f, isOn);
  }
}

void UIToggleButton::ApplyProgress(float t, bool toOn) {
  // Sine easing, quick at first and slow at the end: half the time gives k of about 0.71.
  const float k = std::sin(std::clamp(t, 0.f, 1.f) * std::numbers::pi_v<float> / 2.f);
  const glm::vec2 from = toOn ? _tumblerTurnOffPosition : _tumblerTurnOnPosition;
  const glm::vec2 to = toOn ? _tumblerTurnOnPosition : _tumblerTurnOffPosition;
  const Color fromColor = toOn ? OffColor : OnColor;
  const Color toColor = toOn ? OnColor : OffColor;
  // Weighted on both ends, so that progress 1 lands exactly on the target.
  auto mix = [k](float a, float b) { return a * (1.f - k) + b * k; };
  if (UiRect* knob = Tumbler.Get()) knob->SetAnchoredPosition({mix(from.x, to.x), mix(from.y, to.y)});
  if (Image* background = BackgroundImage.Get()) {
    background->color = Color{mix(fromColor.r, toColor.r), mix(fromColor.g, toColor.g), mix(fromColor.b, toColor.b),
                              mix(fromColor.a, toColor.a)};
  }
}

void UIToggleButton::Play(float seconds, std::function<void(float)> callback) {
  // With no routine to run, the callback gets its final value at once, so the end state is still
  // reached.
  if (!IsActiveAndEnabled()) {
    if (callback) callback(1.f);
    return;
  }
  _running = StartRoutine(Progress(seconds, std::move(callback)));
}

Routine UIToggleButton::Progress(float seconds, std::function<void(float)> callback) {
  const double start = GetTime().RealTime();
  while (true) {
    // Zero seconds counts as finished on the first pass, which also avoids the division.
    const double t = seconds > 0.f ? (GetTime().RealTime() - start) / seconds : 1.0;
    // Frame times add up to a hair below round numbers; within float precision the run is over.
    if (t >= 1.0 - 1e-6) {
      if (callback) callback(1.f);
      break;
    }
    if (callback) callback(static_cast<float>(t));
    co_await NextFrame();
  }
  _running = {};
}

}  // namespace cg
