/*
 * Adds one bounded amount to the named asset base; reading takes the base's fields first, then
 * accepts 0 up to the largest int.
 */
#pragma once
// A money prize of a fixed amount.
#include "progression/ScriptableIdNameObject.h"

#include <limits>

namespace cg {

class MoneyData final : public ScriptableIdNameObject {
 public:
  int Money = 0;

  std::string_view TypeName() const override { return "MoneyData"; }

  static void Reflect(Reflector<MoneyData>& r) {
    ScriptableIdNameObject::Reflect(r);
    r.Field("Money", &MoneyData::Money).Range(0, std::numeric_limits<int>::max()).Doc("amount of money paid out");
  }
};

}  // namespace cg
