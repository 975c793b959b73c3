#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct PrimitiveCase {
  PrimitiveShape shape;
  glm::vec3 size;
  int segments, rings, subdivisions;
  size_t vertices, triangles;
  glm::vec3 boundsSize;
};

// Counts from the closed forms documented with the builders, for tessellations other than the
// defaults so that a formula mixing up segments and rings shows. Segment counts are multiples of 4
// so that the rim has vertices on both axes and the bounds reach the size exactly.
const PrimitiveCase kPrimitives[] = {
    {PrimitiveShape::Box, {2, 3, 4}, 24, 12, 1, 24, 12, {2, 3, 4}},
    {PrimitiveShape::Sphere, {1, 1, 1}, 8, 6, 1, 7 * 9, 2 * 8 * 5, {1, 1, 1}},
    {PrimitiveShape::Sphere, {2, 4, 2}, 16, 10, 1, 11 * 17, 2 * 16 * 9, {2, 4, 2}},
    {PrimitiveShape::Capsule, {1, 3, 1}, 12, 8, 1, (2 * 4 + 2) * 13, 4 * 4 * 12, {1, 3, 1}},
    {PrimitiveShape::Cylinder, {1, 2, 1}, 12, 12, 1, 4 * 12 + 4, 4 * 12, {1, 2, 1}},
    {PrimitiveShape::Cone, {2, 1, 2}, 8, 12, 1, 3 * 8 + 2, 2 * 8, {2, 1, 2}},
    {PrimitiveShape::Plane, {10, 0, 6}, 24, 12, 3, 16, 18, {10, 0, 6}},
    {PrimitiveShape::Quad, {2, 1, 0}, 24, 12, 1, 4, 2, {2, 1, 0}},
};

TEST(RenderMesh, PrimitivesHaveTheirVertexAndTriangleCountsAndFillTheirSize) {
  for (const PrimitiveCase& c : kPrimitives) {
    PrimitiveDesc d;
    d.shape = c.shape;
    d.size = c.size;
    d.segments = c.segments;
    d.rings = c.rings;
    d.subdivisions = c.subdivisions;
    d.color = Color(0.2f, 0.4f, 0.6f, 1.f);
    auto mesh = BuildPrimitive(d);
    SCOPED_TRACE(std::string(PrimitiveShapeName(c.shape)));
    EXPECT_EQ(mesh->VertexCount(), c.vertices);
    EXPECT_EQ(mesh->TriangleCount(), c.triangles);
    ExpectVec(mesh->LocalBounds().Size(), c.boundsSize);
    ExpectVec(mesh->LocalBounds().center, glm::vec3(0.f));
    ASSERT_EQ(mesh->Colors().size(), mesh->VertexCount());
    EXPECT_FLOAT_EQ(mesh->Colors()[0].y, 0.4f);
    ASSERT_EQ(mesh->Normals().size(), mesh->VertexCount());
    for (const glm::vec3& nrm : mesh->Normals()) EXPECT_NEAR(glm::length(nrm), 1.f, 1e-4f);
  }
}

// Every triangle's front faces away from the centre of the closed shapes, up for the plane and
// towards -Z for the quad.
TEST(RenderMesh, PrimitiveTrianglesFaceOutwards) {
  for (const PrimitiveCase& c : kPrimitives) {
    PrimitiveDesc d;
    d.shape = c.shape;
    d.size = c.size;
    auto mesh = BuildPrimitive(d);
    SCOPED_TRACE(std::string(PrimitiveShapeName(c.shape)));
    const auto& p = mesh->Positions();
    const auto& idx = mesh->Indices();
    int wrong = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
      const glm::vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
      if (glm::length(face) < 1e-9f) continue;  // degenerate slivers at poles carry no facing
      const glm::vec3 centroid = (p[idx[t]] + p[idx[t + 1]] + p[idx[t + 2]]) / 3.f;
      glm::vec3 outward = centroid;
      if (c.shape == PrimitiveShape::Plane) outward = {0, 1, 0};
      if (c.shape == PrimitiveShape::Quad) outward = {0, 0, -1};
      wrong += glm::dot(face, outward) <= 0.f;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RenderMesh, MergingPlacesEveryPartAndKeepsMaterialSlots) {
  PrimitiveDesc box;
  box.size = {1, 1, 1};
  PrimitiveDesc sphere;
  sphere.shape = PrimitiveShape::Sphere;
  sphere.segments = 8;
  sphere.rings = 4;
  auto a = BuildPrimitive(box);
  auto b = BuildPrimitive(sphere);
  const MeshInstance parts[] = {
      {a, TRS({2, 0, 0}, EulerToQuat({0, 45, 0}), glm::vec3(1.f)), 0},
      {b, TRS({0, 3, 0}, glm::quat(1, 0, 0, 0), glm::vec3(2.f)), 1},
      {a, TRS({-2, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(-1.f, 1.f, 1.f)), 0},  // mirrored
  };
  auto merged = MergeMeshes(parts);
  EXPECT_EQ(merged->VertexCount(), 2 * a->VertexCount() + b->VertexCount());
  EXPECT_EQ(merged->TriangleCount(), 2 * a->TriangleCount() + b->TriangleCount());
  ASSERT_EQ(merged->SubMeshCount(), 2u);
  EXPECT_EQ(merged->SubMeshIndices(0).size() / 3, 2 * a->TriangleCount());
  EXPECT_EQ(merged->SubMeshIndices(1).size() / 3, b->TriangleCount());
  // The rotated box reaches sqrt(0.5) to either side of x = 2; the sphere of diameter 2 around
  // (0, 3, 0) spans z -1..1 and tops out at 4.
  ExpectVec(merged->LocalBounds().Max(), {2.f + 0.70710678f, 4.f, 1.f});
  ExpectVec(merged->LocalBounds().Min(), {-2.5f, -0.5f, -1.f});
  // Mirroring keeps fronts outwards: check the mirrored box's triangles against its centre.
  const auto& p = merged->Positions();
  const auto idx = merged->SubMeshIndices(0);
  for (size_t t = idx.size() / 2; t < idx.size(); t += 3) {
    const glm::vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
    const glm::vec3 centroid = (p[idx[t]] + p[idx[t + 1]] + p[idx[t + 2]]) / 3.f;
    EXPECT_GT(glm::dot(face, centroid - glm::vec3(-2, 0, 0)), 0.f);
  }
}

TEST(RenderMesh, BadTrianglesAreRefusedAndTheMeshKept) {
  LogCapture log;
  Mesh m("tri");
  ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  ASSERT_TRUE(m.SetTriangles(std::vector<uint32_t>{0, 2, 1}));
  const uint64_t version = m.Version();
  EXPECT_FALSE(m.SetTriangles(std::vector<uint32_t>{0, 1, 3}));
  EXPECT_FALSE(m.SetTriangles(std::vector<uint32_t>{0, 1}));
  EXPECT_FALSE(m.SetVertices({{0, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(m.TriangleCount(), 1u);
  EXPECT_EQ(m.VertexCount(), 3u);
  EXPECT_EQ(m.Version(), version);
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

TEST(RenderMesh, RecalculatedNormalsFollowTheWinding) {
  Mesh m;
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m.SetTriangles(std::vector<uint32_t>{0, 1, 2});
  m.RecalculateNormals();
  // cross((0,1,0), (1,0,0)) = (0,0,-1): this triangle faces a camera looking along +Z.
  for (const glm::vec3& n : m.Normals()) ExpectVec(n, {0, 0, -1});
}

TEST(RenderMesh, RenderersWithTheSamePartsShareOneMesh) {
  Runtime rt;
  MeshPart hull;
  hull.primitive.shape = PrimitiveShape::Capsule;
  hull.primitive.size = {1, 4, 1};
  MeshPart wing;
  wing.primitive.size = {6, 0.2f, 1};
  wing.position = {0, 0.5f, 0};
  wing.materialSlot = 1;

  auto* a = rt.CreateNode("a")->AddComponent<MeshRenderer>();
  auto* b = rt.CreateNode("b")->AddComponent<MeshRenderer>();
  a->parts = {hull, wing};
  b->parts = {hull, wing};
  ASSERT_NE(a->GetMesh(), nullptr);
  EXPECT_EQ(a->GetMesh(), b->GetMesh());
  EXPECT_EQ(a->GetMesh()->SubMeshCount(), 2u);
  EXPECT_EQ(RenderWorld::Of(rt).CachedMeshCount(), 1u);

  // A change of the description gives that renderer a mesh of its own.
  b->parts[1].primitive.color = Color(1, 0, 0, 1);
  EXPECT_NE(a->GetMesh(), b->GetMesh());
  EXPECT_FLOAT_EQ(b->GetMesh()->Colors().back().y, 0.f);

  // Bounds follow the node.
  a->GetNode().SetPosition({10, 0, 0});
  ExpectVec(a->WorldBounds().center, {10, 0, 0});
  ExpectVec(a->WorldBounds().Size(), {6, 4, 1});
}

}  // namespace
}  // namespace cg
