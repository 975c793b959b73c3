#pragma once
// Every reflected type of the program, registered with a runtime before content is read.
namespace cg {

class TypeRegistry;

// Engine components and assets (physics, presentation, interface) and the game's own. The one
// place a new module adds its registration.
void RegisterGameTypes(TypeRegistry& registry);

}  // namespace cg
