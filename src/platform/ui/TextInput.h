#pragma once
// A one-line text field. A click focuses it; while focused it takes the text typed on the keyboard
// (the caret stays at the end), Backspace removes the last character, Return ends the edit, Escape
// ends it after restoring the text it had when focused, and a press anywhere else ends it too.
// Every change of the text raises onValueChanged; the end of an edit raises onEndEdit.
//
// Number fields accept only what can start or continue a number: digits, a leading minus and (for
// decimals) one point. What is typed is checked; text set from code is taken as it is, cut to the
// character limit.
#include "platform/input/InputEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace cg {

class TextInput final : public Selectable {
 public:
  using Selectable::Selectable;

  enum class ContentType : uint8_t { Standard, IntegerNumber, DecimalNumber };

  Ref<Text> textComponent;    // shows the text
  Ref<Graphic> placeholder;   // shown while the text is empty
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;     // code points; 0 for none

  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& GetText() const { return _text; }
  // Raises onValueChanged when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  bool IsFocused() const { return _focused; }
  // Focusing a control that does not react does nothing.
  void Focus();
  // Ends the edit (raising onEndEdit) when focused.
  void EndEdit();
  // Typed text and keys, as the interface hands them over while focused.
  void ProcessTyping(const std::string& utf8, const std::vector<Key>& keys);

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEvent&) override;

  static void Reflect(Reflector<TextInput>& r);

 private:
  void ShowText() const;
  bool Accepts(char32_t cp, const std::string& sofar) const;
  std::string Limited(std::string text) const;

  std::string _text;
  std::string _textAtFocus;
  bool _focused = false;
};

}  // namespace cg
