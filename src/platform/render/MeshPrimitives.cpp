/*
 * Generates the vertices and triangles of the primitive shapes and packs them into a Mesh.
 * BuildPrimitive halves the magnitude of the size and clamps the tessellation counts, then hands
 * them to one generator, which appends to a Builder. Generators supply positions, normals and
 * texture coordinates, while the Builder derives the winding from the normals, so a wrong normal
 * also turns its triangle round. Corners that need different normals or texture coordinates are
 * separate vertices, which is why box faces, seams and caps do not share them.
 */
#include "platform/render/MeshPrimitives.h"

#include "platform/core/Log.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace cg {

namespace {

// Searched by name and by shape. A new shape needs a row here, a larger array length and a case in
// BuildPrimitive.
constexpr std::array<std::pair<std::string_view, PrimitiveShape>, 7> kShapeNames{{
    {"box", PrimitiveShape::Box},
    {"sphere", PrimitiveShape::Sphere},
    {"capsule", PrimitiveShape::Capsule},
    {"cylinder", PrimitiveShape::Cylinder},
    {"cone", PrimitiveShape::Cone},
    {"plane", PrimitiveShape::Plane},
    {"quad", PrimitiveShape::Quad},
}};

// Collects vertices and orients every triangle by the normals of its corners, so that each
// generator only has to say which corners belong together.
struct Builder {
  // These three grow together through Vertex, so one index addresses the same corner in each.
  std::vector<glm::vec3> positions, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;

  uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    // Swapping two corners reverses the face. Corners (0,0,0), (1,0,0), (0,1,0) have a cross
    // product along +Z; with three normals of -Z the dot product is -3, so b and c change places.
    // A zero-area triangle gives 0 and keeps its order.
    if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // corners in order around the quad
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  // Dividing by a length near zero would spread infinities or NaN into the normals, so the
  // fallback is returned instead.
  return len > 1e-12f ? v / len : fallback;
}

// Point on the unit circle in the XZ plane; angle 0 is +Z, increasing towards +X.
glm::vec2 Around(int j, int segments) {
  // With 4 segments, j = 1 gives (1, 0), which is +X. j = segments comes back to angle 0, up to
  // rounding, which closes the lattice and side strips.
  const float a = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(segments);
  return {std::sin(a), std::cos(a)};
}

void BuildBox(Builder& b, const glm::vec3& half) {
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {1.f, -1.f}) {
      glm::vec3 n(0.f);
      n[axis] = sign;
      // u and v run along the other two axes, taken cyclically: for axis 1 (Y), u is Z and v is X.
      glm::vec3 u(0.f), v(0.f);
      u[(axis + 1) % 3] = 1.f;
      v[(axis + 2) % 3] = 1.f;
      uint32_t c[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        // With half = (1, 2, 3), the first corner of the +X face is (1, -1, -1) * half = (1, -2,
        // -3).
        const glm::vec3 p = (n + u * su[k] + v * sv[k]) * half;
        c[k] = b.Vertex(p, n, {(su[k] + 1.f) * 0.5f, (sv[k] + 1.f) * 0.5f});
      }
      b.Quad(c[0], c[1], c[2], c[3]);
    }
  }
}

// A UV sphere lattice, rows from the top pole (row 0) down to the bottom pole (row `rows`). `place` maps a unit
// direction and its row to a position and a normal.
template <class Place>
void BuildLattice(Builder& b, int rows, int segments, Place place) {
  std::vector<uint32_t> row0, row1;
  for (int i = 0; i <= rows; ++i) {
    row1.clear();
    // One column more than there are segments: the last repeats the first position but carries u =
    // 1 instead of 0, so the texture does not run backwards across the seam.
    for (int j = 0; j <= segments; ++j) {
      glm::vec3 p, n;
      place(i, j, p, n);
      row1.push_back(b.Vertex(p, n, {static_cast<float>(j) / segments, 1.f - static_cast<float>(i) / rows}));
    }
    if (i > 0) {
      for (int j = 0; j < segments; ++j) {
        const uint32_t a = row0[j], bb = row0[j + 1], c = row1[j + 1], d = row1[j];
        // The first and last rows each collapse to a pole, where one half of a quad would have no
        // area, so a single triangle is emitted per segment. This relies on there being at least
        // two rows.
        if (i == 1)
          b.Triangle(a, c, d);
        else if (i == rows)
          b.Triangle(a, bb, c);
        else
          b.Quad(a, bb, c, d);
      }
    }
    // The finished row becomes the upper row of the next band; row1 is cleared before it is
    // refilled.
    std::swap(row0, row1);
  }
}

glm::vec3 EllipsoidNormal(const glm::vec3& unitDir, const glm::vec3& half) {
  // For a surface point d * half, the ellipsoid's gradient points along d / half, not along d: a
  // long axis contributes less to the normal. The lower limit keeps a zero-sized axis from
  // dividing by zero.
  const glm::vec3 h = glm::max(half, glm::vec3(1e-6f));
  return SafeNormalize(unitDir / h, unitDir);
}

void BuildSphere(Builder& b, const glm::vec3& half, int rings, int segments) {
  BuildLattice(b, rings, segments, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const float theta = glm::pi<float>() * static_cast<float>(i) / rings;
    const glm::vec2 a = Around(j, segments);
    const glm::vec3 d(std::sin(theta) * a.x, std::cos(theta), std::sin(theta) * a.y);
    p = d * half;
    n = EllipsoidNormal(d, half);
  });
}

void BuildCapsule(Builder& b, const glm::vec3& half, int rings, int segments) {
  const float r = std::min(half.x, half.z);
  // Size (1, 2, 1) gives r = 0.5 and straight = 0.5, so the caps reach y = 1 and -1. A size too
  // short for both caps leaves straight at 0 and the capsule taller than asked.
  const float straight = std::max(half.y - r, 0.f);
  const int h = std::max(rings / 2, 1);
  // Rows 0..h are the top cap (row h on the top of the straight part), rows h+1..2h+1 the
  // bottom cap (row h+1 on its bottom).
  BuildLattice(b, 2 * h + 1, segments, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const bool top = i <= h;
    // The equator is emitted twice, once for each end of the straight part. With h = 6, rows 6 and
    // 7 both get k = 6 (90 degrees) but opposite y offsets, and row 13 gets k = 12, the bottom
    // pole.
    const int k = top ? i : i - 1;
    const float theta = glm::half_pi<float>() * static_cast<float>(k) / h;
    const glm::vec2 a = Around(j, segments);
    const glm::vec3 d(std::sin(theta) * a.x, std::cos(theta), std::sin(theta) * a.y);
    const glm::vec3 radii(half.x, r, half.z);
    p = d * radii + glm::vec3(0.f, top ? straight : -straight, 0.f);
    n = EllipsoidNormal(d, radii);
  });
}

void BuildDisc(Builder& b, float y, const glm::vec3& half, int segments, float facing) {
  const glm::vec3 n(0.f, facing, 0.f);
  const uint32_t centre = b.Vertex({0.f, y, 0.f}, n, {0.5f, 0.5f});
  std::vector<uint32_t> rim;
  for (int j = 0; j < segments; ++j) {
    const glm::vec2 a = Around(j, segments);
    rim.push_back(b.Vertex({a.x * half.x, y, a.y * half.z}, n, {a.x * 0.5f + 0.5f, a.y * 0.5f + 0.5f}));
  }
  // The rim has no duplicated seam vertex, as its texture coordinates are planar, so the last
  // triangle wraps to rim[0].
  for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[(j + 1) % segments]);
}

void BuildCylinder(Builder& b, const glm::vec3& half, int segments) {
  std::vector<uint32_t> top, bottom;
  for (int j = 0; j <= segments; ++j) {
    const glm::vec2 a = Around(j, segments);
    // A zero y keeps the side normals horizontal; the caps bring their own vertices, which keeps
    // the edge hard.
    const glm::vec3 n = EllipsoidNormal({a.x, 0.f, a.y}, half);
    const float u = static_cast<float>(j) / segments;
    top.push_back(b.Vertex({a.x * half.x, half.y, a.y * half.z}, n, {u, 1.f}));
    bottom.push_back(b.Vertex({a.x * half.x, -half.y, a.y * half.z}, n, {u, 0.f}));
  }
  for (int j = 0; j < segments; ++j) b.Quad(top[j], top[j + 1], bottom[j + 1], bottom[j]);
  BuildDisc(b, half.y, half, segments, 1.f);
  BuildDisc(b, -half.y, half, segments, -1.f);
}

void BuildCone(Builder& b, const glm::vec3& half, int segments) {
  std::vector<uint32_t> rim, apex;
  for (int j = 0; j <= segments; ++j) {
    const glm::vec2 a = Around(j, segments);
    const glm::vec3 rimPoint(a.x * half.x, -half.y, a.y * half.z);
    const glm::vec3 apexPoint(0.f, half.y, 0.f);
    // Normal of the side plane through the rim point: perpendicular to the slant and to the rim's
    // tangent there.
    const glm::vec3 tangent(a.y * half.x, 0.f, -a.x * half.z);
    const glm::vec3 slant = apexPoint - rimPoint;
    // With half = (1, 1, 1) at angle 0, the tangent (1, 0, 0) and slant (0, 2, -1) give (0, 1, 2),
    // normalized to (0, 0.447, 0.894). The fallback covers cones flattened until the cross product
    // vanishes.
    glm::vec3 n = SafeNormalize(glm::cross(tangent, slant), glm::vec3(0.f, 1.f, 0.f));
    if (glm::dot(n, glm::vec3(rimPoint.x, 0.f, rimPoint.z)) < 0.f) n = -n;
    const float u = static_cast<float>(j) / segments;
    rim.push_back(b.Vertex(rimPoint, n, {u, 0.f}));
    // The apex is repeated per segment because each side triangle needs its own normal and u
    // there; the closing rim column starts no triangle and needs none.
    if (j < segments) apex.push_back(b.Vertex(apexPoint, n, {u, 1.f}));
  }
  for (int j = 0; j < segments; ++j) b.Triangle(apex[j], rim[j + 1], rim[j]);
  BuildDisc(b, -half.y, half, segments, -1.f);
}

// A grid spanning u (along axisU) and v (along axisV) with normal n.
void BuildGrid(Builder& b, const glm::vec3& axisU, const glm::vec3& axisV, const glm::vec3& n, int cells) {
  std::vector<uint32_t> ids;
  for (int i = 0; i <= cells; ++i)
    for (int j = 0; j <= cells; ++j) {
      const float u = static_cast<float>(j) / cells, v = static_cast<float>(i) / cells;
      ids.push_back(b.Vertex(axisU * (u - 0.5f) + axisV * (v - 0.5f), n, {u, v}));
    }
  // Vertices per row. With cells = 2, w is 3 and the cell at i = 1, j = 0 uses ids 3, 4, 7 and 6.
  const int w = cells + 1;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j)
      b.Quad(ids[i * w + j], ids[i * w + j + 1], ids[(i + 1) * w + j + 1], ids[(i + 1) * w + j]);
}

}  // namespace

bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& out) {
  for (const auto& [n, s] : kShapeNames)
    if (n == name) {
      out = s;
      return true;
    }
  // out is left as it was, so a caller's default survives an unknown name.
  return false;
}

std::string_view PrimitiveShapeName(PrimitiveShape shape) {
  for (const auto& [n, s] : kShapeNames)
    if (s == shape) return n;
  return "box";
}

std::shared_ptr<Mesh> BuildPrimitive(const PrimitiveDesc& d) {
  if (d.size.x < 0.f || d.size.y < 0.f || d.size.z < 0.f)
    Log::Warningf("primitive {} has a negative size ({}, {}, {}); using its magnitude", PrimitiveShapeName(d.shape),
                  d.size.x, d.size.y, d.size.z);
  const glm::vec3 half = glm::abs(d.size) * 0.5f;
  // Three segments are the fewest that enclose an area, and two rings the fewest that give the
  // sphere lattice separate pole rows.
  const int segments = std::clamp(d.segments, 3, 256);
  const int rings = std::clamp(d.rings, 2, 128);
  const int cells = std::clamp(d.subdivisions, 1, 256);
  Builder b;
  switch (d.shape) {
    case PrimitiveShape::Box: BuildBox(b, half); break;
    case PrimitiveShape::Sphere: BuildSphere(b, half, rings, segments); break;
    case PrimitiveShape::Capsule: BuildCapsule(b, half, rings, segments); break;
    case PrimitiveShape::Cylinder: BuildCylinder(b, half, segments); break;
    case PrimitiveShape::Cone: BuildCone(b, half, segments); break;
    case PrimitiveShape::Plane:
      BuildGrid(b, {2.f * half.x, 0.f, 0.f}, {0.f, 0.f, 2.f * half.z}, {0.f, 1.f, 0.f}, cells);
      break;
    case PrimitiveShape::Quad:
      BuildGrid(b, {2.f * half.x, 0.f, 0.f}, {0.f, 2.f * half.y, 0.f}, {0.f, 0.f, -1.f}, cells);
      break;
  }
  auto mesh = std::make_shared<Mesh>(std::string(PrimitiveShapeName(d.shape)));
  // Sized from b.positions, so it has to come before that vector is moved away.
  std::vector<glm::vec4> colors(b.positions.size(), d.color.ToVec4());
  mesh->SetVertices(std::move(b.positions), std::move(b.normals), std::move(b.uvs), std::move(colors));
  // Vertices go in first, because SetTriangles refuses indices that are not below the current
  // vertex count.
  mesh->SetTriangles(std::move(b.indices));
  return mesh;
}

}  // namespace cg
