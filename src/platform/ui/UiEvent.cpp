/*
 * Tells whether an object id still resolves to an object.
 */
#include "platform/ui/UiEvent.h"

#include "platform/scene/Runtime.h"

namespace cg {

bool UiObjectAlive(Runtime& runtime, ObjectId id) { return runtime.Objects().Resolve(id) != nullptr; }

}  // namespace cg
