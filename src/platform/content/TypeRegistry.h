#pragma once
// The component and data-asset types a runtime can read from content, clone and copy, each under
// its class name. Registration is explicit (every module has a RegisterXxxTypes(TypeRegistry&)
// function the program calls once per runtime); static registration objects would be dropped by
// the linker from static libraries.
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace cg {

struct ComponentType {
  std::string name;
  std::type_index type;
  const ClassInfo* info;
  // Adds a new component of this type to the node (it wakes up if the node is active).
  Component* (*create)(Node& node);
  // The reflected object behind a component of exactly this type.
  void* (*object)(Component* c);
  const void* (*constObject)(const Component* c);
};

struct AssetType {
  std::string name;
  std::type_index type;
  const ClassInfo* info;
  std::unique_ptr<Asset> (*create)();
  void* (*object)(Asset* a);
};

class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // T derives from Component and is constructible from (Node&). Registering the same type under
  // the same name again is harmless; a name or type already taken by another is a programming
  // mistake (asserted; logged and ignored in release builds).
  template <class T>
  const ComponentType& RegisterComponent(std::string name);
  // T derives from Asset and is default constructible.
  template <class T>
  const AssetType& RegisterAsset(std::string name);

  const ComponentType* FindComponent(std::string_view name) const;
  // Exact dynamic type; a registered base does not answer for an unregistered derived class.
  const ComponentType* FindComponent(const std::type_info& type) const;
  const ComponentType* FindComponentOf(const Component& c) const { return FindComponent(typeid(c)); }
  const AssetType* FindAsset(std::string_view name) const;
  const AssetType* FindAsset(const std::type_info& type) const;
  // The registered name of a component or asset type, else the demangled C++ name.
  std::string NameOf(const std::type_info& type) const;
  std::vector<std::string> ComponentNames() const;
  std::vector<std::string> AssetNames() const;

  // Setting names a component entry of a document reserves for itself.
  static constexpr std::string_view kReservedComponentKeys[] = {"type", "enabled"};

 private:
  const ComponentType* AddComponentType(ComponentType t);
  const AssetType* AddAssetType(AssetType t);

  std::vector<std::unique_ptr<ComponentType>> _components;
  std::vector<std::unique_ptr<AssetType>> _assets;
  std::map<std::string, const ComponentType*, std::less<>> _componentsByName;
  std::unordered_map<std::type_index, const ComponentType*> _componentsByType;
  std::map<std::string, const AssetType*, std::less<>> _assetsByName;
  std::unordered_map<std::type_index, const AssetType*> _assetsByType;
};

template <class T>
const ComponentType& TypeRegistry::RegisterComponent(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "RegisterComponent<T>: T derives from cg::Component");
  static_assert(std::is_constructible_v<T, Node&>, "RegisterComponent<T>: T is constructible from (Node&)");
  ComponentType t{std::move(name), std::type_index(typeid(T)), &TypeInfoOf<T>(),
                  [](Node& n) -> Component* { return n.AddComponent<T>(); },
                  [](Component* c) -> void* { return static_cast<T*>(c); },
                  [](const Component* c) -> const void* { return static_cast<const T*>(c); }};
  return *AddComponentType(std::move(t));
}

template <class T>
const AssetType& TypeRegistry::RegisterAsset(std::string name) {
  static_assert(std::is_base_of_v<Asset, T>, "RegisterAsset<T>: T derives from cg::Asset");
  static_assert(std::is_default_constructible_v<T>, "RegisterAsset<T>: T is default constructible");
  AssetType t{std::move(name), std::type_index(typeid(T)), &TypeInfoOf<T>(),
              []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); },
              [](Asset* a) -> void* { return static_cast<T*>(a); }};
  return *AddAssetType(std::move(t));
}

}  // namespace cg
