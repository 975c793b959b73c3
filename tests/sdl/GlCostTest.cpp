// What the renderer leaves out to save work must not change the picture: casters beside the view
// still shadow it when their shadow reaches in, coarse copies of small meshes stay whole and in
// place, and development lines show only while they are shown.
#include "platform/render/Light.h"
#include "platform/sdl/GlResources.h"
#include "sdl/DesktopFixture.h"

#include <set>

namespace cg::test {
namespace {

using GlCost = DesktopTest;

// A box above the top edge of the view, out of the camera's sight, with a low sun behind it: its
// shadow falls on the ground in view, so it must still be drawn into the shadow map; a box far to
// the side, whose shadow cannot reach the view, is left out.
TEST_F(GlCost, CastersBesideTheViewStillThrowTheirShadowIntoIt) {
  world->Environment().ambientColor = {0.2f, 0.2f, 0.2f, 1.f};
  Camera* cam = AddCamera({0.f, 6.f, -6.f}, {60.f, 0.f, 0.f});
  auto ground = MakeMaterial(Color::White(), "Standard");
  ground->EnableKeyword("SHADOW_ON");
  AddShape(PrimitiveShape::Plane, {0.f, 0.f, 0.f}, {60.f, 1.f, 60.f}, ground);
  Node* sun = rt->CreateNode("Sun");
  sun->SetLocalEulerAngles({50.f, 0.f, 0.f});  // shining forward and down
  sun->AddComponent<Light>()->shadows = LightShadows::Hard;
  // Behind and above the camera's view: the light throws its shadow forward onto the ground.
  const glm::vec3 casterAt(0.f, 8.f, -4.f);
  ASSERT_FALSE(cam->IsVisible(Bounds{casterAt, glm::vec3(1.f)})) << "the caster must be out of sight";
  AddShape(PrimitiveShape::Box, casterAt, glm::vec3(2.f), MakeMaterial(Color::White(), "Standard"));
  AddShape(PrimitiveShape::Box, {400.f, 2.f, 0.f}, glm::vec3(1.f), MakeMaterial(Color::White(), "Standard"));
  Frame();

  // The shadow's centre: from the caster along the light to the ground.
  const glm::vec3 travel = sun->Forward();
  const glm::vec3 onGround = casterAt + travel * (-casterAt.y / travel.y);
  const glm::vec3 screen = cam->WorldToScreenPoint(onGround);
  ASSERT_GT(screen.x, 0.f);
  ASSERT_LT(screen.y, static_cast<float>(kHeight)) << "the shadow lands in view";
  const Rgba8 shade = Pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  EXPECT_LT(shade[0], 120) << "in the shadow of the unseen box: " << ToString(shade);
  EXPECT_EQ(desktop->Renderer().Stats().shadowCasters, 2) << "the ground and the box above; the far one is left out";
}

TEST(CoarseMesh, MergedVerticesKeepTheMeshWholeAndInsideItsBounds) {
  PrimitiveDesc d;
  d.shape = PrimitiveShape::Sphere;
  d.segments = 24;
  d.rings = 12;
  const std::shared_ptr<Mesh> sphere = BuildPrimitive(d);
  for (int cells : {6, 3}) {
    std::vector<gl::MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    gl::MeshCache::Cluster(*sphere, cells, vertices, indices, subMeshes);
    SCOPED_TRACE(cells);
    ASSERT_EQ(subMeshes.size(), sphere->SubMeshes().size());
    EXPECT_LT(indices.size(), sphere->Indices().size() / 2) << "far fewer triangles";
    EXPECT_GT(indices.size(), 3u * 8) << "still a closed shape, not a sliver";
    Bounds b;
    for (const gl::MeshVertex& v : vertices) b.Encapsulate(v.position);
    const Bounds& full = sphere->LocalBounds();
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(b.Max()[a], full.Max()[a] + 1e-5f);
      EXPECT_GE(b.Min()[a], full.Min()[a] - 1e-5f);
      EXPECT_GT(b.Size()[a], full.Size()[a] * 0.5f) << "the silhouette keeps its size";
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      ASSERT_LT(std::max({indices[t], indices[t + 1], indices[t + 2]}), vertices.size());
      EXPECT_TRUE(indices[t] != indices[t + 1] && indices[t + 1] != indices[t + 2] && indices[t] != indices[t + 2]);
    }
  }
}

TEST_F(GlCost, SmallMeshesAreDrawnCoarseAndLargeOnesWhole) {
  AddCamera({0.f, 0.f, 0.f});
  auto m = MakeMaterial(Color::White());
  MeshRenderer* near = AddShape(PrimitiveShape::Sphere, {0.f, 0.f, 4.f}, glm::vec3(2.f), m);
  Frame();
  const int whole = desktop->Renderer().Stats().triangles;
  near->GetNode().SetLocalPosition({0.f, 0.f, 400.f});
  Frame();
  const int far = desktop->Renderer().Stats().triangles;
  EXPECT_EQ(whole, 2 * 24 * 11) << "a sphere filling the view is drawn with all its triangles";
  EXPECT_GT(far, 0);
  EXPECT_LT(far, whole / 2) << "a few pixels of sphere need far fewer";
}

TEST_F(GlCost, DevelopmentLinesShowOnlyWhileShown) {
  AddCamera({0.f, 0.f, 0.f});
  const double now = rt->GetTime().RealTime();
  world->Debug().Add({-1.f, 0.f, 5.f}, {1.f, 0.f, 5.f}, {1.f, 0.f, 0.f, 1.f}, 10.0, now);
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {0, 0, 0, 255})) << "hidden";
  world->Debug().SetShown(true);
  Frame();
  EXPECT_EQ(desktop->Renderer().Stats().debugLines, 1);
  const Rgba8 c = Pixel(kWidth / 2, kHeight / 2);
  const Rgba8 below = Pixel(kWidth / 2, kHeight / 2 - 1);
  EXPECT_TRUE(c[0] > 200 || below[0] > 200) << "a red line across the middle: " << ToString(c) << " " << ToString(below);
}

}  // namespace
}  // namespace cg::test
