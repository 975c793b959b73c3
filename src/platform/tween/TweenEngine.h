#pragma once
#include "platform/scene/Object.h"

namespace cg {

class Runtime;
class Node;

// Placeholder until the tween engine lands.
class TweenEngine {
 public:
  explicit TweenEngine(Runtime& runtime) : _runtime(runtime) {}
  void Update() {}
  void KillNode(Node*) {}

 private:
  Runtime& _runtime;
};

}  // namespace cg
