/*
 * Keeps one heap-allocated record per registered component or asset type and indexes it twice, by
 * name and by C++ type. The Add methods check both indexes before storing, so a name and a type
 * always lead to the same record. The Find methods read those indexes and answer null for an
 * unknown key, and NameOf builds on them. Components and assets have separate tables, so a
 * component and an asset may share a name.
 */
#include "platform/content/TypeRegistry.h"

#include "platform/core/Log.h"

#include <cassert>

namespace cg {

namespace {
bool Reserved(const ClassInfo& info) {
  for (const auto& f : info.Fields())
    for (std::string_view k : TypeRegistry::kReservedComponentKeys)
      if (f->Name() == k) return true;
  return false;
}
}  // namespace

const ComponentType* TypeRegistry::AddComponentType(ComponentType t) {
  auto byName = _componentsByName.find(t.name);
  auto byType = _componentsByType.find(t.type);
  if (byName != _componentsByName.end() || byType != _componentsByType.end()) {
    // A repeat counts as the same only if both lookups hit one record. With "Gun" registered for
    // type A, adding "Gun" for A again passes, while "Gun" for type B misses by type and is a
    // conflict.
    const bool same = byName != _componentsByName.end() && byType != _componentsByType.end() &&
                      byName->second == byType->second;
    if (!same) {
      Log::Error("TypeRegistry: component name '" + t.name + "' or its type is already registered differently; "
                 "give every component class one unique name");
      assert(false && "conflicting component registration");
    }
    // At least one iterator is valid here; the record found by name takes precedence. The new `t`
    // is dropped.
    return byName != _componentsByName.end() ? byName->second : byType->second;
  }
  if (Reserved(*t.info)) {
    Log::Error("TypeRegistry: component '" + t.name + "' reflects a setting named 'type' or 'enabled'; rename it");
    assert(false && "reserved setting name");
  }
  // `t` is moved from here, so the index keys below come from the stored record. The unique_ptr
  // keeps its address fixed when the vector grows, so pointers handed out earlier stay valid.
  _components.push_back(std::make_unique<ComponentType>(std::move(t)));
  const ComponentType* p = _components.back().get();
  _componentsByName.emplace(p->name, p);
  _componentsByType.emplace(p->type, p);
  return p;
}

const AssetType* TypeRegistry::AddAssetType(AssetType t) {
  auto byName = _assetsByName.find(t.name);
  auto byType = _assetsByType.find(t.type);
  if (byName != _assetsByName.end() || byType != _assetsByType.end()) {
    const bool same = byName != _assetsByName.end() && byType != _assetsByType.end() && byName->second == byType->second;
    if (!same) {
      Log::Error("TypeRegistry: asset type name '" + t.name + "' or its type is already registered differently; "
                 "give every asset class one unique name");
      assert(false && "conflicting asset registration");
    }
    return byName != _assetsByName.end() ? byName->second : byType->second;
  }
  // Only "type" is refused for assets; "enabled" is reserved for components alone.
  if (t.info->Find("type")) {
    Log::Error("TypeRegistry: asset type '" + t.name + "' reflects a setting named 'type'; rename it");
    assert(false && "reserved setting name");
  }
  _assets.push_back(std::make_unique<AssetType>(std::move(t)));
  const AssetType* p = _assets.back().get();
  _assetsByName.emplace(p->name, p);
  _assetsByType.emplace(p->type, p);
  return p;
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
  // The map's transparent `std::less<>` compares the string_view directly, without building a
  // temporary string.
  auto it = _componentsByName.find(name);
  return it == _componentsByName.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::FindComponent(const std::type_info& type) const {
  auto it = _componentsByType.find(std::type_index(type));
  return it == _componentsByType.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) const {
  auto it = _assetsByName.find(name);
  return it == _assetsByName.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::FindAsset(const std::type_info& type) const {
  auto it = _assetsByType.find(std::type_index(type));
  return it == _assetsByType.end() ? nullptr : it->second;
}

std::string TypeRegistry::NameOf(const std::type_info& type) const {
  // Components are tried before assets; an unregistered type falls through to its C++ name.
  if (const auto* c = FindComponent(type)) return c->name;
  if (const auto* a = FindAsset(type)) return a->name;
  return ClassInfo(type).CppName();
}

std::vector<std::string> TypeRegistry::ComponentNames() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted, whatever the registration order.
  for (const auto& [name, t] : _componentsByName) out.push_back(name);
  return out;
}

std::vector<std::string> TypeRegistry::AssetNames() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : _assetsByName) out.push_back(name);
  return out;
}

}  // namespace cg
