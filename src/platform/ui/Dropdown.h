#pragma once
// A drop-down list: shows the chosen option in its caption; a click opens the list of options
// below it (above it when there is no room below), drawn over the rest of its canvas, with a
// transparent blocker behind it: a click on an option chooses it, a click anywhere else closes the
// list. Choosing raises onValueChanged with the option's index when the value changes.
//
// The list's nodes are made when it opens (under the root canvas: "Blocker", "Dropdown List" and
// one "Item <i>: <text>" per option, each with a "Label") and destroyed when it closes.
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace cg {

class Dropdown final : public Selectable {
 public:
  using Selectable::Selectable;

  struct Option {
    static void Reflect(Reflector<Option>& r);
    std::string text;
    AssetRef<Sprite> image;
  };

  std::vector<Option> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  float itemHeight = 60.f;      // canvas units
  float itemFontSize = 0.f;     // 0: the caption's font size (32 without a caption)
  Color listColor{1.f, 1.f, 1.f, 1.f};
  Color itemColor{1.f, 1.f, 1.f, 1.f};
  Color selectedItemColor{0.85f, 0.85f, 0.85f, 1.f};
  Color itemTextColor{0.f, 0.f, 0.f, 1.f};
  UiEvent<int> onValueChanged;

  int Value() const { return _value; }
  // Clamped to the options (0 with none); raises onValueChanged when the value changes.
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  // Puts the chosen option's text and image in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return static_cast<bool>(_list); }
  // The open list's node; null while closed.
  Node* ListNode() const { return _list.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEvent&) override;

  static void Reflect(Reflector<Dropdown>& r);

 private:
  int Clamped(int value) const;
  Handle<Node> _list;
  Handle<Node> _blocker;
  int _value = 0;
};

}  // namespace cg
