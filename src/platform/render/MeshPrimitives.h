#pragma once
// Procedural primitives, so that models are content: a primitive description (shape, size,
// colour, tessellation) builds a mesh. Every primitive fills the box `size` centred on the
// origin; the round shapes stand along Y. Vertex colours carry the description's colour.
//
//   box       size.x by size.y by size.z; 24 vertices (hard edges), 12 triangles
//   sphere    an ellipsoid touching the box; (rings + 1)(segments + 1) vertices,
//             2 segments (rings - 1) triangles
//   capsule   radius r = min(size.x, size.z) / 2 for the caps (the section is an ellipse of
//             size.x by size.z), total height max(size.y, 2r); with h = max(rings / 2, 1):
//             (2h + 2)(segments + 1) vertices, 4 h segments triangles
//   cylinder  height size.y, elliptic section size.x by size.z, closed;
//             4 segments + 4 vertices, 4 segments triangles
//   cone      apex at +size.y / 2, base at -size.y / 2, closed; 3 segments + 2 vertices,
//             2 segments triangles
//   plane     size.x by size.z in the XZ plane facing +Y; n = subdivisions cells a side:
//             (n + 1)^2 vertices, 2 n^2 triangles
//   quad      size.x by size.y in the XY plane facing -Z (towards a camera looking along +Z);
//             counts as for the plane
#include "platform/core/Color.h"
#include "platform/render/Mesh.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace cg {

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

// "box", "sphere", ... as content writes them; false when the name is unknown.
bool ParsePrimitiveShape(std::string_view name, PrimitiveShape& out);
std::string_view PrimitiveShapeName(PrimitiveShape shape);

struct PrimitiveDesc {
  PrimitiveShape shape = PrimitiveShape::Box;
  glm::vec3 size{1.f};   // world units; negative components are taken as their magnitude
  Color color;
  int segments = 24;     // around the axis; clamped to [3, 256]
  int rings = 12;        // pole to pole; clamped to [2, 128]
  int subdivisions = 1;  // plane and quad cells per side; clamped to [1, 256]
  bool operator==(const PrimitiveDesc&) const = default;

  template <class R>
  static void Reflect(R& r) {
    r.Field("shape", &PrimitiveDesc::shape);
    r.Field("size", &PrimitiveDesc::size).Range(0.0, 1e6);
    r.Field("color", &PrimitiveDesc::color);
    r.Field("segments", &PrimitiveDesc::segments).Range(3, 256);
    r.Field("rings", &PrimitiveDesc::rings).Range(2, 128);
    r.Field("subdivisions", &PrimitiveDesc::subdivisions).Range(1, 256);
  }
};

// A new mesh for the description, named after its shape.
std::shared_ptr<Mesh> BuildPrimitive(const PrimitiveDesc& desc);

}  // namespace cg
