#pragma once
#include "platform/physics/Collider.h"

namespace cg {

// A sphere around Center(); its radius grows with the largest of the node's three scales.
class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(Node& node) : Collider(node, ColliderShape::Sphere) {}

  float Radius() const { return _radius; }
  // Negative radii are taken as their absolute value.
  void SetRadius(float radius);

  static void Reflect(Reflector<SphereCollider>& r);

 protected:
  void GetShapeSettings(ShapeSettings& out) const override;

 private:
  float _radius = 0.5f;
};

}  // namespace cg
