#pragma once
// Copying a component's settings onto another node: the destination gets a component of the
// same type (the one it already has, else a new one) and every reflected setting except one named
// "name". References are copied as they are, not remapped.
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Node.h"

#include <typeinfo>

namespace cg {

// Through the runtime's type registry, by the component's dynamic type. Null (logged) when that
// type is not registered.
Component* CopyComponent(Node& destination, const Component& component);

// Through T's own Reflect when the component is exactly a T (T need not be registered); a
// component of a class derived from T goes through the registry.
template <class T>
T* CopyComponent(Node& destination, const T& component) {
  static_assert(std::is_base_of_v<Component, T>, "CopyComponent copies components");
  if constexpr (std::is_constructible_v<T, Node&>) {
    if (typeid(component) == typeid(T)) {
      T* target = nullptr;
      for (Component* c : destination.Components()) {
        if (typeid(*c) == typeid(T) && !c->IsDestroying()) {
          target = static_cast<T*>(c);
          break;
        }
      }
      if (!target) target = destination.AddComponent<T>();
      TypeInfoOf<T>().CopyFields(target, &component, "name");
      return target;
    }
  }
  return dynamic_cast<T*>(CopyComponent(destination, static_cast<const Component&>(component)));
}

}  // namespace cg
