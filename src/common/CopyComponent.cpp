/*
 * Looks up the component's dynamic type in the destination runtime's registry, then finds or
 * creates a matching target on the node and copies the reflected fields into it.
 */
#include "common/CopyComponent.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

namespace cg {

Component* CopyComponent(Node& destination, const Component& component) {
  const TypeRegistry& types = destination.GetRuntime().Types();
  const ComponentType* type = types.FindComponentOf(component);
  if (!type) {
    Log::Error("CopyComponent: " + types.NameOf(typeid(component)) +
               " is not registered; register it with TypeRegistry::RegisterComponent");
    return nullptr;
  }
  Component* target = nullptr;
  for (Component* c : destination.Components()) {
    // The exact type must match, so a derived component is not reused; one already being destroyed
    // is passed over, since settings copied there would go with it.
    if (typeid(*c) == typeid(component) && !c->IsDestroying()) {
      target = c;
      break;
    }
  }
  if (!target) target = type->create(destination);
  type->info->CopyFields(type->object(target), type->constObject(&component), "name");
  return target;
}

}  // namespace cg
