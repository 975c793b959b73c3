/*
 * Gives the interface's enumerations their text names and the anchored position of a rect its form
 * in content. Each EnumNames specialization pairs the values of one enumeration with strings,
 * while the Codec specialization at the end goes through the owning UiRect, so that reading a
 * position moves the node and writing one settles the rect first. The specializations must be
 * visible wherever these types are reflected, because the compiler chooses a template by what it
 * has seen so far.
 */
#pragma once
// How the interface appears in content: the names of its enumerations, and the registration of
// its component and asset types. Include this where reflected interface settings are read or
// written.
#include "platform/content/Reflect.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTypes.h"

namespace cg {

// The declaration is enough for the reference parameter below.
class TypeRegistry;

// Every interface component under its class name, and the "Sprite" asset.
void RegisterUiTypes(TypeRegistry& registry);

// The strings are the spelling used in content, so changing one breaks content that holds the old
// spelling. An enumerator added to UiAlign needs an entry here to have a name.
template <>
struct EnumNames<UiAlign> {
  static constexpr EnumEntry<UiAlign> entries[] = {
      {UiAlign::UpperLeft, "UpperLeft"},     {UiAlign::UpperCenter, "UpperCenter"},
      {UiAlign::UpperRight, "UpperRight"},   {UiAlign::MiddleLeft, "MiddleLeft"},
      {UiAlign::MiddleCenter, "MiddleCenter"}, {UiAlign::MiddleRight, "MiddleRight"},
      {UiAlign::LowerLeft, "LowerLeft"},     {UiAlign::LowerCenter, "LowerCenter"},
      {UiAlign::LowerRight, "LowerRight"}};
};
template <>
struct EnumNames<CanvasScaler::ScaleMode> {
  static constexpr EnumEntry<CanvasScaler::ScaleMode> entries[] = {
      {CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
      {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};
template <>
struct EnumNames<CanvasScaler::ScreenMatchMode> {
  static constexpr EnumEntry<CanvasScaler::ScreenMatchMode> entries[] = {
      {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
      {CanvasScaler::ScreenMatchMode::Expand, "Expand"},
      {CanvasScaler::ScreenMatchMode::Shrink, "Shrink"}};
};
template <>
struct EnumNames<Image::Type> {
  static constexpr EnumEntry<Image::Type> entries[] = {{Image::Type::Simple, "Simple"},
                                                       {Image::Type::Filled, "Filled"}};
};
template <>
struct EnumNames<Image::FillMethod> {
  static constexpr EnumEntry<Image::FillMethod> entries[] = {
      {Image::FillMethod::Horizontal, "Horizontal"}, {Image::FillMethod::Vertical, "Vertical"},
      {Image::FillMethod::Radial90, "Radial90"},     {Image::FillMethod::Radial180, "Radial180"},
      {Image::FillMethod::Radial360, "Radial360"}};
};
template <>
struct EnumNames<Selectable::Transition> {
  static constexpr EnumEntry<Selectable::Transition> entries[] = {{Selectable::Transition::None, "None"},
                                                                  {Selectable::Transition::ColorTint, "ColorTint"}};
};
template <>
struct EnumNames<TextInput::ContentType> {
  static constexpr EnumEntry<TextInput::ContentType> entries[] = {
      {TextInput::ContentType::Standard, "Standard"},
      {TextInput::ContentType::IntegerNumber, "IntegerNumber"},
      {TextInput::ContentType::DecimalNumber, "DecimalNumber"}};
};
template <>
struct EnumNames<ContentSizeFitter::FitMode> {
  static constexpr EnumEntry<ContentSizeFitter::FitMode> entries[] = {
      {ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
      {ContentSizeFitter::FitMode::MinSize, "MinSize"},
      {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"}};
};
// Strings such as "UpperLeft" also occur in the table of UiAlign; they do not clash, since each
// table belongs to one enumeration type.
template <>
struct EnumNames<GridLayoutGroup::Corner> {
  static constexpr EnumEntry<GridLayoutGroup::Corner> entries[] = {
      {GridLayoutGroup::Corner::UpperLeft, "UpperLeft"},
      {GridLayoutGroup::Corner::UpperRight, "UpperRight"},
      {GridLayoutGroup::Corner::LowerLeft, "LowerLeft"},
      {GridLayoutGroup::Corner::LowerRight, "LowerRight"}};
};
template <>
struct EnumNames<GridLayoutGroup::Axis> {
  static constexpr EnumEntry<GridLayoutGroup::Axis> entries[] = {{GridLayoutGroup::Axis::Horizontal, "Horizontal"},
                                                                 {GridLayoutGroup::Axis::Vertical, "Vertical"}};
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
  static constexpr EnumEntry<GridLayoutGroup::Constraint> entries[] = {
      {GridLayoutGroup::Constraint::Flexible, "Flexible"},
      {GridLayoutGroup::Constraint::FixedColumnCount, "FixedColumnCount"},
      {GridLayoutGroup::Constraint::FixedRowCount, "FixedRowCount"}};
};

// The anchored position of a rect, written as [x, y]: reading it places the rect at its anchors
// under the parent as it is at that moment (see UiRect).
template <>
struct Codec<UiRect::AnchorState> {
  // Content sees two numbers only: the owner and the seen values of the state are not written.
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static void Read(UiRect::AnchorState& v, const Json& j, ReadContext& ctx) {
    // Parsed into a local first, so that a malformed value leaves the rect where it was.
    glm::vec2 p(0.f);
    // The count may already be above zero from earlier values, so only a rise during this call
    // means that this one failed: 2 before and 2 after is a success, 2 and 3 leaves v untouched.
    const size_t before = ctx.ErrorCount();
    Codec<glm::vec2>::Read(p, j, ctx);
    if (ctx.ErrorCount() != before) return;
    // The state inside a UiRect has an owner and goes through the setter, which moves the node and
    // records what it saw; a canvas root ignores the call. A state without an owner just stores
    // the numbers.
    if (v.owner) v.owner->SetAnchoredPosition(p);
    else v.value = p;
  }
  static Json Write(const UiRect::AnchorState& v) {
    // AnchoredPosition settles first, so a node moved since the last refresh is written at its
    // present place.
    return Codec<glm::vec2>::Write(v.owner ? v.owner->AnchoredPosition() : v.value);
  }
  // A position names no other object, so there is nothing to remap.
  static bool HasRefs() { return false; }
  static void Remap(UiRect::AnchorState&, const RefRemapper&) {}
};

}  // namespace cg
