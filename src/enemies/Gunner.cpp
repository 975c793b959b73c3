/*
 * Swaps an animated figure for its ragdoll and collects the lists its part record needs.
 * TurnOnRagdoll takes effect once and goes one way, copying the pose through CopyPose before the
 * swap becomes visible. LoadAllColliders is independent of it and rebuilds its lists from the node
 * tree.
 */
#include "enemies/Gunner.h"

#include "common/TransformExtension.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Node.h"

namespace cg {

namespace {

// Child k of every node takes the world pose of child k of its counterpart, depth first, as far as
// both trees go.
void CopyPose(const Node& from, Node& to) {
  for (size_t k = 0; k < to.ChildCount() && k < from.ChildCount(); ++k) {
    const Node* source = from.Child(k);
    Node* target = to.Child(k);
    // The parent is placed before the recursion, because moving it afterwards would carry its
    // already posed children along.
    target->SetPositionAndRotation(source->Position(), source->Rotation());
    CopyPose(*source, *target);
  }
}

}  // namespace

void Gunner::TurnOnRagdoll() {
  if (_ragdoll) return;
  Node* animated = AnimatedTransform.Get();
  Node* ragdoll = RagdollTransform.Get();
  if (!ragdoll) return;
  // Set only once a ragdoll is known to exist, so a call without one leaves the animated figure
  // showing.
  _ragdoll = true;
  if (animated) {
    ragdoll->SetPositionAndRotation(animated->Position(), animated->Rotation());
    CopyPose(*animated, *ragdoll);
  }
  ragdoll->SetActive(true);
  if (animated) animated->SetActive(false);
}

void Gunner::LoadAllColliders() {
  std::vector<Node*> nodes;
  TransformExtension::GetAllDescendants(GetNode(), nodes);
  // Emptied first, as are the two lists below, so a repeated run replaces entries instead of
  // doubling them.
  DestuctibleObject.allTransforms.clear();
  for (Node* n : nodes) DestuctibleObject.allTransforms.emplace_back(n);
  rigidbodies.clear();
  if (Node* ragdoll = RagdollTransform.Get()) {
    std::vector<RigidBody*> bodies;
    ragdoll->GetComponentsInChildren(bodies, false);
    for (RigidBody* b : bodies) rigidbodies.emplace_back(b);
  }
  DestuctibleObject.meshColliders.clear();
  std::vector<MeshCollider*> meshes;
  GetNode().GetComponentsInChildren(meshes, false);
  for (MeshCollider* m : meshes)
    if (!m->IsConvex() && m->Enabled()) DestuctibleObject.meshColliders.emplace_back(m);
}

void Gunner::Reflect(Reflector<Gunner>& r) {
  r.Field("AnimatedTransform", &Gunner::AnimatedTransform).Doc("the animated figure");
  r.Field("RagdollTransform", &Gunner::RagdollTransform).Doc("the ragdoll, inactive until death");
  r.Field("DestuctibleObject", &Gunner::DestuctibleObject).Doc("the gunner's part");
  r.Field("rigidbodies", &Gunner::rigidbodies).Doc("the ragdoll's bodies");
}

}  // namespace cg
