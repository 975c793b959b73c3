#pragma once
#include "platform/physics/Collider.h"

namespace cg {

// A box around Center() with full edge lengths Size() along the node's axes, scaled per axis by
// the node's scale.
class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(Node& node) : Collider(node, ColliderShape::Box) {}

  const glm::vec3& Size() const { return _size; }
  // Negative components are taken as their absolute value.
  void SetSize(const glm::vec3& size);

  static void Reflect(Reflector<BoxCollider>& r);

 protected:
  void GetShapeSettings(ShapeSettings& out) const override;

 private:
  glm::vec3 _size{1.f};
};

}  // namespace cg
