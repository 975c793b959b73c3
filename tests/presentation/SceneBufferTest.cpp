// The reduced-resolution scene buffer and the quad that shows it.
#include "app/GameTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "presentation/GetRes.h"
#include "presentation/SetRes.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cg {
namespace {

// Checks the chain that draws the scene at reduced size and shows it enlarged. The screen height
// picks a divisor, SetRes makes the shared buffer from it and points cameras at it, SetSceneBuffer
// lets a further camera follow, and GetRes puts the buffer on a quad sized to the main view. The
// buffer and its scale are static, set during a frame and cleared when their SetRes is destroyed,
// so the tests build the nodes first and step the runtime before looking.
struct BufferCase {
  int width, height;
  int scale;
  int bufferWidth, bufferHeight;
};

TEST(SetRes, PixelScaleAndBufferSizeFollowTheScreenHeight) {
  // Heights above 1400 divide by 4, those above 1000 by 3 and the rest here by 2. Division drops
  // the fraction: 1280 / 3 gives 426. A 1x1 screen would come to 0, so each side is raised to 1.
  const BufferCase cases[] = {
      {1080, 2340, 4, 270, 585}, {720, 1280, 3, 240, 426}, {480, 800, 2, 240, 400},
      {1000, 1400, 3, 333, 466},  // exactly 1400 high is not above 1400
      {600, 1000, 2, 300, 500},   // exactly 1000 high is not above 1000
      {1, 1, 2, 1, 1},            // never below one pixel a side
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(SetRes::PixelScaleFor(c.height), c.scale);
    EXPECT_EQ(SetRes::BufferSizeFor({c.width, c.height}), glm::ivec2(c.bufferWidth, c.bufferHeight));
  }
}

class SceneBufferFixture : public ::testing::Test {
 protected:
  // The render display and the UI screen hold their sizes separately, so both are set, here and
  // wherever a test resizes.
  void SetUp() override {
    RegisterGameTypes(rt.Types());
    world = &RenderWorld::Of(rt);
    world->SetDisplay({1080, 2340, 0.f});
    UiSystem::Of(rt).GetScreen().SetSize(1080, 2340);
  }
  Camera* AddCamera(const char* name, const char* tag = nullptr) {
    Node* n = rt.CreateNode(name);
    if (tag) n->SetTag(tag);
    return n->AddComponent<Camera>();
  }
  Runtime rt;
  RenderWorld* world = nullptr;
};

TEST_F(SceneBufferFixture, MakesAPointFilteredBufferAndPointsBothCamerasAtIt) {
  Camera* scene = AddCamera("RenderCamera");
  scene->GetNode().AddComponent<SetRes>();
  Camera* ui = AddCamera("UiCamera", "UICamera");
  // This camera has neither the UICamera tag nor a SetRes, so it must go on drawing to the screen.
  Camera* other = AddCamera("Other");
  rt.Frame(1.0 / 30);

  ASSERT_NE(SetRes::SceneBuffer, nullptr);
  const RenderTexture& b = *SetRes::SceneBuffer;
  EXPECT_EQ(SetRes::pixelScale, 4);
  EXPECT_EQ(b.Width(), 270);
  EXPECT_EQ(b.Height(), 585);
  EXPECT_EQ(b.DepthBits(), 24);
  // Point filtering keeps the enlarged pixels hard-edged; a smoothing filter would blur them when
  // the quad scales the buffer up.
  EXPECT_EQ(b.Filter(), FilterMode::Point);
  EXPECT_FALSE(b.UseMipMap());
  EXPECT_EQ(b.AntiAliasing(), 1);
  EXPECT_EQ(b.name, "SceneBuffer");
  EXPECT_EQ(scene->targetTexture, SetRes::SceneBuffer);
  EXPECT_EQ(ui->targetTexture, SetRes::SceneBuffer);
  EXPECT_EQ(other->targetTexture, nullptr);
  EXPECT_GT(b.RenderCount(), 0u) << "the camera really drew into it";
}

TEST_F(SceneBufferFixture, ALostTargetIsRestoredAndAResizedScreenResizesTheSameBuffer) {
  Camera* scene = AddCamera("RenderCamera");
  scene->GetNode().AddComponent<SetRes>();
  rt.Frame(1.0 / 30);
  // Holding a reference keeps the first buffer alive, so the later comparison cannot be fooled by
  // a new buffer at the same address.
  const std::shared_ptr<RenderTexture> buffer = SetRes::SceneBuffer;
  // Stands for a camera that has lost its target; the next frame must give it the same buffer
  // again, not a new one.
  scene->targetTexture = nullptr;
  rt.Frame(1.0 / 30);
  EXPECT_EQ(scene->targetTexture, buffer);

  world->SetDisplay({720, 1280, 0.f});
  UiSystem::Of(rt).GetScreen().SetSize(720, 1280);
  rt.Frame(1.0 / 30);
  EXPECT_EQ(SetRes::SceneBuffer, buffer) << "materials and cameras keep showing the same texture";
  EXPECT_EQ(buffer->Width(), 240);
  EXPECT_EQ(buffer->Height(), 426);
  EXPECT_EQ(SetRes::pixelScale, 3);
}

TEST_F(SceneBufferFixture, ASecondSceneCameraFollowsTheBufferAndTheBufferGoesWithItsMaker) {
  Camera* sky = AddCamera("Sky");
  sky->GetNode().AddComponent<SetSceneBuffer>();
  rt.Frame(1.0 / 30);
  // This relies on the static buffer being null at the start, so one left over from an earlier
  // test would show up here.
  EXPECT_EQ(sky->targetTexture, nullptr) << "no buffer yet: the sky draws to the screen";
  Camera* scene = AddCamera("RenderCamera");
  auto* setRes = scene->GetNode().AddComponent<SetRes>();
  rt.Frame(1.0 / 30);
  // The sky's component was added first and may run before SetRes has made the buffer. The second
  // frame gives the right result whichever of them runs first.
  rt.Frame(1.0 / 30);
  EXPECT_EQ(sky->targetTexture, SetRes::SceneBuffer);
  // Takes effect at once, so the static members are checked without another frame.
  rt.DestroyImmediate(setRes);
  EXPECT_EQ(SetRes::SceneBuffer, nullptr) << "a stale buffer must not outlive its runtime";
  EXPECT_EQ(SetRes::pixelScale, 1);
}

TEST_F(SceneBufferFixture, TheDisplayQuadShowsTheBufferAndExactlyFillsTheMainView) {
  Camera* main = AddCamera("Main", "MainCamera");
  main->fieldOfView = 55.f;
  main->nearClipPlane = 0.3f;
  Camera* scene = AddCamera("RenderCamera");
  scene->GetNode().SetParent(&main->GetNode(), false);
  scene->GetNode().AddComponent<SetRes>();
  // As a child of the main camera's node, the quad has its distance from the camera as its local
  // z.
  Node* quad = rt.CreateNode("SceneDisplay", &main->GetNode());
  auto* r = quad->AddComponent<MeshRenderer>();
  MeshPart part;
  part.primitive.shape = PrimitiveShape::Quad;
  r->parts.push_back(part);
  auto material = std::make_shared<Material>("Unlit");
  r->SetSharedMaterial(material);
  quad->AddComponent<GetRes>();
  rt.Frame(1.0 / 30);

  EXPECT_EQ(material->MainTexture(), SetRes::SceneBuffer);
  // The quad sits 0.01 beyond the near plane so that it is not clipped. At d = 0.31 the view is 2
  // * 0.31 * tan(27.5 degrees) = 0.3228 high and, at 1080 / 2340, 0.1490 wide.
  const float d = 0.3f + 0.01f;
  const float h = 2.f * d * std::tan(glm::radians(55.f) * 0.5f);
  EXPECT_NEAR(quad->LocalPosition().z, d, 1e-6f);
  EXPECT_NEAR(quad->LocalScale().y, h, 1e-6f);
  EXPECT_NEAR(quad->LocalScale().x, h * 1080.f / 2340.f, 1e-6f);
  EXPECT_EQ(quad->LocalScale().z, 0.f);
  // The quad's corners land on the corners of the view.
  const glm::vec3 corner = quad->TransformPoint({0.5f, 0.5f, 0.f});
  // Viewport coordinates run from 0 to 1, with (1, 1) at the top right. The quad spans -0.5 to 0.5
  // around its centre, so this corner landing there confirms both its size and its centring.
  const glm::vec3 vp = main->WorldToViewportPoint(corner);
  EXPECT_NEAR(vp.x, 1.f, 1e-4f);
  EXPECT_NEAR(vp.y, 1.f, 1e-4f);
}

}  // namespace
}  // namespace cg

