// Settings of the collider shapes, their reflection, and the registration of the physics types.
#include "platform/content/Reflect.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace cg {

template <>
struct EnumNames<CapsuleCollider::Axis> {
  static constexpr EnumEntry<CapsuleCollider::Axis> entries[] = {
      {CapsuleCollider::Axis::X, "X"}, {CapsuleCollider::Axis::Y, "Y"}, {CapsuleCollider::Axis::Z, "Z"}};
};

// A mesh written inline in content: {"positions": [[x, y, z], ...], "indices": [i, j, k, ...]}.
// Copies of a component share the mesh.
template <>
struct Codec<PhysicsMeshPtr> {
  static constexpr FieldKind kKind = FieldKind::Other;
  static void Read(PhysicsMeshPtr& v, const Json& j, ReadContext& ctx) {
    // Cleared first, so null and a value that is not an object both leave the pointer empty. A new
    // mesh is then built, and components sharing the previous one keep it unchanged.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_object()) return ctx.Error("expected a mesh {\"positions\": [[x, y, z], ...], \"indices\": [...]}, got " + detail::Describe(j));
    auto mesh = std::make_shared<PhysicsMeshData>();
    if (auto p = j.find("positions"); p != j.end()) {
      auto s = ctx.Key("positions");
      Codec<std::vector<glm::vec3>>::Read(mesh->positions, *p, ctx);
    }
    if (auto i = j.find("indices"); i != j.end()) {
      auto s = ctx.Key("indices");
      Codec<std::vector<uint32_t>>::Read(mesh->indices, *i, ctx);
      // Errors in the indices are reported, but the mesh is still stored; IsValid returns false
      // for it.
      if (mesh->indices.size() % 3 != 0) ctx.Error("a mesh needs three indices per triangle");
      for (uint32_t x : mesh->indices) {
        if (x >= mesh->positions.size()) {
          ctx.Error("index " + std::to_string(x) + " is beyond the " + std::to_string(mesh->positions.size()) + " positions");
          // One message is enough; a mesh with many bad indices would otherwise repeat it for each
          // of them.
          break;
        }
      }
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() != "positions" && it.key() != "indices") {
        auto s = ctx.Key(it.key());
        ctx.Error("unknown key '" + it.key() + "' of a mesh (one of: positions, indices)");
      }
    }
    v = std::move(mesh);
  }
  static Json Write(const PhysicsMeshPtr& v) {
    // An empty pointer is written as null, which Read turns back into an empty pointer.
    if (!v) return nullptr;
    Json j = Json::object();
    j["positions"] = Codec<std::vector<glm::vec3>>::Write(v->positions);
    j["indices"] = Codec<std::vector<uint32_t>>::Write(v->indices);
    return j;
  }
  // A mesh holds only numbers, so there are no references to report or remap.
  static bool HasRefs() { return false; }
  static void Remap(PhysicsMeshPtr&, const RefRemapper&) {}
};

// A mesh needs at least one whole triangle, indices within the positions and finite coordinates.
// With 4 positions the highest valid index is 3. Positions that no triangle uses are checked too,
// so one stray NaN makes the whole mesh invalid.
bool PhysicsMeshData::IsValid() const {
  if (indices.empty() || indices.size() % 3 != 0) return false;
  for (uint32_t i : indices)
    if (i >= positions.size()) return false;
  for (const glm::vec3& p : positions)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  return true;
}

namespace {

bool FiniteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Guards the setters against NaN and infinity, which std::abs would let through. The caller must
// return on false, so that the old value stays in force.
bool CheckLength(float v, const char* what, const Node& node) {
  if (std::isfinite(v)) return true;
  Log::Error(std::string(what) + " on '" + node.Path() + "' must be finite; unchanged");
  return false;
}

}  // namespace

// ---- box ----------------------------------------------------------------------------------------

void BoxCollider::SetSize(const glm::vec3& size) {
  if (!FiniteVec(size)) {
    Log::Error("BoxCollider::SetSize on '" + GetNode().Path() + "': the size must be finite; unchanged");
    return;
  }
  // The size is stored before ShapeChanged, so that GetShapeSettings already returns the new one
  // when the change is announced. The other setters keep the same order.
  _size = glm::abs(size);
  ShapeChanged();
}

void BoxCollider::GetShapeSettings(ShapeSettings& out) const {
  out.shape = ColliderShape::Box;
  // The absolute value is taken again because reflection writes the field directly, without
  // passing through SetSize. Only the fields of this shape are filled in; the others keep what the
  // caller put there.
  out.size = glm::abs(_size);
}

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
  // Adds the shared center and isTrigger fields ahead of the shape's own; each collider type has
  // to make this call itself.
  Collider::Reflect(r);
  r.Field("size", &BoxCollider::_size).Range(0.0, 1e6).Doc("edge lengths along the node's axes, local units before scale");
}

// ---- sphere -------------------------------------------------------------------------------------

void SphereCollider::SetRadius(float radius) {
  if (!CheckLength(radius, "SphereCollider::SetRadius", GetNode())) return;
  _radius = std::abs(radius);
  ShapeChanged();
}

void SphereCollider::GetShapeSettings(ShapeSettings& out) const {
  out.shape = ColliderShape::Sphere;
  out.radius = std::abs(_radius);
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
  Collider::Reflect(r);
  r.Field("radius", &SphereCollider::_radius).Range(0.0, 1e6).Doc("local units before scale");
}

// ---- capsule ------------------------------------------------------------------------------------

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckLength(radius, "CapsuleCollider::SetRadius", GetNode())) return;
  _radius = std::abs(radius);
  ShapeChanged();
}

// The height is not compared with the radius, so the two can be set in either order. A height of
// 0.8 with a radius of 0.5 is stored as given.
void CapsuleCollider::SetHeight(float height) {
  if (!CheckLength(height, "CapsuleCollider::SetHeight", GetNode())) return;
  _height = std::abs(height);
  ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis axis) {
  _direction = axis;
  ShapeChanged();
}

void CapsuleCollider::GetShapeSettings(ShapeSettings& out) const {
  out.shape = ColliderShape::Capsule;
  out.radius = std::abs(_radius);
  out.height = std::abs(_height);
  // Relies on the values of Axis (X 0, Y 1, Z 2) matching the axis numbers of ShapeSettings;
  // renumbering the enum would turn the capsule.
  out.direction = static_cast<int>(_direction);
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
  Collider::Reflect(r);
  r.Field("radius", &CapsuleCollider::_radius).Range(0.0, 1e6).Doc("local units before scale");
  r.Field("height", &CapsuleCollider::_height).Range(0.0, 1e6).Doc("end to end, caps included, local units before scale");
  r.Field("direction", &CapsuleCollider::_direction).Doc("local axis of the capsule: X, Y or Z");
}

// ---- mesh ---------------------------------------------------------------------------------------

void MeshCollider::SetMesh(PhysicsMeshPtr mesh) {
  // A null pointer is accepted and leaves the collider without a shape. Unlike SetConvex, this
  // announces a change even when the same mesh is set again.
  _mesh = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (_convex == convex) return;
  _convex = convex;
  ShapeChanged();
}

void MeshCollider::GetShapeSettings(ShapeSettings& out) const {
  out.shape = ColliderShape::Mesh;
  // Passes the address of the member, not a copy of the pointer, so the settings must not outlive
  // this collider, and a later SetMesh shows through them.
  out.mesh = &_mesh;
  out.convex = _convex;
}

void MeshCollider::Reflect(Reflector<MeshCollider>& r) {
  Collider::Reflect(r);
  r.Field("convex", &MeshCollider::_convex).Doc("the convex hull of the mesh instead of its triangles");
  r.Field("mesh", &MeshCollider::_mesh).Doc("triangles in the node's local space: {positions, indices}");
}

// ---- registration -------------------------------------------------------------------------------

void RegisterPhysicsTypes(TypeRegistry& registry) {
  // Collider itself is abstract and is not registered, only its concrete shapes and RigidBody are.
  // A new collider type needs its own line here.
  registry.RegisterComponent<BoxCollider>("BoxCollider");
  registry.RegisterComponent<SphereCollider>("SphereCollider");
  registry.RegisterComponent<CapsuleCollider>("CapsuleCollider");
  registry.RegisterComponent<MeshCollider>("MeshCollider");
  registry.RegisterComponent<RigidBody>("RigidBody");
}

}  // namespace cg
