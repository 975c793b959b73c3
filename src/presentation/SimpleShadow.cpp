/*
 * Builds a label's drop shadow by cloning the label and grouping both under a new holder node.
 * Order matters: the holder takes over the label's rectangle and sibling place before anything
 * moves, and the clone loses its own SimpleShadow and gains a CopyText before it joins the tree.
 * The component destroys itself at the end, and also when it has to give up.
 */
#include "presentation/SimpleShadow.h"

#include "common/CopyComponent.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiContent.h"
#include "platform/ui/UiRect.h"
#include "ui/CopyText.h"

#include <vector>

namespace cg {

Color SimpleShadow::ShadowTint(const Color& c) {
  // White is the field's default and stands for no choice made, so a white shadow cannot be asked
  // for.
  if (c == Color::White()) return {0.f, 0.f, 0.f, 0.5f};
  return c;
}

void SimpleShadow::MakeCopy() {
  if (_made) return;
  _made = true;
  Runtime& rt = GetNode().GetRuntime();
  Node& label = GetNode();
  Text* text = label.GetComponent<Text>();
  Node* parent = label.Parent();
  if (!text || !parent) {
    Log::Warningf("SimpleShadow on '{}' needs a label with a parent; no shadow made", label.Path());
    rt.Destroy(this);
    return;
  }

  // The holder takes the label's place among its siblings, so what was drawn over the label
  // still is.
  const int index = label.SiblingIndex();
  UiRect& holderRect = CreateUiNode(rt, label.Name(), parent);
  Node& holder = holderRect.GetNode();
  if (const UiRect* rect = label.GetComponent<UiRect>()) CopyComponent(holder, *rect);
  holder.SetLocalPosition(label.LocalPosition());
  holder.SetSiblingIndex(index);

  // The copy is made detached, so that its own SimpleShadow is gone before anything of it wakes.
  Node* copy = InstantiateDetached(&label);
  if (!copy) {
    rt.Destroy(this);
    return;
  }
  std::vector<SimpleShadow*> own;
  copy->GetComponents<SimpleShadow>(own);
  for (SimpleShadow* s : own) rt.DestroyImmediate(s);
  Text* shadowText = copy->GetComponent<Text>();
  if (!shadowText) {
    rt.DestroyImmediate(copy);
    rt.Destroy(this);
    return;
  }
  shadowText->color = ShadowTint(ShadowColor);
  // Pointer hits are meant for the label, not its shadow.
  shadowText->raycastTarget = false;
  auto* follow = copy->AddComponent<CopyText>();
  follow->FromText = text;
  follow->MyText = shadowText;
  copy->SetParent(parent, false);
  // Set while both nodes share a parent, so their local positions compare directly: a label at
  // (10, 20, 0) gets its shadow at (13, 16.5, 0).
  copy->SetLocalPosition(label.LocalPosition() + kOffset);

  // The shadow goes in first so that it is drawn beneath the label.
  copy->SetParent(&holder, true);
  label.SetParent(&holder, true);
  rt.Destroy(this);
}

void SimpleShadow::Reflect(Reflector<SimpleShadow>& r) {
  r.Field("ShadowColor", &SimpleShadow::ShadowColor).Doc("white: black at half opacity");
}

}  // namespace cg
