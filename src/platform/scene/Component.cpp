#include "platform/scene/Component.h"

#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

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

}  // namespace cg
