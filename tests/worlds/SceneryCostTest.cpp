// What the environments' scenery costs to draw. Every chunk is drawn several times a frame (the
// chunks in view, and again into the sun's shadow map), and its merged meshes are too large for
// the coarse copies or culling to help, so each triangle of a chunk is paid in full. These tests
// hold the chunks to a budget and check that the flat pieces laid on the ground are not buried.
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg {
namespace {

struct SceneryCase {
  const char* scene;
  const char* surface;  // the node of the sea or ground the chunks lie on
  int levelInWorld;     // a first-world level whose environment this scene is
  size_t budget;        // triangles in one chunk, all its meshes together
};

void PrintTo(const SceneryCase& c, std::ostream* os) { *os << c.scene; }

class SceneryCost : public ::testing::TestWithParam<SceneryCase> {
 protected:
  // Boots the case's environment and returns its first chunk (null on failure, with a test
  // failure recorded).
  Node* LoadChunk() {
    const SceneryCase c = GetParam();
    run.rt.Store().SetString("_playerDataSave", "{\"currentWorldFromPool\":0,\"currentLevelInWorld\":" +
                                                    std::to_string(c.levelInWorld) +
                                                    ",\"levelProgress\":" + std::to_string(c.levelInWorld) + "}");
    if (!run.rt.LoadSceneNow(c.scene, LoadMode::Single)) {
      ADD_FAILURE() << c.scene << " did not load";
      return nullptr;
    }
    scene = run.rt.FindScene(c.scene);
    if (!scene) return nullptr;
    Node* chunk = scene->Find("Scenery/Scroller/Chunk0");
    if (!chunk) ADD_FAILURE() << c.scene << " has no Scenery/Scroller/Chunk0";
    return chunk;
  }

  test::GameRun run;
  Scene* scene = nullptr;
};

TEST_P(SceneryCost, AChunkStaysWithinItsTriangleBudget) {
  Node* chunk = LoadChunk();
  ASSERT_TRUE(chunk);
  std::vector<MeshRenderer*> meshes;
  chunk->GetComponentsInChildren(meshes);
  ASSERT_GE(meshes.size(), 3u) << "the chunk lost its scenery";
  size_t triangles = 0;
  for (const MeshRenderer* m : meshes) {
    ASSERT_TRUE(m->GetMesh()) << m->GetNode().Name() << " builds no mesh";
    triangles += m->GetMesh()->TriangleCount();
  }
  EXPECT_LE(triangles, GetParam().budget);
  // A chunk with almost nothing left in it would pass the budget too.
  EXPECT_GE(triangles, GetParam().budget / 4) << "the chunk is nearly empty";
}

// Round shapes at the primitives' default tessellation are meant for close-up models; in the
// scenery they were most of the triangles while drawing a few pixels each.
TEST_P(SceneryCost, RoundSceneryPiecesChooseTheirOwnTessellation) {
  Node* chunk = LoadChunk();
  ASSERT_TRUE(chunk);
  std::vector<MeshRenderer*> meshes;
  chunk->GetComponentsInChildren(meshes);
  const PrimitiveDesc defaults;
  int round = 0;
  for (const MeshRenderer* m : meshes)
    for (const MeshPart& p : m->parts) {
      const PrimitiveShape s = p.primitive.shape;
      if (s != PrimitiveShape::Sphere && s != PrimitiveShape::Cylinder && s != PrimitiveShape::Cone) continue;
      ++round;
      EXPECT_LT(p.primitive.segments, defaults.segments)
          << m->GetNode().Name() << ": a " << PrimitiveShapeName(s) << " at the default tessellation";
      if (s == PrimitiveShape::Sphere) {
        EXPECT_LT(p.primitive.rings, defaults.rings) << m->GetNode().Name();
      }
    }
  EXPECT_GT(round, 0);
}

// The streaks, lanes and foam are single planes facing up: one laid at or below the surface would
// vanish into it (or flicker against it) instead of showing.
TEST_P(SceneryCost, FlatPiecesLieAboveTheSurface) {
  Node* chunk = LoadChunk();
  ASSERT_TRUE(chunk);
  Node* surface = scene->Find(std::string("Scenery/") + GetParam().surface);
  ASSERT_TRUE(surface);
  const float ground = surface->Position().y;
  std::vector<MeshRenderer*> meshes;
  chunk->GetComponentsInChildren(meshes);
  int flat = 0;
  for (const MeshRenderer* m : meshes)
    for (const MeshPart& p : m->parts) {
      if (p.primitive.shape != PrimitiveShape::Plane) continue;
      ++flat;
      const float y = m->GetNode().Position().y + p.position.y;
      EXPECT_GT(y, ground + 0.1f) << m->GetNode().Name() << ": a flat piece at height " << y;
    }
  EXPECT_GT(flat, 0);
}

INSTANTIATE_TEST_SUITE_P(Real, SceneryCost,
                         ::testing::Values(SceneryCase{"EnvCoast", "Sea", 0, 3000},
                                           SceneryCase{"EnvCanyon", "Snowfield", 1, 4500}),
                         [](const ::testing::TestParamInfo<SceneryCase>& i) { return std::string(i.param.scene); });

}  // namespace
}  // namespace cg
