/*
 * Moves a label's alpha and its own node's scale by one shared linear step per update, turning a
 * direction flag around once a bound is reached. The flag flips after the move, so a value can
 * pass its bound by less than one step before it comes back.
 */
#include "ui/UIElementVisual.h"

#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiContent.h"

namespace cg {

void UIElementVisual::Reflect(Reflector<UIElementVisual>& r) {
  r.Field("alpha", &UIElementVisual::alpha).Doc("pulse the label's transparency");
  r.Field("scale", &UIElementVisual::scale).Doc("pulse the node's scale");
  r.Field("alphaImage", &UIElementVisual::alphaImage).Doc("label whose transparency pulses");
  r.Field("allSpeed", &UIElementVisual::allSpeed).Range(0.f, 10000.f).Doc("percent per second");
  r.Field("minimumScale", &UIElementVisual::minimumScale).Range(0.f, 1.f).Doc("lower bound of both pulses");
  r.Field("a", &UIElementVisual::a).Range(0, 1).Doc("transparency direction at start: 1 rising, 0 falling");
  r.Field("s", &UIElementVisual::s).Range(0, 1).Doc("scale direction at start: 1 rising, 0 falling");
}

void UIElementVisual::Update() {
  // Percent to fraction: allSpeed 100 and a 0.02 s frame give 0.02, so rising from 0.4 to 1 takes
  // about 0.6 s.
  const float step = allSpeed / 100.f * GetTime().DeltaTime();
  if (alpha) {
    if (Text* label = alphaImage.Get()) {
      float v = label->color.a;
      if (a == 1) {
        v += step;
        if (v >= 1.f) a = 0;
      } else {
        v -= step;
        if (v <= minimumScale) a = 1;
      }
      label->color.a = v;
    }
  }
  if (scale) {
    Node& node = GetNode();
    glm::vec3 sc = node.LocalScale();
    if (s == 1) {
      sc += glm::vec3(step);
      // x alone decides the turn.
      if (sc.x >= 1.f) s = 0;
    } else {
      sc -= glm::vec3(step);
      if (sc.x <= minimumScale) s = 1;
    }
    node.SetLocalScale(sc);
  }
}

}  // namespace cg
