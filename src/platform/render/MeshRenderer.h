#pragma once
// Draws a mesh with the renderer's materials (one per sub-mesh). The mesh is content: a list of
// primitive parts (shape, size, colour, placement, material slot) merged into one mesh, which the
// runtime's RenderWorld shares between every renderer with the same parts. Code may instead hand
// over a mesh of its own with SetMesh.
#include "platform/render/Mesh.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/Renderer.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace cg {

struct MeshPart {
  PrimitiveDesc primitive;
  glm::vec3 position{0.f};  // placement inside the node, local units
  glm::vec3 rotation{0.f};  // Euler degrees (Z, then X, then Y)
  int materialSlot = 0;     // sub-mesh and material slot of the part; negative parts are skipped
  bool operator==(const MeshPart&) const = default;

  template <class R>
  static void Reflect(R& r) {
    r.Field("primitive", &MeshPart::primitive);
    r.Field("position", &MeshPart::position);
    r.Field("rotation", &MeshPart::rotation).Doc("Euler degrees");
    r.Field("materialSlot", &MeshPart::materialSlot).Range(0, 255);
  }
};

class MeshRenderer : public Renderer {
 public:
  explicit MeshRenderer(Node& node) : Renderer(node, RendererKind::Mesh) {}

  // The model as primitives. Changes are picked up the next time the mesh is asked for.
  std::vector<MeshPart> parts;

  // The mesh drawn: the one given to SetMesh, else the one built from `parts` (null when there
  // are no parts). The reference stays valid as long as the renderer; what it holds changes when
  // the parts or the custom mesh do. Asked several times a frame by a back end, so it checks the
  // parts with one memory comparison and looks nothing up until they change.
  const std::shared_ptr<const Mesh>& GetMesh() const;
  // Draws `mesh` instead of the parts; null goes back to the parts.
  void SetMesh(std::shared_ptr<const Mesh> mesh) { _customMesh = std::move(mesh); }
  bool HasCustomMesh() const { return _customMesh != nullptr; }

  Bounds WorldBounds() const override;

  template <class R>
  static void Reflect(R& r) {
    ReflectRenderer(r);
    r.Field("parts", &MeshRenderer::parts);
  }

 private:
  std::shared_ptr<const Mesh> _customMesh;
  mutable std::shared_ptr<const Mesh> _builtMesh;
  mutable std::vector<MeshPart> _builtFrom;
};

// The mesh for a list of parts, built without the cache (tests, tools).
std::shared_ptr<Mesh> BuildMeshFromParts(const std::vector<MeshPart>& parts);

}  // namespace cg
