#include "platform/scene/Component.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <typeindex>
#include <unordered_map>

namespace cg {

Component::Component(Node& node) : Object(node.GetRuntime()), _node(&node) {}

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  GetRuntime().SyncComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return GetRuntime().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) { GetRuntime().StopRoutine(handle); }

void Component::StopAllRoutines() { GetRuntime().StopAllRoutines(*this); }

const Time& Component::GetTime() const { return GetRuntime().GetTime(); }

uint32_t ComponentClassNumber(const std::type_info& type) {
  // A constant of the program, like the classes themselves: the numbers outlive every runtime, so
  // the lookups' per-class answers stay valid from one runtime to the next. Everything that
  // attaches components runs on the main thread.
  static std::unordered_map<std::type_index, uint32_t> numbers;
  // Pools and clones attach runs of the same class: the last answer saves the hash of its name.
  static const std::type_info* lastType = nullptr;
  static uint32_t lastNumber = 0;
  if (lastType == &type) return lastNumber;
  const auto [it, added] = numbers.try_emplace(std::type_index(type), static_cast<uint32_t>(numbers.size() + 1));
  lastType = &type;
  lastNumber = it->second;
  return lastNumber;
}

}  // namespace cg
