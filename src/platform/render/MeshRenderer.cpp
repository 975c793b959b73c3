/*
 * Supplies the mesh a MeshRenderer draws and its world bounds. GetMesh prefers the custom mesh;
 * otherwise it compares the parts with the copy used for the last build and, when they differ,
 * asks the RenderWorld for a mesh under a text key of the parts. BuildMeshFromParts does the
 * actual work of building each primitive and merging them by material slot.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/MathUtil.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Node.h"

#include <fmt/format.h>

#include <cstring>
#include <type_traits>

namespace cg {

namespace {
// A key that is equal exactly when the parts are: every field, floats written in full.
std::string PartsKey(const std::vector<MeshPart>& parts) {
  std::string key;
  key.reserve(parts.size() * 160);
  for (const MeshPart& p : parts) {
    const PrimitiveDesc& d = p.primitive;
    // The separators keep neighbouring numbers apart: without them 1 and 12 would read the same as
    // 11 and 2.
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

namespace {
// Parts are plain numbers without padding, so equal bytes mean equal parts (where == would call
// a NaN different from itself and rebuild on every call).
static_assert(std::is_trivially_copyable_v<MeshPart>);
// If a new field breaks these sizes, PartsKey needs it too, or different parts would share a mesh.
static_assert(sizeof(PrimitiveDesc) == sizeof(PrimitiveShape) + sizeof(glm::vec3) + sizeof(Color) + 3 * sizeof(int));
static_assert(sizeof(MeshPart) == sizeof(PrimitiveDesc) + 2 * sizeof(glm::vec3) + sizeof(int));

bool SameParts(const std::vector<MeshPart>& a, const std::vector<MeshPart>& b) {
  // The size test comes first because the comparison reads a.size() elements from both arrays.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MeshPart)) == 0);
}

// GetMesh returns a reference, so the empty case needs a null pointer that outlives the call.
const std::shared_ptr<const Mesh> kNoMesh;
}  // namespace

const std::shared_ptr<const Mesh>& MeshRenderer::GetMesh() const {
  if (_customMesh) return _customMesh;
  if (parts.empty()) {
    // Lets go of the shared mesh once the last part is removed.
    if (_builtMesh) {
      _builtMesh.reset();
      _builtFrom.clear();
    }
    return kNoMesh;
  }
  if (!_builtMesh || !SameParts(_builtFrom, parts)) {
    _builtFrom = parts;
    RenderWorld& world = RenderWorld::Of(GetRuntime());
    _builtMesh = world.CachedMesh(PartsKey(parts), [this] { return BuildMeshFromParts(parts); });
  }
  return _builtMesh;
}

Bounds MeshRenderer::WorldBounds() const {
  const std::shared_ptr<const Mesh>& mesh = GetMesh();
  if (!mesh) return {};
  return mesh->LocalBounds().Transformed(GetNode().LocalToWorld());
}

}  // namespace cg
