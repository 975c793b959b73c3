/*
 * Finds its two labels once in Start, then compares the source's text every frame and writes only
 * when it has changed.
 */
#include "ui/CopyText.h"

#include "platform/scene/Node.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiContent.h"

namespace cg {

void CopyText::Reflect(Reflector<CopyText>& r) {
  r.Field("FromText", &CopyText::FromText).Doc("the label to repeat; the parent's label when empty");
  r.Field("MyText", &CopyText::MyText).Doc("the label written; this node's label when empty");
}

void CopyText::Start() {
  if (!FromText) {
    if (Node* parent = GetNode().Parent()) FromText = Ref<Text>(parent->GetComponent<Text>());
  }
  if (!MyText) MyText = Ref<Text>(GetNode().GetComponent<Text>());
}

void CopyText::Update() {
  const Text* from = FromText.Get();
  Text* mine = MyText.Get();
  if (!from || !mine) return;
  // The flag forces the first copy: _lastText starts empty, so an empty source would otherwise
  // seem already copied.
  if (_copied && from->text == _lastText) return;
  mine->text = from->text;
  _lastText = from->text;
  _copied = true;
}

}  // namespace cg
