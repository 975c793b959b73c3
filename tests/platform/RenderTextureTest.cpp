// Textures whose pixels are made on first read, and the headless back end that counts its culling
// only when asked.
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

namespace cg {
namespace {

std::vector<uint8_t> Solid(int w, int h, uint8_t value) {
  return std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, value);
}

TEST(RenderTexture, APixelSourceRunsOnceWhenThePixelsAreFirstRead) {
  Texture2D t(2, 3, "Made");
  int runs = 0;
  t.SetPixelSource([&] {
    ++runs;
    return Solid(2, 3, 200);
  });
  const uint64_t version = t.Version();
  EXPECT_TRUE(t.PixelsWaiting());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(t.Width(), 2);  // the description needs no pixels
  EXPECT_TRUE(t.HasPixels());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(t.Pixels(), Solid(2, 3, 200));
  EXPECT_NEAR(t.GetPixel(1, 2).r, 200.f / 255.f, 1e-6f);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(t.PixelsWaiting());
  EXPECT_EQ(t.Version(), version);  // made, not changed
}

TEST(RenderTexture, EditsOfWaitingPixelsApplyToWhatTheSourceMakes) {
  struct Row {
    const char* edit;
    int runs;           // how often the source ran
    uint8_t at00, at10;  // red of pixels (0,0) and (1,0) afterwards
  };
  const Row rows[] = {
      {"SetPixel", 1, 0, 100},    // made first, then one pixel changed
      {"GetPixel", 1, 100, 100},  // reading makes them
      {"Fill", 0, 51, 51},        // replaced wholly: never made
      {"SetPixels", 0, 7, 7},
      {"SetPixelSource", 0, 9, 9},  // the newer source wins
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.edit);
    Texture2D t(2, 1);
    int runs = 0;
    t.SetPixelSource([&] {
      ++runs;
      return Solid(2, 1, 100);
    });
    const std::string edit = row.edit;
    if (edit == "SetPixel") t.SetPixel(0, 0, {0, 0, 0, 1});
    if (edit == "GetPixel") (void)t.GetPixel(0, 0);
    if (edit == "Fill") t.Fill({0.2f, 0.2f, 0.2f, 1.f});
    if (edit == "SetPixels") {
      EXPECT_TRUE(t.SetPixels(Solid(2, 1, 7)));
    }
    if (edit == "SetPixelSource") t.SetPixelSource([] { return Solid(2, 1, 9); });
    EXPECT_EQ(t.Pixels()[0], row.at00);
    EXPECT_EQ(t.Pixels()[4], row.at10);
    EXPECT_EQ(runs, row.runs);
  }
}

TEST(RenderTexture, ASourceOfTheWrongSizeLeavesNoPixelsAndSaysSo) {
  LogCapture log;
  Texture2D t(4, 4, "Broken");
  t.SetPixelSource([] { return Solid(3, 4, 255); });
  // A back end asks HasPixels before it reads: it must not be told yes and then get too few bytes.
  EXPECT_FALSE(t.HasPixels());
  EXPECT_TRUE(t.Pixels().empty());
  EXPECT_EQ(t.GetPixel(1, 1), glm::vec4(1.f));  // drawn white, like a picture not loaded
  EXPECT_TRUE(log.Contains(LogLevel::Error, "texture 'Broken': its pixel source made 48 bytes, 64 expected"));
}

TEST(RenderTexture, ASourceThatReadsItsOwnTextureRunsOnce) {
  Texture2D t(1, 1);
  int runs = 0;
  t.SetPixelSource([&] {
    ++runs;
    EXPECT_FALSE(t.HasPixels());  // not made yet: the source is running, not waiting
    return Solid(1, 1, 1);
  });
  EXPECT_TRUE(t.HasPixels());
  EXPECT_EQ(runs, 1);
}

TEST(NullBackend, HeadlessFramesDoNoCullingUntilStatsAreAsked) {
  Runtime rt;
  RenderWorld& world = RenderWorld::Of(rt);
  auto* cam = rt.CreateNode("cam")->AddComponent<Camera>();
  cam->targetTexture = std::make_shared<RenderTexture>(64, 64, 16);
  for (float z : {5.f, -5.f}) {
    Node* n = rt.CreateNode("cube");
    n->SetPosition({0, 0, z});
    n->AddComponent<MeshRenderer>()->parts = {MeshPart{}};
  }
  for (int i = 0; i < 3; ++i) rt.Frame(1.0 / 30);
  // The meshes are built when something first needs their bounds: no frame did.
  EXPECT_EQ(world.CachedMeshCount(), 0u);
  EXPECT_EQ(cam->targetTexture->RenderCount(), 3u);  // what the game can see still happens

  const auto& backend = static_cast<const NullRenderBackend&>(world.Backend());
  const RenderStats& stats = backend.Stats();
  EXPECT_EQ(stats.frames, 3u);
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_EQ(stats.renderersDrawn, 1);
  EXPECT_EQ(stats.renderersCulled, 1);
  EXPECT_EQ(world.CachedMeshCount(), 1u);

  // A camera destroyed after the frame is left out of the count instead of being read.
  auto* second = rt.CreateNode("second")->AddComponent<Camera>();
  rt.Frame(1.0 / 30);
  rt.DestroyImmediate(&second->GetNode());
  EXPECT_EQ(backend.Stats().cameras, 1);
  EXPECT_EQ(backend.Stats().renderersDrawn, 1);
}

}  // namespace
}  // namespace cg
