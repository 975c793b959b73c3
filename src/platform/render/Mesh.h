#pragma once
// Triangle meshes. Positions, normals, texture coordinates and vertex colours are parallel
// arrays; triangles are index triples, grouped in sub-meshes (one material slot each).
//
// Winding: for a triangle (a, b, c), cross(b - a, c - a) points out of its front face; seen from
// the front on a left-handed screen (x right, y up, looking along +z) the corners run clockwise.
// The OpenGL back end flips what it must.
//
// Meshes are shared through std::shared_ptr<const Mesh>; change one only before handing it out.
// Id() is unique in the process and Version() rises with every change, for back-end caches.
#include "platform/render/Geometry.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cg {

struct SubMesh {
  uint32_t indexStart = 0;  // first index (not triangle) of the range
  uint32_t indexCount = 0;  // a multiple of 3
};

class Mesh {
 public:
  Mesh();
  explicit Mesh(std::string name);
  Mesh(const Mesh& other);  // a new mesh (new Id) with the same data
  Mesh& operator=(const Mesh&) = delete;

  std::string name;

  uint64_t Id() const { return _id; }
  uint64_t Version() const { return _version; }

  // Replaces every vertex array. normals, uvs and colors may be empty (the back end then uses
  // flat normals, (0, 0) and white) or must have as many entries as positions; otherwise the
  // call is refused (logged, false) and the mesh is unchanged.
  bool SetVertices(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals = {},
                   std::vector<glm::vec2> uvs = {}, std::vector<glm::vec4> colors = {});
  // Replaces the triangles with one sub-mesh per list. Every list must hold a multiple of 3
  // indices below VertexCount(); otherwise the call is refused (logged, false).
  bool SetTriangles(std::vector<std::vector<uint32_t>> subMeshes);
  bool SetTriangles(std::vector<uint32_t> indices) {
    return SetTriangles(std::vector<std::vector<uint32_t>>{std::move(indices)});
  }
  void Clear();

  // Paints every vertex one colour.
  void SetColor(const glm::vec4& rgba);
  // Area-weighted vertex normals from the triangles.
  void RecalculateNormals();

  size_t VertexCount() const { return _positions.size(); }
  size_t TriangleCount() const { return _indices.size() / 3; }
  size_t SubMeshCount() const { return _subMeshes.size(); }
  const std::vector<glm::vec3>& Positions() const { return _positions; }
  const std::vector<glm::vec3>& Normals() const { return _normals; }
  const std::vector<glm::vec2>& Uvs() const { return _uvs; }
  const std::vector<glm::vec4>& Colors() const { return _colors; }
  const std::vector<uint32_t>& Indices() const { return _indices; }
  const std::vector<SubMesh>& SubMeshes() const { return _subMeshes; }
  std::span<const uint32_t> SubMeshIndices(size_t subMesh) const;
  // The box around every vertex, in the mesh's own space; kept up to date by SetVertices.
  const Bounds& LocalBounds() const { return _bounds; }

 private:
  void Touch() { ++_version; }

  uint64_t _id;
  uint64_t _version = 1;
  std::vector<glm::vec3> _positions, _normals;
  std::vector<glm::vec2> _uvs;
  std::vector<glm::vec4> _colors;
  std::vector<uint32_t> _indices;
  std::vector<SubMesh> _subMeshes;
  Bounds _bounds;
};

// One input of MergeMeshes: a mesh placed by a transform into the merged mesh's space.
struct MeshInstance {
  std::shared_ptr<const Mesh> mesh;
  glm::mat4 transform{1.f};
  // The merged sub-mesh (material slot) the instance's triangles go to; every sub-mesh of the
  // instance is folded into it.
  int subMesh = 0;
};

// One mesh holding every instance, with MaxSubMesh + 1 sub-meshes (empty slots stay empty).
// Instances without a mesh, and negative slots, are skipped (logged). Vertices keep their
// attributes; positions and normals are transformed (normals by the inverse transpose).
std::shared_ptr<Mesh> MergeMeshes(std::span<const MeshInstance> instances, std::string name = "Merged");

}  // namespace cg
