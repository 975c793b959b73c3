// The reduced-resolution scene buffer on the real renderer: the scene is drawn into the buffer
// and the display quad shows it over the whole window, so the picture is made of square blocks of
// pixelScale x pixelScale screen pixels.
#include "sdl/SceneBufferRig.h"

#include <vector>

namespace cg::test {
namespace {

class SceneBufferScreen : public SceneBufferTest {
 protected:
  // A white box turned 30 degrees about the view axis: its edges cross pixels everywhere.
  void AddTiltedBox() {
    MeshRenderer* box = AddShape(PrimitiveShape::Box, {0.f, 0.f, 6.f}, {2.f, 2.f, 2.f}, MakeMaterial(Color::White()));
    box->GetNode().SetLocalEulerAngles({0.f, 0.f, 30.f});
  }
};

// Counts the aligned blocks of `scale` x `scale` pixels that are not one colour, and the pixels
// that are lit, over the whole window.
struct BlockCount {
  int mixedBlocks = 0;
  int litPixels = 0;
};
BlockCount CountBlocks(const std::vector<uint8_t>& rgba, int width, int height, int scale) {
  BlockCount c;
  const auto at = [&](int x, int y) { return &rgba[static_cast<size_t>((y * width + x) * 4)]; };
  for (int y = 0; y + scale <= height; y += scale) {
    for (int x = 0; x + scale <= width; x += scale) {
      const uint8_t* first = at(x, y);
      bool mixed = false;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
          const uint8_t* p = at(x + dx, y + dy);
          if (p[0] > 128) ++c.litPixels;
          if (std::abs(p[0] - first[0]) > 1 || std::abs(p[1] - first[1]) > 1 || std::abs(p[2] - first[2]) > 1) mixed = true;
        }
      if (mixed) ++c.mixedBlocks;
    }
  }
  return c;
}

TEST_F(SceneBufferScreen, TheSceneIsShownInBlocksOfThePixelScale) {
  // Above 1400 pixels of height the buffer has a quarter of the window's resolution.
  Open(360, 1480);
  const glm::ivec2 window = desktop->Renderer().ScreenSize();
  ASSERT_EQ(window, glm::ivec2(360, 1480)) << "the virtual screen cannot hold the window";
  // The window's main camera draws only the display quad; its child draws the scene.
  AddSceneBufferRig(CameraClear::SolidColor, Color::Black(), Color::Black(), Color::White());
  AddTiltedBox();
  Frame();
  Frame();

  ASSERT_NE(SetRes::SceneBuffer, nullptr);
  EXPECT_EQ(SetRes::pixelScale, 4);
  EXPECT_EQ(SetRes::SceneBuffer->Width(), 90);
  EXPECT_EQ(SetRes::SceneBuffer->Height(), 370);
  const auto pixels = desktop->Renderer().ReadPixels(0, 0, window.x, window.y);
  const BlockCount blocks = CountBlocks(pixels, window.x, window.y, 4);
  EXPECT_GT(blocks.litPixels, 2000) << "the box is on screen";
  EXPECT_EQ(blocks.mixedBlocks, 0) << "every 4x4 block of the window is one buffer pixel";
}

// The same check fails on a picture drawn at the window's own resolution, so the test above
// proves the buffer is in use.
TEST_F(SceneBufferScreen, WithoutTheBufferTheEdgesCutThroughBlocks) {
  Open(360, 1480);
  AddCamera({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, CameraClear::SolidColor, Color::Black());
  AddTiltedBox();
  Frame();
  const auto pixels = desktop->Renderer().ReadPixels(0, 0, 360, 1480);
  const BlockCount blocks = CountBlocks(pixels, 360, 1480, 4);
  EXPECT_GT(blocks.litPixels, 2000);
  EXPECT_GT(blocks.mixedBlocks, 20);
}

}  // namespace
}  // namespace cg::test
