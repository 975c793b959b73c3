#pragma once
// Creating from a template: the one path every "create from template" goes through, the object
// pool included. A clone copies the tree (name, tag, layer, active flag, local transform), makes
// each component through the type registry and copies every reflected setting into it; then every
// Ref that pointed inside the source tree is pointed at the clone's counterpart (references that
// lead outside are kept). Components of a type that is not registered cannot be cloned: they are
// left out, with an error in the log naming the type.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cg {

class Node;

// A clone outside every scene: its components are not awake until it is attached (SetParent to
// an attached node, Scene::AddRoot). The caller owns it until then. Null (logged) for a null or
// dying source.
Node* InstantiateDetached(Node* source);

// A clone under `parent` (or a root of the active scene when null) with the source's local
// transform; its components wake up in tree order once it is attached.
Node* Instantiate(Node* source, Node* parent = nullptr);

// As above, at a world position and rotation; the local scale is the source's. Null (logged)
// when parent is being destroyed.
Node* Instantiate(Node* source, const glm::vec3& position, const glm::quat& rotation, Node* parent = nullptr);

// Attaches a detached root under `parent` or as a root of the active scene, placed at a world
// position and rotation first, so that Awake and OnEnable see where it stands. False (logged, and
// the node left detached) when it cannot be attached.
bool AttachAt(Node* detachedRoot, const glm::vec3& position, const glm::quat& rotation, Node* parent);

}  // namespace cg
