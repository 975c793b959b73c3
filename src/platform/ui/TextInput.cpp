/*
 * Edits a string from typed characters and keys, and mirrors it into the text component and
 * placeholder. Focus registers the field with UiSystem and remembers the text for Escape;
 * ProcessTyping then builds the new text and passes it through SetText, and EndEdit releases the
 * focus. Listeners run last in each step and get a copy of the value, since they may change the
 * field.
 */
#include "platform/ui/TextInput.h"

#include "platform/scene/Runtime.h"
#include "platform/ui/UiSystem.h"

namespace cg {

std::string TextInput::Limited(std::string text) const {
  if (characterLimit <= 0) return text;
  size_t i = 0;
  // Counts whole code points, so a multi-byte character is never split: a limit of 2 on "é1x"
  // keeps three bytes.
  for (int n = 0; n < characterLimit && i < text.size(); ++n) DecodeUtf8(text, i);
  text.resize(i);
  return text;
}

void TextInput::ShowText() const {
  if (Text* t = textComponent.Get()) t->text = _text;
  if (Graphic* p = placeholder.Get()) p->SetEnabled(_text.empty());
}

void TextInput::SetTextWithoutNotify(std::string text) {
  _text = Limited(std::move(text));
  ShowText();
}

void TextInput::SetText(std::string text) {
  text = Limited(std::move(text));
  if (text == _text) return;
  _text = std::move(text);
  ShowText();
  const std::string value = _text;  // a listener may change the text while others still run
  onValueChanged.Invoke(*this, value);
}

void TextInput::Focus() {
  if (_focused || !IsInteractable()) return;
  UiSystem::Of(GetRuntime()).SetFocus(this);
  _focused = true;
  _textAtFocus = _text;
}

void TextInput::EndEdit() {
  if (!_focused) return;
  // Cleared before anything is called, so a nested EndEdit returns at once and onEndEdit is raised
  // once per edit.
  _focused = false;
  if (auto* ui = GetRuntime().FindSystem<UiSystem>()) ui->ClearFocus(this);
  const std::string value = _text;
  onEndEdit.Invoke(*this, value);
}

bool TextInput::Accepts(char32_t cp, const std::string& sofar) const {
  const bool digit = cp >= U'0' && cp <= U'9';
  switch (contentType) {
    case ContentType::Standard:
      return cp >= 0x20 && cp != 0x7F;
    case ContentType::IntegerNumber:
      return digit || (cp == U'-' && sofar.empty());
    case ContentType::DecimalNumber:
      return digit || (cp == U'-' && sofar.empty()) || (cp == U'.' && sofar.find('.') == std::string::npos);
  }
  return false;
}

void TextInput::ProcessTyping(const std::string& utf8, const std::vector<Key>& keys) {
  if (!_focused) return;
  // Work happens on a copy, so a batch of typing raises at most one onValueChanged.
  std::string next = _text;
  int count = 0;
  for (size_t i = 0; i < next.size();) {
    DecodeUtf8(next, i);
    ++count;
  }
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const char32_t cp = DecodeUtf8(utf8, i);
    if (characterLimit > 0 && count >= characterLimit) break;
    // A refused character is skipped without using up the limit.
    if (!Accepts(cp, next)) continue;
    next.append(utf8, start, i - start);
    ++count;
  }
  bool end = false, revert = false;
  // Keys apply after all the typed characters of the batch, and those following Return or Escape
  // are ignored.
  for (Key k : keys) {
    if (k == Key::Backspace) PopLastCodePoint(next);
    else if (k == Key::Return) end = true;
    else if (k == Key::Escape) end = revert = true;
    if (end) break;
  }
  if (revert) next = _textAtFocus;
  // A listener of onValueChanged may destroy this field; the handle tells whether it still exists
  // before EndEdit touches it.
  const Handle<Component> self(this);
  SetText(std::move(next));
  if (end && self) EndEdit();
}

void TextInput::OnEnable() { ShowText(); }

void TextInput::OnDisable() {
  // Disabling a focused field ends its edit and still raises onEndEdit.
  EndEdit();
  Selectable::OnDisable();
}

void TextInput::OnPointerClick(const PointerEvent&) { Focus(); }

}  // namespace cg
