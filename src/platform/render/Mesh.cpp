/*
 * Holds triangle geometry as parallel per-vertex arrays and one index list cut into sub-mesh
 * ranges, and merges placed meshes into one. SetVertices has to come before SetTriangles, which
 * checks indices against the current positions. Both validate before changing anything, so a
 * refused call leaves the mesh as it was. MergeMeshes appends transformed vertices to common
 * arrays, gathers indices per target slot, and hands the results to those two setters in that
 * order.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>

namespace cg {

namespace {
std::atomic<uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : _id(g_nextMeshId++) {}
Mesh::Mesh(std::string n) : name(std::move(n)), _id(g_nextMeshId++) {}
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      _id(g_nextMeshId++),
      _positions(o._positions),
      _normals(o._normals),
      _uvs(o._uvs),
      _colors(o._colors),
      _indices(o._indices),
      _subMeshes(o._subMeshes),
      _bounds(o._bounds) {}

bool Mesh::SetVertices(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs,
                       std::vector<glm::vec4> colors) {
  const size_t n = positions.size();
  auto bad = [&](size_t size, const char* what) {
    // An empty array means the attribute is absent: with 4 positions, sizes 0 and 4 pass and 3 is
    // refused.
    if (size == 0 || size == n) return false;
    Log::Errorf("mesh '{}': {} {} for {} positions; give one per vertex or none (mesh left unchanged)", name, size,
                what, n);
    return true;
  };
  if (bad(normals.size(), "normals") || bad(uvs.size(), "texture coordinates") || bad(colors.size(), "colours"))
    return false;
  if (n < _positions.size() && !_indices.empty()) {
    // Fewer vertices would leave triangles pointing past the end.
    _indices.clear();
    _subMeshes.clear();
  }
  _positions = std::move(positions);
  _normals = std::move(normals);
  _uvs = std::move(uvs);
  _colors = std::move(colors);
  // Rebuilt from an empty box, because encapsulating into the old one could never shrink it.
  _bounds = Bounds{};
  for (const glm::vec3& p : _positions) _bounds.Encapsulate(p);
  Touch();
  return true;
}

bool Mesh::SetTriangles(std::vector<std::vector<uint32_t>> lists) {
  const size_t n = _positions.size();
  for (size_t s = 0; s < lists.size(); ++s) {
    const auto& l = lists[s];
    if (l.size() % 3 != 0) {
      Log::Errorf("mesh '{}': sub-mesh {} has {} indices, not a multiple of 3 (triangles left unchanged)", name, s,
                  l.size());
      return false;
    }
    for (uint32_t i : l)
      if (i >= n) {
        Log::Errorf("mesh '{}': sub-mesh {} refers to vertex {} of {} (triangles left unchanged)", name, s, i, n);
        return false;
      }
  }
  _indices.clear();
  _subMeshes.clear();
  for (const auto& l : lists) {
    // The start is the index count before appending: lists of 6 and 3 indices give the ranges (0,
    // 6) and (6, 3).
    _subMeshes.push_back({static_cast<uint32_t>(_indices.size()), static_cast<uint32_t>(l.size())});
    _indices.insert(_indices.end(), l.begin(), l.end());
  }
  Touch();
  return true;
}

void Mesh::Clear() {
  _positions.clear();
  _normals.clear();
  _uvs.clear();
  _colors.clear();
  _indices.clear();
  _subMeshes.clear();
  _bounds = Bounds{};
  Touch();
}

void Mesh::SetColor(const glm::vec4& rgba) {
  // These colours last until the next successful SetVertices, which replaces them, or removes them
  // when given none.
  _colors.assign(_positions.size(), rgba);
  Touch();
}

void Mesh::RecalculateNormals() {
  // Sums start at zero because every triangle adds its normal to its three corners, which smooths
  // across shared vertices.
  _normals.assign(_positions.size(), glm::vec3(0.f));
  for (size_t t = 0; t + 2 < _indices.size(); t += 3) {
    const uint32_t a = _indices[t], b = _indices[t + 1], c = _indices[t + 2];
    // The cross product's length is twice the area, which weights the sum.
    const glm::vec3 n = glm::cross(_positions[b] - _positions[a], _positions[c] - _positions[a]);
    _normals[a] += n;
    _normals[b] += n;
    _normals[c] += n;
  }
  for (glm::vec3& n : _normals) {
    const float len = glm::length(n);
    // A vertex in no triangle, or whose sum cancels out, has no direction; it gets +Y instead of a
    // division by zero.
    n = len > 1e-20f ? n / len : glm::vec3(0.f, 1.f, 0.f);
  }
  Touch();
}

std::span<const uint32_t> Mesh::SubMeshIndices(size_t s) const {
  if (s >= _subMeshes.size()) return {};
  // The span views _indices, so changing the triangles invalidates it.
  return std::span<const uint32_t>(_indices).subspan(_subMeshes[s].indexStart, _subMeshes[s].indexCount);
}

std::shared_ptr<Mesh> MergeMeshes(std::span<const MeshInstance> instances, std::string name) {
  auto out = std::make_shared<Mesh>(std::move(name));
  int slots = 0;
  size_t vertexTotal = 0;
  for (const MeshInstance& inst : instances) {
    if (inst.mesh && inst.subMesh >= 0) {
      // The highest slot asked for sets the count: instances aimed at 0 and 3 give four
      // sub-meshes, with 1 and 2 empty.
      slots = std::max(slots, inst.subMesh + 1);
      vertexTotal += inst.mesh->VertexCount();
    }
  }
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;
  positions.reserve(vertexTotal);
  normals.reserve(vertexTotal);
  uvs.reserve(vertexTotal);
  colors.reserve(vertexTotal);
  std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(slots));

  for (size_t k = 0; k < instances.size(); ++k) {
    const MeshInstance& inst = instances[k];
    if (!inst.mesh) {
      Log::Warningf("mesh merge '{}': instance {} has no mesh; skipped", out->name, k);
      continue;
    }
    if (inst.subMesh < 0) {
      Log::Warningf("mesh merge '{}': instance {} asks for sub-mesh {}; skipped (slots start at 0)", out->name, k,
                    inst.subMesh);
      continue;
    }
    const Mesh* source = inst.mesh.get();
    std::unique_ptr<Mesh> withNormals;
    if (source->Normals().empty() && source->VertexCount() > 0) {
      // Normals are computed on a copy, since the source mesh is shared and const. withNormals
      // owns that copy while `source` points to it.
      withNormals = std::make_unique<Mesh>(*source);
      withNormals->RecalculateNormals();
      source = withNormals.get();
    }
    const Mesh& m = *source;
    // Taken before this instance's vertices are pushed: after a 24-vertex mesh, its index 5
    // becomes 29.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(inst.transform)));
    // A mirroring transform turns every triangle inside out; swapping two corners keeps fronts out.
    const bool mirrored = glm::determinant(glm::mat3(inst.transform)) < 0.f;
    for (size_t v = 0; v < m.VertexCount(); ++v) {
      positions.push_back(glm::vec3(inst.transform * glm::vec4(m.Positions()[v], 1.f)));
      const glm::vec3 n = normalMatrix * m.Normals()[v];
      const float len = glm::length(n);
      normals.push_back(len > 1e-20f ? n / len : glm::vec3(0.f, 1.f, 0.f));
      // SetVertices wants one entry per vertex or none, so sources without texture coordinates or
      // colours are padded with zeros and white.
      uvs.push_back(m.Uvs().empty() ? glm::vec2(0.f) : m.Uvs()[v]);
      colors.push_back(m.Colors().empty() ? glm::vec4(1.f) : m.Colors()[v]);
    }
    // subMesh names the slot in the result: all of the source's triangles go there, whatever
    // sub-meshes it has itself.
    auto& list = lists[static_cast<size_t>(inst.subMesh)];
    const auto& idx = m.Indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      list.push_back(base + idx[t]);
      // For corners 0 1 2, a mirrored instance writes 0 2 1.
      list.push_back(base + idx[mirrored ? t + 2 : t + 1]);
      list.push_back(base + idx[mirrored ? t + 1 : t + 2]);
    }
  }
  out->SetVertices(std::move(positions), std::move(normals), std::move(uvs), std::move(colors));
  out->SetTriangles(std::move(lists));
  return out;
}

}  // namespace cg
