#pragma once
#include "platform/physics/Collider.h"

namespace cg {

// A collider from triangle geometry in the node's local space (PhysicsMeshData), scaled by the
// node's scale (mirroring included).
//
// Convex: the convex hull of the positions (at least 4 points not in one plane); such a collider
// can be a trigger and can move with a dynamic rigid body. Non-convex: the triangles themselves
// (at least one valid triangle), for static scenery, kinematic bodies and hit placement; it has
// no inside, cannot be a trigger (the flag is ignored, with a warning) and is left out of a
// dynamic body (with a warning: disable it or make it convex before throwing the body).
// Without valid geometry the collider stays out of the world, with a warning.
class MeshCollider final : public Collider {
 public:
  explicit MeshCollider(Node& node) : Collider(node, ColliderShape::Mesh) {}

  const PhysicsMeshPtr& Mesh() const { return _mesh; }
  void SetMesh(PhysicsMeshPtr mesh);
  bool IsConvex() const { return _convex; }
  void SetConvex(bool convex);

  static void Reflect(Reflector<MeshCollider>& r);

 protected:
  void GetShapeSettings(ShapeSettings& out) const override;

 private:
  PhysicsMeshPtr _mesh;
  bool _convex = false;
};

}  // namespace cg
