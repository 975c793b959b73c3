/*
 * Specialises EnumNames for Ease with a compile-time table that pairs each curve with its name.
 * The names are written out a second time here, separately from the table behind EaseName and
 * ParseEase, so a renamed or added curve has to be changed in both places.
 */
#pragma once
// Easing curves as content settings: a field of type Ease reads and writes the curve's name
// ("OutQuad"), the same names EaseName and ParseEase use.
#include "platform/content/Reflect.h"
#include "platform/tween/Ease.h"

namespace cg {

template <>
struct EnumNames<Ease> {
  static constexpr EnumEntry<Ease> entries[] = {
      {Ease::Linear, "Linear"},
      {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
      {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
      {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
      {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},       {Ease::InOutQuart, "InOutQuart"},
      {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},       {Ease::InOutQuint, "InOutQuint"},
      {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
      {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
      {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},         {Ease::InOutBack, "InOutBack"},
      {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
      {Ease::InBounce, "InBounce"},     {Ease::OutBounce, "OutBounce"},     {Ease::InOutBounce, "InOutBounce"},
  };
  // Compares only the number of rows, 31 at present. A curve added before InOutBounce raises
  // kEaseCount and stops the build until it has a row; a misspelt name or a repeated row still
  // passes.
  static_assert(std::size(entries) == static_cast<size_t>(kEaseCount), "every curve has its content name");
};

}  // namespace cg
