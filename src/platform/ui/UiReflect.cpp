// The reflected settings of the interface components, and their registration.
#include "platform/content/TypeRegistry.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiContent.h"

namespace cg {

// ---- bases ------------------------------------------------------------------------------------

template <class T>
void Graphic::Reflect(Reflector<T>& r) {
  // A template on the reflected type, so that Image, RawImage and Text each add these settings to
  // their own reflector. The body is in this source file, so a graphic reflected from another one
  // would find no instantiation to link against.
  r.Field("color", &Graphic::color);
  r.Field("raycastTarget", &Graphic::raycastTarget).Doc("the pointer can hit it (and not what is below)");
}

// Not registered by itself: it reaches content as the nested "colors" value of a selectable.
// Padding and Dropdown's Option work the same way.
void Selectable::ColorBlock::Reflect(Reflector<ColorBlock>& r) {
  r.Field("normal", &ColorBlock::normal);
  r.Field("highlighted", &ColorBlock::highlighted);
  r.Field("pressed", &ColorBlock::pressed);
  r.Field("disabled", &ColorBlock::disabled);
}

template <class T>
void Selectable::Reflect(Reflector<T>& r) {
  r.Field("interactable", &Selectable::interactable);
  // Written by name through the EnumNames table for Transition in UiContent.h, as the other
  // enumeration settings here are through theirs.
  r.Field("transition", &Selectable::transition);
  r.Field("colors", &Selectable::colors).Doc("tints of the target graphic by state");
  r.Field("targetGraphic", &Selectable::targetGraphic).Doc("the graphic on the same node when not set");
}

void LayoutGroup::Padding::Reflect(Reflector<Padding>& r) {
  r.Field("left", &Padding::left);
  r.Field("right", &Padding::right);
  r.Field("top", &Padding::top);
  r.Field("bottom", &Padding::bottom);
}

// The layout settings common to the grid and the box groups; spacing is left to each of them, as
// they declare their own.
template <class T>
void LayoutGroup::Reflect(Reflector<T>& r) {
  r.Field("padding", &LayoutGroup::padding);
  r.Field("childAlignment", &LayoutGroup::childAlignment);
}

template <class T>
void BoxLayoutGroup::Reflect(Reflector<T>& r) {
  // Hands the same reflector on, so a horizontal or vertical group ends up with padding and
  // childAlignment first, followed by the six settings below.
  LayoutGroup::Reflect(r);
  r.Field("spacing", &BoxLayoutGroup::spacing);
  r.Field("childControlWidth", &BoxLayoutGroup::childControlWidth);
  r.Field("childControlHeight", &BoxLayoutGroup::childControlHeight);
  r.Field("childForceExpandWidth", &BoxLayoutGroup::childForceExpandWidth);
  r.Field("childForceExpandHeight", &BoxLayoutGroup::childForceExpandHeight);
  r.Field("reverseArrangement", &BoxLayoutGroup::reverseArrangement);
}

// ---- components -------------------------------------------------------------------------------

void UiRect::Reflect(Reflector<UiRect>& r) {
  // These four are bound to the members themselves, so reading them does not run ChangeGeometry
  // and restores no anchored positions below. That suits rects being built; a live rect is changed
  // through its setters.
  r.Field("anchorMin", &UiRect::_anchorMin).Doc("lower-left anchor, fraction of the parent's rect");
  r.Field("anchorMax", &UiRect::_anchorMax).Doc("upper-right anchor, fraction of the parent's rect");
  r.Field("pivot", &UiRect::_pivot).Doc("the node's origin, fraction of its own rect");
  r.Field("sizeDelta", &UiRect::_sizeDelta).Doc("size beyond the anchors' span, canvas units");
  // Listed after the anchors and the pivot because its codec calls SetAnchoredPosition, which
  // places the node at once from the values they have then. With the anchors still at their
  // defaults, the node would be placed from the parent's middle.
  r.Field("anchoredPosition", &UiRect::_anchored).Doc("pivot from the anchor reference, canvas units");
}

void Canvas::Reflect(Reflector<Canvas>& r) {
  r.Field("sortOrder", &Canvas::sortOrder).Doc("root canvases draw in increasing order");
}

void CanvasScaler::Reflect(Reflector<CanvasScaler>& r) {
  r.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
  // The lower end of the range is 1 and not 0, so a resolution within it can be divided by.
  r.Field("referenceResolution", &CanvasScaler::referenceResolution).Range(1, 100000).Doc("canvas units");
  r.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
  r.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).Range(0, 1).Doc("0 the width, 1 the height");
  // The lower end is small but above zero, so a scale within the range does not collapse the
  // canvas.
  r.Field("scaleFactor", &CanvasScaler::scaleFactor).Range(1e-4, 1000).Doc("ConstantPixelSize only");
}

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
  r.Field("alpha", &CanvasGroup::alpha).Range(0, 1);
  r.Field("interactable", &CanvasGroup::interactable);
  r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void Image::Reflect(Reflector<Image>& r) {
  // The shared graphic settings come first; the fields after them belong to Image alone.
  Graphic::Reflect(r);
  r.Field("sprite", &Image::sprite);
  r.Field("imageType", &Image::imageType);
  r.Field("fillMethod", &Image::fillMethod);
  // The range allows the four whole numbers 0 to 3.
  r.Field("fillOrigin", &Image::fillOrigin).Range(0, 3);
  r.Field("fillClockwise", &Image::fillClockwise);
  r.Field("fillAmount", &Image::fillAmount).Range(0, 1);
  r.Field("preserveAspect", &Image::preserveAspect);
}

void RawImage::Reflect(Reflector<RawImage>& r) {
  Graphic::Reflect(r);
  r.Field("uvRect", &RawImage::uvRect).Doc("x, y, width, height of the texture shown, 0..1");
}

void Text::Reflect(Reflector<Text>& r) {
  Graphic::Reflect(r);
  r.Field("text", &Text::text);
  r.Field("font", &Text::font).Doc("font name; empty for the default font");
  r.Field("fontSize", &Text::fontSize).Range(0, 10000).Doc("canvas units");
  r.Field("alignment", &Text::alignment);
  r.Field("wrap", &Text::wrap);
  r.Field("truncate", &Text::truncate);
  r.Field("lineSpacing", &Text::lineSpacing).Range(0, 100);
}

// A button has no settings beyond those of every selectable.
void Button::Reflect(Reflector<Button>& r) { Selectable::Reflect(r); }

void Toggle::Reflect(Reflector<Toggle>& r) {
  Selectable::Reflect(r);
  r.Field("graphic", &Toggle::graphic).Doc("shown while on");
  // Bound to the private member, so reading content stores the state without going through a
  // method of Toggle. The text of TextInput and the value of Dropdown are bound in the same way.
  r.Field("isOn", &Toggle::_isOn);
}

void TextInput::Reflect(Reflector<TextInput>& r) {
  Selectable::Reflect(r);
  r.Field("textComponent", &TextInput::textComponent);
  r.Field("placeholder", &TextInput::placeholder);
  r.Field("contentType", &TextInput::contentType);
  // The upper end, 1 << 20, is 1048576 characters.
  r.Field("characterLimit", &TextInput::characterLimit).Range(0, 1 << 20).Doc("0 for none");
  r.Field("text", &TextInput::_text);
}

void Dropdown::Option::Reflect(Reflector<Option>& r) {
  r.Field("text", &Option::text);
  r.Field("image", &Option::image);
}

void Dropdown::Reflect(Reflector<Dropdown>& r) {
  Selectable::Reflect(r);
  // Each element is an Option, read and written through the Reflect above.
  r.Field("options", &Dropdown::options);
  r.Field("captionText", &Dropdown::captionText);
  r.Field("captionImage", &Dropdown::captionImage);
  r.Field("itemHeight", &Dropdown::itemHeight).Range(1, 10000).Doc("canvas units");
  // Zero is inside the range because it has a meaning of its own, unlike itemHeight, which starts
  // at 1.
  r.Field("itemFontSize", &Dropdown::itemFontSize).Range(0, 10000).Doc("0: the caption's size");
  r.Field("listColor", &Dropdown::listColor);
  r.Field("itemColor", &Dropdown::itemColor);
  r.Field("selectedItemColor", &Dropdown::selectedItemColor);
  r.Field("itemTextColor", &Dropdown::itemTextColor);
  r.Field("value", &Dropdown::_value);
}

void LayoutElement::Reflect(Reflector<LayoutElement>& r) {
  r.Field("ignoreLayout", &LayoutElement::ignoreLayout);
  // The sign carries meaning here, so no range is declared: a negative number stands for "not set"
  // and zero is a real width.
  r.Field("minWidth", &LayoutElement::minWidth).Doc("negative: the node's own");
  r.Field("minHeight", &LayoutElement::minHeight);
  r.Field("preferredWidth", &LayoutElement::preferredWidth);
  r.Field("preferredHeight", &LayoutElement::preferredHeight);
  r.Field("flexibleWidth", &LayoutElement::flexibleWidth);
  r.Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void ContentSizeFitter::Reflect(Reflector<ContentSizeFitter>& r) {
  r.Field("horizontalFit", &ContentSizeFitter::horizontalFit);
  r.Field("verticalFit", &ContentSizeFitter::verticalFit);
}

// The two directions share one set of settings, so in content they differ only by their registered
// names.
void HorizontalLayoutGroup::Reflect(Reflector<HorizontalLayoutGroup>& r) { BoxLayoutGroup::Reflect(r); }
void VerticalLayoutGroup::Reflect(Reflector<VerticalLayoutGroup>& r) { BoxLayoutGroup::Reflect(r); }

void GridLayoutGroup::Reflect(Reflector<GridLayoutGroup>& r) {
  // Takes padding and childAlignment from LayoutGroup directly, without the box settings for child
  // control and expansion, and declares its own spacing.
  LayoutGroup::Reflect(r);
  r.Field("cellSize", &GridLayoutGroup::cellSize);
  r.Field("spacing", &GridLayoutGroup::spacing);
  r.Field("startCorner", &GridLayoutGroup::startCorner);
  r.Field("startAxis", &GridLayoutGroup::startAxis);
  r.Field("constraint", &GridLayoutGroup::constraint);
  // Starts at 1, so that a fixed number of columns or rows within the range is not zero.
  r.Field("constraintCount", &GridLayoutGroup::constraintCount).Range(1, 10000);
}

void Sprite::Reflect(Reflector<Sprite>& r) {
  // The only setting in these functions marked as required; a sprite without a texture has nothing
  // to show.
  r.Field("texture", &Sprite::texture).Required().Doc("the picture file");
  r.Field("textureSize", &Sprite::textureSize).Range(0, 65536).Doc("pixels");
  // For example, 32, 0, 16, 16 is a 16 by 16 pixel piece that begins 32 pixels along x.
  r.Field("rect", &Sprite::rect).Doc("x, y, width, height in pixels; zero size: the whole picture");
}

// The strings are the type names content uses, so renaming a class need not change them, while
// changing a string breaks content that holds it. The bases Graphic, Selectable, LayoutGroup and
// BoxLayoutGroup are not registered; their settings appear through the components derived from
// them. A new component needs a line here and a Reflect function, plus an EnumNames table for any
// new enumeration it reflects.
void RegisterUiTypes(TypeRegistry& registry) {
  registry.RegisterAsset<Sprite>("Sprite");
  registry.RegisterComponent<UiRect>("UiRect");
  registry.RegisterComponent<Canvas>("Canvas");
  registry.RegisterComponent<CanvasScaler>("CanvasScaler");
  registry.RegisterComponent<CanvasGroup>("CanvasGroup");
  registry.RegisterComponent<Image>("Image");
  registry.RegisterComponent<RawImage>("RawImage");
  registry.RegisterComponent<Text>("Text");
  registry.RegisterComponent<Button>("Button");
  registry.RegisterComponent<Toggle>("Toggle");
  registry.RegisterComponent<TextInput>("TextInput");
  registry.RegisterComponent<Dropdown>("Dropdown");
  registry.RegisterComponent<LayoutElement>("LayoutElement");
  registry.RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
  registry.RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  registry.RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
  registry.RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
}

}  // namespace cg
