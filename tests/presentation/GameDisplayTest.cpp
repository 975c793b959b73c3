// The game's own content wires the scene buffer up: the scene and sky cameras draw into it and
// the main camera shows it through the display quad.
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "presentation/GetRes.h"
#include "presentation/SetRes.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(GameDisplay, TheSceneIsDrawnIntoAQuarterBufferAndShownByTheQuad) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  ASSERT_NE(SetRes::SceneBuffer, nullptr);
  EXPECT_EQ(SetRes::SceneBuffer->Width(), 270);
  EXPECT_EQ(SetRes::SceneBuffer->Height(), 585);

  Camera* main = Camera::Main(run.rt);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->targetTexture, nullptr) << "the main camera draws the screen";
  Node* render = run.rt.FindNode("RenderCamera");
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(render->GetComponent<Camera>()->targetTexture, SetRes::SceneBuffer);
  Node* sky = run.rt.FindNode("SkyCamera");
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->GetComponent<Camera>()->targetTexture, SetRes::SceneBuffer);

  Node* quad = run.rt.FindNode("SceneDisplay");
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->GetComponent<MeshRenderer>()->SharedMaterial()->MainTexture(), SetRes::SceneBuffer);
  // The main camera sees the quad and nothing else; the scene cameras never see it.
  EXPECT_TRUE(main->cullingMask & (1u << quad->Layer()));
  EXPECT_EQ(main->cullingMask & ~(1u << quad->Layer()), 0u);
  EXPECT_FALSE(render->GetComponent<Camera>()->cullingMask & (1u << quad->Layer()));
  EXPECT_GT(SetRes::SceneBuffer->RenderCount(), 10u);
}

}  // namespace
}  // namespace cg
