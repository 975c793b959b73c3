/*
 * Builds small scenes in a Runtime and checks what the render side makes of them: the order of
 * cameras, the renderers a camera sees, the lists of lights and outlines, and lines that fade. A
 * test sets up nodes and components, then queries the world directly or runs frames and reads what
 * the back end recorded or counted. The first test installs its own back end before it creates any
 * camera. The fade tests advance time by fixed frame lengths, so the expected opacities are plain
 * sums.
 */
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

MeshRenderer* Cube(Runtime& rt, const char* name, glm::vec3 at, int layer = 0) {
  Node* n = rt.CreateNode(name);
  n->SetPosition(at);
  n->SetLayer(layer);
  auto* r = n->AddComponent<MeshRenderer>();
  r->parts = {MeshPart{}};
  return r;
}

// A back end that records what it was handed, to check the world's side of the contract.
class RecordingBackend final : public RenderBackend {
 public:
  std::string_view Name() const override { return "recording"; }
  // Runs as part of Install, which is why the test can read a width of 800 straight afterwards.
  void Attach(RenderWorld& world) override { world.SetDisplay({800, 600, 96.f}); }
  void RenderFrame(RenderWorld& world, std::span<Camera* const> cameras) override {
    // Starts a list for each frame before looking at the cameras, so the number of lists equals
    // the number of frames handed over.
    frames.emplace_back();
    for (Camera* c : cameras) {
      frames.back().push_back(c->GetNode().Name());
      world.CollectVisible(*c, visible);
    }
  }
  void RenderCamera(RenderWorld&, Camera& camera) override { onDemand.push_back(camera.GetNode().Name()); }
  std::vector<std::vector<std::string>> frames;
  std::vector<std::string> onDemand;
  std::vector<VisibleRenderer> visible;
};

TEST(RenderWorld, CamerasAreDrawnByDepthEachFrameAtTheRenderStep) {
  Runtime rt;
  // Ownership passes to the world through the unique_ptr below; the raw pointer is kept to read
  // the records and does not own the back end.
  auto* backend = new RecordingBackend;
  RenderWorld& world = RenderWorld::Install(rt, std::unique_ptr<RenderBackend>(backend));
  EXPECT_EQ(world.GetDisplay().width, 800);
  auto* ui = rt.CreateNode("ui")->AddComponent<Camera>();
  ui->depth = 10.f;
  // These two cameras keep the default depth, which sorts between -1 and 10. With equal depths
  // they are expected in the order of their creation.
  rt.CreateNode("main")->AddComponent<Camera>();
  rt.CreateNode("also0")->AddComponent<Camera>();
  auto* sky = rt.CreateNode("sky")->AddComponent<Camera>();
  sky->depth = -1.f;
  rt.Frame(1.0 / 30);
  ASSERT_EQ(backend->frames.size(), 1u);
  EXPECT_EQ(backend->frames[0], (std::vector<std::string>{"sky", "main", "also0", "ui"}));
  sky->depth = 20.f;  // a depth change alone re-sorts
  // Switching the node off and on must leave the camera listed once, neither lost nor doubled, and
  // in its new place at the end.
  sky->GetNode().SetActive(false);
  sky->GetNode().SetActive(true);
  ui->SetEnabled(false);
  rt.Frame(1.0 / 30);
  EXPECT_EQ(backend->frames[1], (std::vector<std::string>{"main", "also0", "sky"}));
  // A render on demand goes to RenderCamera instead of RenderFrame, so the frame count stays at
  // the two Frame calls.
  sky->Render();
  EXPECT_EQ(backend->onDemand, (std::vector<std::string>{"sky"}));
  EXPECT_EQ(world.FrameCount(), 2u);
}

TEST(RenderWorld, VisibleRenderersPassTheLayerMaskAndTheFrustum) {
  Runtime rt;
  RenderWorld& world = RenderWorld::Of(rt);
  Node* camNode = rt.CreateNode("cam");
  auto* cam = camNode->AddComponent<Camera>();
  const int studio = rt.Layers().Define("RenderTexture");
  // Sets every bit except that of the new layer, so the cube placed there is rejected although it
  // stands in front of the camera.
  cam->cullingMask = ~(1u << studio);
  auto* near = Cube(rt, "near", {0, 0, 5});
  auto* far = Cube(rt, "far", {0, 0, 50});
  Cube(rt, "behind", {0, 0, -5});
  Cube(rt, "aside", {500, 0, 5});
  Cube(rt, "studio", {0, 0, 8}, studio);
  std::vector<VisibleRenderer> out;
  world.CollectVisible(*cam, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].renderer, near);  // opaque: front to back
  EXPECT_EQ(out[1].renderer, far);
  EXPECT_NEAR(out[0].distance, 5.f, 1e-4f);

  // The null back end does the same work in the frame and counts it.
  rt.Frame(1.0 / 30);
  const auto& stats = static_cast<const NullRenderBackend&>(world.Backend()).Stats();
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_EQ(stats.renderersDrawn, 2);
  // Five cubes exist: two are drawn, and the ones behind and aside are culled. The one rejected by
  // the layer mask appears in neither number.
  EXPECT_EQ(stats.renderersCulled, 2);

  // Deactivated renderers leave the world.
  near->GetNode().SetActive(false);
  world.CollectVisible(*cam, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].renderer, far);
  // The list holds active renderers whether a camera sees them or not: five cubes less the
  // deactivated one.
  EXPECT_EQ(world.Renderers().size(), 4u);
}

TEST(RenderWorld, TransparentRenderersDrawAfterOpaqueOnesBackToFront) {
  Runtime rt;
  RenderWorld& world = RenderWorld::Of(rt);
  auto* cam = rt.CreateNode("cam")->AddComponent<Camera>();
  auto glass = std::make_shared<Material>("Transparent", "Glass");
  glass->renderQueue = kRenderQueueTransparent;
  // The distances are chosen so that sorting by distance alone would fail: the opaque cube at 20
  // must come first, then the transparent ones at 9 and 5. Blending needs what lies behind to be
  // drawn already.
  auto* g1 = Cube(rt, "g1", {0, 0, 5});
  auto* g2 = Cube(rt, "g2", {0, 0, 9});
  auto* solid = Cube(rt, "solid", {0, 0, 20});
  g1->SetSharedMaterial(glass);
  g2->SetSharedMaterial(glass);
  std::vector<VisibleRenderer> out;
  world.CollectVisible(*cam, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].renderer, solid);
  EXPECT_EQ(out[1].renderer, g2);
  EXPECT_EQ(out[2].renderer, g1);
}

TEST(RenderWorld, CameraRenderedOnDemandFillsItsTexture) {
  Runtime rt;
  auto* cam = rt.CreateNode("studio cam")->AddComponent<Camera>();
  cam->targetTexture = std::make_shared<RenderTexture>(512, 512, 16, RenderTextureFormat::ARGB32);
  cam->Render();
  EXPECT_EQ(cam->targetTexture->RenderCount(), 1u);
  // The camera is still enabled, so the ordinary frame renders it into the same texture a second
  // time.
  rt.Frame(1.0 / 30);
  EXPECT_EQ(cam->targetTexture->RenderCount(), 2u);
  const auto& stats = static_cast<const NullRenderBackend&>(RenderWorld::Of(rt).Backend()).Stats();
  // Stays at 1 after the frame, because the camera's render within the frame is not counted as one
  // on demand.
  EXPECT_EQ(stats.cameraRendersOnDemand, 1);
}

TEST(RenderWorld, LightsAndOutlinesAreListedWhileActive) {
  Runtime rt;
  RenderWorld& world = RenderWorld::Of(rt);
  Node* sun = rt.CreateNode("sun");
  auto* light = sun->AddComponent<Light>();
  light->shadows = LightShadows::Soft;
  auto* outline = rt.CreateNode("part")->AddComponent<Outline>();
  // The component was added enabled, so disabling it must take it out of the list again.
  outline->SetEnabled(false);
  EXPECT_EQ(world.Lights().size(), 1u);
  EXPECT_TRUE(world.Outlines().empty());
  outline->SetEnabled(true);
  ASSERT_EQ(world.Outlines().size(), 1u);
  EXPECT_TRUE(outline->NeedsRefresh());
  sun->SetActive(false);  // the lighting switch deactivates the main light's node
  EXPECT_TRUE(world.Lights().empty());
  world.Quality().targetFrameRate = 30;
  world.Quality().screenSleep = ScreenSleep::NeverSleep;
  EXPECT_DOUBLE_EQ(world.Quality().FrameInterval(), 1.0 / 30);
}

TEST(RenderWorld, LineFadesOutOverGameTimeAndCanRemoveItsNode) {
  Runtime rt;
  Node* beamNode = rt.CreateNode("beam");
  auto* beam = beamNode->AddComponent<LineRenderer>();
  beam->points = {{0, 0, 0}, {0, 0, 30}};
  beam->useWorldSpace = false;
  beam->startWidth = beam->endWidth = 1.f;
  beam->widthMultiplier = 0.1f;
  // Both ends have width 1, so the width halfway is 1 too, and the multiplier of 0.1 scales it to
  // 0.1.
  EXPECT_FLOAT_EQ(beam->WidthAt(0.5f), 0.1f);
  beam->widthMultiplier = 0.6f;
  EXPECT_FLOAT_EQ(beam->WidthAt(1.f), 0.6f);
  beamNode->SetPosition({5, 0, 0});
  // With useWorldSpace off the points are relative to the node: (0, 0, 30) moved by (5, 0, 0) has
  // x = 5.
  EXPECT_FLOAT_EQ(beam->WorldPoint(1).x, 5.f);

  // The fade destroys the node, so the test watches it through a handle, which can be asked
  // afterwards; the raw pointer cannot.
  const Handle<Node> handle(beamNode);
  beam->FadeOut(1.f, LineFadeEnd::DestroyNode);
  for (int i = 0; i < 5; ++i) rt.Frame(0.1);
  EXPECT_NEAR(beam->Opacity(), 0.5f, 1e-4f);
  EXPECT_NEAR(beam->ColorAt(0.f).a, 0.5f, 1e-4f);
  // Nine frames make 0.9 s of a fade lasting 1 s, so the node must still exist.
  for (int i = 0; i < 4; ++i) rt.Frame(0.1);
  EXPECT_TRUE(handle);
  rt.Frame(0.1);
  // Ten additions of 0.1 come to slightly less than 1.0 in floating point, so the eleventh frame
  // makes sure that the fade has ended.
  rt.Frame(0.1);
  EXPECT_FALSE(handle);
}

TEST(RenderWorld, PausedGameTimeHoldsTheFade) {
  Runtime rt;
  auto* beam = rt.CreateNode("beam")->AddComponent<LineRenderer>();
  beam->points = {{0, 0, 0}, {1, 0, 0}};
  beam->FadeOut(1.f);
  // Set after the fade has begun, to show that a running fade stops at time scale zero and later
  // goes on from the same opacity.
  rt.GetTime().SetTimeScale(0.f);
  for (int i = 0; i < 10; ++i) rt.Frame(0.1);
  EXPECT_FLOAT_EQ(beam->Opacity(), 1.f);
  rt.GetTime().SetTimeScale(1.f);
  for (int i = 0; i < 11; ++i) rt.Frame(0.1);
  EXPECT_FLOAT_EQ(beam->Opacity(), 0.f);
  EXPECT_TRUE(beam->WorldBounds().IsEmpty());  // nothing left to draw
  EXPECT_TRUE(beam->Enabled());                // Keep leaves it in place
}

}  // namespace
}  // namespace cg
