#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "sdl/DesktopFixture.h"

#include <cmath>

namespace cg::test {
namespace {

using GlScene = DesktopTest;

// The sky material's gradient runs from a deep blue overhead to a pale blue at the horizon.
std::shared_ptr<Material> BlueSky() {
  auto sky = std::make_shared<Material>("Sky");
  sky->SetColor("_SkyColor", {0.f, 0.f, 1.f, 1.f});
  sky->SetColor("_HorizonColor", {0.4f, 0.6f, 1.f, 1.f});
  sky->SetColor("_GroundColor", {0.f, 0.f, 1.f, 1.f});
  return sky;
}

TEST_F(GlScene, RedBoxBeforeBlueSkyIsRedInTheMiddleAndSkyAtTheCorners) {
  world->Environment().skybox = BlueSky();
  world->Environment().ambientColor = Color::White();
  AddCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, CameraClear::Skybox);
  AddShape(PrimitiveShape::Box, {0.f, 0.f, 5.f}, glm::vec3(1.f), MakeMaterial({1.f, 0.f, 0.f, 1.f}, "Standard"));
  Frame();

  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
  // The corners look 30 degrees up and down, where the gradient is mostly the overhead blue.
  for (const glm::ivec2 p : {glm::ivec2(1, 1), glm::ivec2(kWidth - 2, 1), glm::ivec2(1, kHeight - 2),
                             glm::ivec2(kWidth - 2, kHeight - 2)}) {
    const Rgba8 c = Pixel(p.x, p.y);
    EXPECT_GT(c[2], 240) << ToString(c);
    EXPECT_LT(c[0], c[2] - 60) << ToString(c);
    EXPECT_LT(c[1], c[2] - 40) << ToString(c);
  }
  // Straight ahead, beside the box, the sky is the pale horizon colour.
  EXPECT_TRUE(Near(Pixel(2, kHeight / 2), {102, 153, 255, 255}, 12)) << ToString(Pixel(2, kHeight / 2));
}

// Front faces are clockwise on the left-handed screen: a quad facing the camera is drawn, the
// same quad turned away is culled.
TEST_F(GlScene, QuadsAreDrawnFromTheFrontOnly) {
  AddCamera({0.f, 0.f, 0.f});
  MeshRenderer* quad = AddShape(PrimitiveShape::Quad, {0.f, 0.f, 4.f}, glm::vec3(2.f), MakeMaterial(Color::White()));
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {255, 255, 255, 255}));
  quad->GetNode().SetLocalEulerAngles({0.f, 180.f, 0.f});
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {0, 0, 0, 255}));
}

struct MaterialCase {
  const char* name;
  Color color;
  bool paint;
  Color paintColor;
  Rgba8 expected;
};

// With a white ambient light and no other light, a lit surface shows its material's colour: the
// main colour times the paint colour that tints enemy bodies.
TEST_F(GlScene, MaterialColourAndPaintReachTheShader) {
  const MaterialCase cases[] = {
      {"main colour only", {1.f, 0.f, 0.f, 1.f}, false, {}, {255, 0, 0, 255}},
      {"white body painted green", Color::White(), true, {0.f, 1.f, 0.f, 1.f}, {0, 255, 0, 255}},
      {"white body painted orange", Color::White(), true, {1.f, 0.5f, 0.f, 1.f}, {255, 128, 0, 255}},
      {"paint multiplies the main colour", {1.f, 1.f, 0.f, 1.f}, true, {0.5f, 1.f, 1.f, 1.f}, {128, 255, 0, 255}},
  };
  world->Environment().ambientColor = Color::White();
  AddCamera({0.f, 0.f, 0.f});
  auto material = MakeMaterial(Color::White(), "Standard");
  AddShape(PrimitiveShape::Box, {0.f, 0.f, 5.f}, glm::vec3(1.f), material);
  for (const MaterialCase& c : cases) {
    material->SetMainColor(c.color);
    if (c.paint) material->SetColor("_ColorPaint", c.paintColor);
    else material->SetColor("_ColorPaint", Color::White());
    Frame();
    EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), c.expected)) << c.name << ": " << ToString(Pixel(kWidth / 2, kHeight / 2));
  }
}

struct ShadowCase {
  const char* name;
  bool keyword;
  LightShadows lightShadows;
  ShadowQuality quality;
  bool shadowed;
};

// A box hovers over a ground plane under a light shining straight down. The ground below the box
// is in its shadow only when the material has SHADOW_ON and the light and the quality settings
// allow shadows; a lit ground point away from the box is never darkened.
TEST_F(GlScene, ShadowsSwitchWithTheMaterialKeyword) {
  const ShadowCase cases[] = {
      {"keyword on", true, LightShadows::Hard, ShadowQuality::All, true},
      {"soft shadows", true, LightShadows::Soft, ShadowQuality::All, true},
      {"keyword off", false, LightShadows::Hard, ShadowQuality::All, false},
      {"light without shadows", true, LightShadows::None, ShadowQuality::All, false},
      {"shadows disabled in quality", true, LightShadows::Hard, ShadowQuality::Disable, false},
  };
  world->Environment().ambientColor = {0.2f, 0.2f, 0.2f, 1.f};
  Camera* cam = AddCamera({0.f, 10.f, -10.f}, {45.f, 0.f, 0.f});
  auto ground = MakeMaterial(Color::White(), "Standard");
  AddShape(PrimitiveShape::Plane, {0.f, 0.f, 0.f}, {20.f, 1.f, 20.f}, ground);
  AddShape(PrimitiveShape::Box, {0.f, 2.f, 0.f}, glm::vec3(1.f), MakeMaterial(Color::White(), "Standard"));
  Node* sun = rt->CreateNode("Sun");
  sun->SetLocalEulerAngles({90.f, 0.f, 0.f});
  auto* light = sun->AddComponent<Light>();
  ASSERT_LT(sun->Forward().y, -0.99f);
  const glm::vec3 under = cam->WorldToScreenPoint({0.f, 0.f, 0.f});
  const glm::vec3 away = cam->WorldToScreenPoint({3.f, 0.f, 0.f});
  for (const ShadowCase& c : cases) {
    ground->SetKeyword("SHADOW_ON", c.keyword);
    light->shadows = c.lightShadows;
    world->Quality().shadows = c.quality;
    Frame();
    const Rgba8 a = Pixel(static_cast<int>(under.x), static_cast<int>(under.y));
    const Rgba8 b = Pixel(static_cast<int>(away.x), static_cast<int>(away.y));
    EXPECT_TRUE(Near(b, {255, 255, 255, 255})) << c.name << ": lit ground " << ToString(b);
    if (c.shadowed) EXPECT_TRUE(Near(a, {51, 51, 51, 255}, 4)) << c.name << ": ground under the box " << ToString(a);
    else EXPECT_TRUE(Near(a, {255, 255, 255, 255})) << c.name << ": ground under the box " << ToString(a);
  }
}

// Linear fog mixes towards the fog colour by distance: half way at 5 units of a 0..10 fog, all
// the way past its end.
TEST_F(GlScene, LinearFogMixesByDistance) {
  RenderEnvironment& env = world->Environment();
  env.ambientColor = Color::White();
  env.fog = true;
  env.fogMode = FogMode::Linear;
  env.fogStart = 0.f;
  env.fogEnd = 10.f;
  env.fogColor = {0.5f, 0.5f, 0.5f, 1.f};
  AddCamera({0.f, 0.f, 0.f});
  MeshRenderer* quad = AddShape(PrimitiveShape::Quad, {0.f, 0.f, 5.f}, glm::vec3(2.f), MakeMaterial({1.f, 0.f, 0.f, 1.f}, "Standard"));
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {191, 64, 64, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
  quad->GetNode().SetLocalPosition({0.f, 0.f, 20.f});
  quad->GetNode().SetLocalScale(glm::vec3(8.f));
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {128, 128, 128, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
}

// Two half-transparent quads, enabled nearest first: drawn back to front, the near blue one ends
// up over the far red one on black: (0.25, 0, 0.5). The other order would give (0.5, 0, 0.25).
TEST_F(GlScene, TransparentThingsAreSortedBackToFront) {
  AddCamera({0.f, 0.f, 0.f});
  auto blue = MakeMaterial({0.f, 0.f, 1.f, 0.5f});
  auto red = MakeMaterial({1.f, 0.f, 0.f, 0.5f});
  blue->renderQueue = red->renderQueue = kRenderQueueTransparent;
  AddShape(PrimitiveShape::Quad, {0.f, 0.f, 4.f}, glm::vec3(2.f), blue);
  AddShape(PrimitiveShape::Quad, {0.f, 0.f, 6.f}, glm::vec3(2.f), red);
  Frame();
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {64, 0, 128, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
}

// One mesh and one material shared by a hundred renderers draw in one instanced call, and the
// mesh is uploaded once, again only when its version changes.
TEST_F(GlScene, SharedMeshesDrawInstancedAndUploadOncePerVersion) {
  AddCamera({0.f, 0.f, -30.f});
  auto material = MakeMaterial(Color::White());
  for (int i = 0; i < 100; ++i)
    AddShape(PrimitiveShape::Box, {static_cast<float>(i % 10) - 4.5f, static_cast<float>(i / 10) - 4.5f, 0.f},
             glm::vec3(0.5f), material);
  for (int i = 0; i < 3; ++i) Frame();
  const GlFrameStats& stats = desktop->Renderer().Stats();
  EXPECT_EQ(stats.instances, 100);
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.meshUploads, 1u);

  auto mesh = BuildPrimitive({});
  MeshRenderer* custom = AddShape(PrimitiveShape::Box, {0.f, 0.f, -20.f}, glm::vec3(1.f), material);
  custom->SetMesh(mesh);
  Frame();
  Frame();
  EXPECT_EQ(desktop->Renderer().Stats().meshUploads, 2u);
  mesh->SetColor({1.f, 0.f, 0.f, 1.f});
  Frame();
  Frame();
  EXPECT_EQ(desktop->Renderer().Stats().meshUploads, 3u);
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
}

// Particles are quads facing the camera: seen from the front, from the side and from above, a
// particle at the origin covers the middle of the screen.
TEST_F(GlScene, ParticlesFaceTheCamera) {
  struct View {
    glm::vec3 position, euler;
  };
  const View views[] = {{{0.f, 0.f, -5.f}, {0.f, 0.f, 0.f}}, {{-5.f, 0.f, 0.f}, {0.f, 90.f, 0.f}},
                        {{0.f, 5.f, 0.f}, {90.f, 0.f, 0.f}}};
  Camera* cam = AddCamera(views[0].position, views[0].euler);
  Node* n = rt->CreateNode("Sparks");
  auto* ps = n->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->shape.type = EmitterShape::Point;
  ps->startSpeed = {0.f, 0.f};
  ps->startSize = {2.f, 2.f};
  ps->startLifetime = {100.f, 100.f};
  ps->SetSharedMaterial(MakeMaterial({1.f, 1.f, 0.f, 1.f}, "Particles"));
  ps->Emit(1);
  for (const View& v : views) {
    cam->GetNode().SetLocalPosition(v.position);
    cam->GetNode().SetLocalEulerAngles(v.euler);
    Frame();
    ASSERT_EQ(desktop->Renderer().Stats().particles, 1);
    const Rgba8 c = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(c[0], 230) << ToString(c);
    EXPECT_GT(c[1], 230) << ToString(c);
    EXPECT_LT(c[2], 10) << ToString(c);
    // Outside the particle's 2 units (about 111 pixels at 5 units' distance) nothing is drawn.
    EXPECT_TRUE(Near(Pixel(kWidth / 2 + 140, kHeight / 2), {0, 0, 0, 255}));
  }
}

// A beam across the view is as thick on screen as its width: at 5 units' distance with a 60
// degree view 320 pixels span 5 tan(30) units.
TEST_F(GlScene, LinesAreBeamsOfTheirWidth) {
  AddCamera({0.f, 0.f, 0.f});
  Node* n = rt->CreateNode("Beam");
  auto* line = n->AddComponent<LineRenderer>();
  line->points = {{-10.f, 0.f, 5.f}, {10.f, 0.f, 5.f}};
  line->startWidth = line->endWidth = 0.5f;
  line->SetSharedMaterial(MakeMaterial(Color::White()));
  Frame();
  const auto column = desktop->Renderer().ReadPixels(kWidth / 2, 0, 1, kHeight);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y) lit += column[static_cast<size_t>(y) * 4] > 128;
  const float expected = 0.5f * (kHeight / 2.f) / (5.f * std::tan(glm::radians(30.f)));
  EXPECT_NEAR(lit, expected, 1.5f);
  EXPECT_EQ(desktop->Renderer().Stats().lines, 1);
}

// The outline is a band of its width in pixels around the node's meshes, over the background
// only: the box itself keeps its colour.
TEST_F(GlScene, OutlineSurroundsTheNodesMeshesWithItsWidth) {
  Camera* cam = AddCamera({0.f, 0.f, 0.f});
  MeshRenderer* box = AddShape(PrimitiveShape::Box, {0.f, 0.f, 10.f}, glm::vec3(2.f), MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  auto* outline = box->GetNode().AddComponent<Outline>();
  outline->width = 6.f;
  outline->color = {1.f, 1.f, 0.f, 1.f};
  Frame();
  const int edge = static_cast<int>(std::lround(cam->WorldToScreenPoint({1.f, 0.f, 9.f}).x));
  const int y = kHeight / 2;
  EXPECT_TRUE(Near(Pixel(kWidth / 2, y), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(Pixel(edge - 2, y), {255, 0, 0, 255}));
  for (int d : {1, 3, 5}) EXPECT_TRUE(Near(Pixel(edge + d, y), {255, 255, 0, 255})) << d << ": " << ToString(Pixel(edge + d, y));
  EXPECT_TRUE(Near(Pixel(edge + 8, y), {0, 0, 0, 255})) << ToString(Pixel(edge + 8, y));

  outline->SetEnabled(false);
  Frame();
  EXPECT_TRUE(Near(Pixel(edge + 3, y), {0, 0, 0, 255}));
}

// A depth-only screen camera whose first opaque quad covers the whole view skips the screen's
// clear: the quad, drawn without a depth test, sets colour and depth everywhere. What lies in
// front of it still shows, what lies behind it does not, and once the quad no longer covers the
// view the screen is cleared again rather than keeping the last frame's pixels.
TEST_F(GlScene, CoveringQuadStandsInForTheScreenClear) {
  Camera* cam = AddCamera({0.f, 0.f, 0.f}, glm::vec3(0.f), CameraClear::DepthOnly);
  MeshRenderer* quad = AddShape(PrimitiveShape::Quad, {0.f, 0.f, 4.f}, glm::vec3(40.f), MakeMaterial({0.f, 0.f, 1.f, 1.f}));
  AddShape(PrimitiveShape::Box, {0.f, 0.f, 2.f}, glm::vec3(0.5f), MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  AddShape(PrimitiveShape::Box, {1.f, 0.f, 8.f}, glm::vec3(2.f), MakeMaterial({0.f, 1.f, 0.f, 1.f}));
  (void)cam;
  Frame();
  const GlFrameStats& s = desktop->Renderer().Stats();
  EXPECT_EQ(s.clearsSkipped, 1);
  EXPECT_EQ(s.clears, 0);
  EXPECT_TRUE(Near(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0, 255})) << ToString(Pixel(kWidth / 2, kHeight / 2));
  EXPECT_TRUE(Near(Pixel(3, 3), {0, 0, 255, 255})) << ToString(Pixel(3, 3));
  // The green box lies behind the quad, right of the middle.
  EXPECT_TRUE(Near(Pixel(kWidth / 2 + kWidth / 4, kHeight / 2), {0, 0, 255, 255}))
      << ToString(Pixel(kWidth / 2 + kWidth / 4, kHeight / 2));

  // Moved to the right, the quad leaves the left of the screen uncovered: cleared to black.
  quad->GetNode().SetLocalPosition({20.5f, 0.f, 4.f});
  Frame();
  EXPECT_EQ(s.clearsSkipped, 0);
  EXPECT_EQ(s.clears, 1);
  EXPECT_TRUE(Near(Pixel(3, 3), {0, 0, 0, 255})) << ToString(Pixel(3, 3));
  EXPECT_TRUE(Near(Pixel(kWidth - 3, 3), {0, 0, 255, 255})) << ToString(Pixel(kWidth - 3, 3));
}

// The outline's band is the union of shifted copies of the silhouette; round a corner its outer
// edge is an arc, and fewer copies leave notches there (at a corner the dip between two copies is
// about width x the angle between them / 2, far deeper than along a straight edge).
TEST_F(GlScene, OutlineBandsRoundCornersWithoutNotches) {
  Camera* cam = AddCamera({0.f, 0.f, 0.f});
  MeshRenderer* box = AddShape(PrimitiveShape::Box, {0.f, 0.f, 20.f}, glm::vec3(2.f), MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  auto* outline = box->GetNode().AddComponent<Outline>();
  outline->color = {1.f, 1.f, 0.f, 1.f};
  const glm::vec3 corner = cam->WorldToScreenPoint({1.f, 1.f, 19.f});
  for (float width : {4.f, 12.f}) {
    outline->width = width;
    Frame();
    // Every direction out of the corner between the box's two edges, a pixel and a half short of
    // the band's width, lies in the band.
    for (int i = 0; i <= 36; ++i) {
      const float a = glm::radians(2.5f * static_cast<float>(i));
      const float r = width - 1.5f;
      const int x = static_cast<int>(std::floor(corner.x + r * std::cos(a)));
      const int y = static_cast<int>(std::floor(corner.y + r * std::sin(a)));
      EXPECT_TRUE(Near(Pixel(x, y), {255, 255, 0, 255}, 8)) << "width " << width << ", " << 2.5f * i << " degrees: " << ToString(Pixel(x, y));
    }
    const int far = static_cast<int>(std::ceil(width + 2.f));
    EXPECT_TRUE(Near(Pixel(static_cast<int>(corner.x) + far, static_cast<int>(corner.y) + far), {0, 0, 0, 255}));
  }
}

// A translucent quad over the whole view cannot stand in for the clear.
TEST_F(GlScene, TranslucentQuadDoesNotReplaceTheClear) {
  AddCamera({0.f, 0.f, 0.f}, glm::vec3(0.f), CameraClear::DepthOnly);
  AddShape(PrimitiveShape::Quad, {0.f, 0.f, 4.f}, glm::vec3(40.f), MakeMaterial({0.f, 0.f, 1.f, 0.5f}));
  Frame();
  EXPECT_EQ(desktop->Renderer().Stats().clearsSkipped, 0);
  EXPECT_EQ(desktop->Renderer().Stats().clears, 1);
}

}  // namespace
}  // namespace cg::test
