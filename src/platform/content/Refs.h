#pragma once
// The three kinds of reference a reflected setting can hold:
//   Ref<T>       a node (T = Node) or a component of type T in the same document; written in
//                content as a path from the document's root ("Enemy/Body/Turret"). It is a handle:
//                it answers null once the target is destroyed. Cloning a template points the
//                references that lead inside the template at the clone's counterparts.
//   AssetRef<T>  a data asset by name ("Minigun"); the asset outlives every scene object.
//   TemplateRef  a template (prefab) by name; the root of a detached, never active tree.
#include "platform/content/Asset.h"
#include "platform/scene/Node.h"
#include "platform/scene/Object.h"

#include <string>
#include <type_traits>

namespace cg {

class Node;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}               // NOLINT(google-explicit-constructor)
  Ref(T* target) : _handle(target) {}  // NOLINT(google-explicit-constructor)

  // Valid for the current call only; null when unset or when the target is gone.
  T* Get() const {
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> refers to a Node or a Component type");
    return _handle.Get();
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const Handle<T>& GetHandle() const { return _handle; }
  void Reset() { _handle.Reset(); }

  bool operator==(const Ref& o) const { return _handle == o._handle; }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  Handle<T> _handle;
};

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::nullptr_t) {}                   // NOLINT(google-explicit-constructor)
  AssetRef(T* asset) : _asset(asset) {}         // NOLINT(google-explicit-constructor)

  // Checked here, not on the class: an asset type may hold AssetRefs to its own kind.
  T* Get() const {
    static_assert(std::is_base_of_v<Asset, T>, "AssetRef<T> refers to a data asset type");
    return _asset;
  }
  T* operator->() const { return _asset; }
  T& operator*() const { return *_asset; }
  explicit operator bool() const { return _asset != nullptr; }
  bool operator==(const AssetRef& o) const { return _asset == o._asset; }
  bool operator==(const T* o) const { return _asset == o; }

 private:
  T* _asset = nullptr;
};

class TemplateRef {
 public:
  TemplateRef() = default;
  // `name` is what content calls the template; empty means the root's node name.
  explicit TemplateRef(Node* root, std::string name = {});

  // The template's root (detached, inactive); null when unset or destroyed. Clone it with
  // Instantiate or the object pool; never activate it.
  Node* Get() const { return _root.Get(); }
  Node* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const std::string& Name() const { return _name; }
  bool operator==(const TemplateRef& o) const { return _root == o._root; }

 private:
  Handle<Node> _root;
  std::string _name;
};

}  // namespace cg
