#pragma once
// Lists of data assets that content must fill in a certain way (the catalogue, the upgrade lines,
// the items owned from the first start). The list reads like any list of asset names; once it has
// been read without a fault, its Rule checks the whole list and reports through the content
// reader, so a bad list is a content error with file, JSON pointer and reason, found at load.
//
//   Rule: struct { static void Check(std::span<const AssetRef<T>> list, ReadContext& ctx); }
#include "platform/content/Reflect.h"

#include <span>
#include <vector>

namespace cg {

template <class T, class Rule>
class CheckedAssetList : public std::vector<AssetRef<T>> {
 public:
  using std::vector<AssetRef<T>>::vector;
};

template <class T, class Rule>
struct Codec<CheckedAssetList<T, Rule>> {
  using Base = std::vector<AssetRef<T>>;
  static constexpr FieldKind kKind = FieldKind::List;
  static void Read(CheckedAssetList<T, Rule>& v, const Json& j, ReadContext& ctx) {
    const size_t before = ctx.ErrorCount();
    Codec<Base>::Read(v, j, ctx);
    if (ctx.ErrorCount() == before) Rule::Check(std::span<const AssetRef<T>>(v.data(), v.size()), ctx);
  }
  static Json Write(const CheckedAssetList<T, Rule>& v) { return Codec<Base>::Write(v); }
  static bool HasRefs() { return false; }
  static void Remap(CheckedAssetList<T, Rule>&, const RefRemapper&) {}
};

// Every entry names an asset.
struct EveryEntrySet {
  template <class T>
  static void Check(std::span<const AssetRef<T>> list, ReadContext& ctx) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]) continue;
      auto scope = ctx.Index(i);
      ctx.Error("the entry names no asset; name one or remove the entry");
    }
  }
};

// At least one entry, and every entry names an asset.
struct NotEmptyEveryEntrySet {
  template <class T>
  static void Check(std::span<const AssetRef<T>> list, ReadContext& ctx) {
    if (list.empty()) ctx.Error("the list is empty; it needs at least one entry");
    EveryEntrySet::Check(list, ctx);
  }
};

template <class T>
using AssetList = CheckedAssetList<T, EveryEntrySet>;

}  // namespace cg
