#include "platform/render/MeshRenderer.h"

#include "platform/core/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"

#include <fmt/format.h>

namespace cg {

namespace {
// A key that is equal exactly when the parts are: every field, floats written in full.
std::string PartsKey(const std::vector<MeshPart>& parts) {
  std::string key;
  key.reserve(parts.size() * 160);
  for (const MeshPart& p : parts) {
    const PrimitiveDesc& d = p.primitive;
    fmt::format_to(std::back_inserter(key), "{}|{},{},{}|{},{},{},{}|{},{},{}|{},{},{}|{},{},{}|{};",
                   static_cast<int>(d.shape), d.size.x, d.size.y, d.size.z, d.color.r, d.color.g, d.color.b,
                   d.color.a, d.segments, d.rings, d.subdivisions, p.position.x, p.position.y, p.position.z,
                   p.rotation.x, p.rotation.y, p.rotation.z, p.materialSlot);
  }
  return key;
}
}  // namespace

std::shared_ptr<Mesh> BuildMeshFromParts(const std::vector<MeshPart>& parts) {
  std::vector<MeshInstance> instances;
  instances.reserve(parts.size());
  for (const MeshPart& p : parts) {
    instances.push_back({BuildPrimitive(p.primitive), TRS(p.position, EulerToQuat(p.rotation), glm::vec3(1.f)),
                         p.materialSlot});
  }
  return MergeMeshes(instances,
                     parts.size() == 1 ? std::string(PrimitiveShapeName(parts[0].primitive.shape)) : "Model");
}

std::shared_ptr<const Mesh> MeshRenderer::GetMesh() const {
  if (_customMesh) return _customMesh;
  if (parts.empty()) {
    _builtMesh.reset();
    _builtFrom.clear();
    return nullptr;
  }
  if (!_builtMesh || _builtFrom != parts) {
    _builtFrom = parts;
    RenderWorld& world = RenderWorld::Of(GetRuntime());
    _builtMesh = world.CachedMesh(PartsKey(parts), [this] { return BuildMeshFromParts(parts); });
  }
  return _builtMesh;
}

Bounds MeshRenderer::WorldBounds() const {
  const auto mesh = GetMesh();
  if (!mesh) return {};
  return mesh->LocalBounds().Transformed(GetNode().LocalToWorld());
}

}  // namespace cg
