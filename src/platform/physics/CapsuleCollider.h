#pragma once
#include "platform/physics/Collider.h"

namespace cg {

// A capsule around Center() along one local axis: Height() from end to end, the two half-sphere
// caps of Radius() included. The height scales with the node's scale along the axis, the radius
// with the larger of the two other scales. A height below twice the radius gives a sphere.
class CapsuleCollider final : public Collider {
 public:
  enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };

  explicit CapsuleCollider(Node& node) : Collider(node, ColliderShape::Capsule) {}

  float Radius() const { return _radius; }
  void SetRadius(float radius);  // absolute value taken
  float Height() const { return _height; }
  void SetHeight(float height);  // absolute value taken
  Axis Direction() const { return _direction; }
  void SetDirection(Axis axis);

  static void Reflect(Reflector<CapsuleCollider>& r);

 protected:
  void GetShapeSettings(ShapeSettings& out) const override;

 private:
  float _radius = 0.5f;
  float _height = 2.f;
  Axis _direction = Axis::Y;
};

}  // namespace cg
