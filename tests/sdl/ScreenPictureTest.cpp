// The screen pass of a game frame on the real renderer: a depth-only main camera whose only mesh
// is the display quad that shows the scene buffer over the whole window. Drawing that quad is
// most of the software rasteriser's frame, so the back end draws it as cheaply as gives the same
// picture: without a clear below it, without depth when nothing reads depth afterwards, and as a
// plain copy when the picture is shown untinted.
#include "platform/render/Outline.h"
#include "sdl/SceneBufferRig.h"

#include <vector>

namespace cg::test {
namespace {

constexpr int kWindowWidth = 360, kWindowHeight = 1480;  // a pixel scale of 4: a 90 x 370 buffer

class ScreenPicture : public SceneBufferTest {
 protected:
  // The game's arrangement: the main camera draws the UI layer only, its child draws the scene
  // into the buffer, the display quad is fitted to the main camera's view by GetRes.
  void Build(Color tint = Color::White()) {
    Open(kWindowWidth, kWindowHeight);
    ASSERT_EQ(desktop->Renderer().ScreenSize(), glm::ivec2(kWindowWidth, kWindowHeight))
        << "the virtual screen cannot hold the window";
    const Rig rig = AddSceneBufferRig(CameraClear::DepthOnly, Color::Black(), {0.f, 0.f, 1.f, 1.f}, tint);
    main = rig.main;
    scene = rig.scene;
    box = AddShape(PrimitiveShape::Box, {0.f, 0.f, 16.f}, {2.f, 2.f, 2.f}, MakeMaterial({1.f, 0.f, 0.f, 1.f}));
  }

  const GlFrameStats& Stats() const { return desktop->Renderer().Stats(); }

  Camera* main = nullptr;
  Camera* scene = nullptr;
  MeshRenderer* box = nullptr;
};

// Whether every aligned 4 x 4 block of the window is one colour (one buffer pixel each).
bool InWholeBlocks(const std::vector<uint8_t>& rgba, int width, int height) {
  for (int y = 0; y + 4 <= height; y += 4)
    for (int x = 0; x + 4 <= width; x += 4) {
      const uint8_t* first = &rgba[static_cast<size_t>((y * width + x) * 4)];
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) {
          const uint8_t* p = &rgba[static_cast<size_t>(((y + dy) * width + x + dx) * 4)];
          for (int c = 0; c < 3; ++c)
            if (p[c] != first[c]) return false;
        }
    }
  return true;
}

// The quad GetRes fits to the view lands a rounding error inside or outside the view's corners;
// it must still count as covering the screen (it did not, so the screen was cleared and the quad
// depth-tested under it every frame). Alone on its camera it needs no depth, and untinted it is
// drawn as a copy of the buffer: every buffer pixel becomes one 4 x 4 block, exactly.
TEST_F(ScreenPicture, TheDisplayQuadReplacesTheClearAndIsACopyOfTheBuffer) {
  Build();
  Frame();
  Frame();
  EXPECT_EQ(Stats().clearsSkipped, 1);
  EXPECT_EQ(Stats().clears, 1) << "only the scene camera clears its buffer";
  EXPECT_EQ(Stats().depthlessCovers, 1);
  EXPECT_EQ(Stats().screenCopies, 1);
  EXPECT_TRUE(Near(Pixel(kWindowWidth / 2, kWindowHeight / 2), {255, 0, 0, 255}))
      << ToString(Pixel(kWindowWidth / 2, kWindowHeight / 2));
  for (auto [x, y] : {std::pair{0, 0}, {kWindowWidth - 1, 0}, {0, kWindowHeight - 1}, {kWindowWidth - 1, kWindowHeight - 1}})
    EXPECT_TRUE(Near(Pixel(x, y), {0, 0, 255, 255})) << x << ", " << y << ": " << ToString(Pixel(x, y));
  EXPECT_TRUE(InWholeBlocks(desktop->Renderer().ReadPixels(0, 0, kWindowWidth, kWindowHeight), kWindowWidth, kWindowHeight));
}

// A tinted picture goes through the mesh program (the copy would lose the tint); the clear is
// still replaced and depth still left alone.
TEST_F(ScreenPicture, ATintedPictureIsDrawnWithItsTint) {
  Build({1.f, 1.f, 0.5f, 1.f});
  Frame();
  Frame();
  EXPECT_EQ(Stats().clearsSkipped, 1);
  EXPECT_EQ(Stats().depthlessCovers, 1);
  EXPECT_EQ(Stats().screenCopies, 0);
  EXPECT_TRUE(Near(Pixel(2, 2), {0, 0, 128, 255}, 3)) << ToString(Pixel(2, 2));
}

// Outlines the main camera cannot see (round the scene's meshes, drawn into the buffer) used to
// make it keep its stencil, which cost the screen its clear and its quad its shortcuts.
TEST_F(ScreenPicture, OutlinesInTheSceneBufferLeaveTheScreenPassAlone) {
  Build();
  auto* outline = box->GetNode().AddComponent<Outline>();
  outline->width = 2.f;
  outline->color = {1.f, 1.f, 0.f, 1.f};
  Frame();
  Frame();
  EXPECT_EQ(Stats().clearsSkipped, 1);
  EXPECT_EQ(Stats().screenCopies, 1);
  // The outline itself is in the picture: yellow beside the red box on the middle row.
  const auto row = desktop->Renderer().ReadPixels(0, kWindowHeight / 2, kWindowWidth, 1);
  int yellow = 0;
  for (int x = 0; x < kWindowWidth; ++x) {
    const uint8_t* p = &row[static_cast<size_t>(x * 4)];
    if (p[0] > 200 && p[1] > 200 && p[2] < 60) ++yellow;
  }
  EXPECT_GE(yellow, 8) << "the outline round the box is missing";
}

// A later screen camera that keeps the depth below it (clears nothing) draws against the quad's
// depth, so the quad writes it then: a box behind the quad's plane stays hidden.
TEST_F(ScreenPicture, ALaterCameraThatKeepsTheDepthSeesTheQuadsDepth) {
  Build();
  Camera* later = AddCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, CameraClear::Nothing);
  later->depth = 1.f;
  later->cullingMask = 1u << 6;
  scene->cullingMask &= ~(1u << 6);
  MeshRenderer* behind = AddShape(PrimitiveShape::Box, {0.f, 0.f, 3.f}, glm::vec3(1.f), MakeMaterial({0.f, 1.f, 0.f, 1.f}));
  behind->GetNode().SetLayer(6);
  Frame();
  Frame();
  EXPECT_EQ(Stats().clearsSkipped, 1);
  EXPECT_EQ(Stats().depthlessCovers, 0);
  EXPECT_TRUE(Near(Pixel(kWindowWidth / 2, kWindowHeight / 2), {255, 0, 0, 255}))
      << "the green box behind the quad shows through: " << ToString(Pixel(kWindowWidth / 2, kWindowHeight / 2));
}

}  // namespace
}  // namespace cg::test
