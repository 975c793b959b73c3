#pragma once
#include "platform/scene/Object.h"

namespace cg {

class Runtime;

// Placeholder until the object pool lands.
class ObjectPool {
 public:
  explicit ObjectPool(Runtime& runtime) : _runtime(runtime) {}

 private:
  Runtime& _runtime;
};

}  // namespace cg
