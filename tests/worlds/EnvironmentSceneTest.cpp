// The two environment scenes of the real content, booted headless: each brings its own sky and
// fog, its scenery scrolls towards the plane and wraps by exactly one chunk, and its weather
// curtain opens and closes on its timer.
#include "level/OpenDoor.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SceneEnvironment.h"
#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace cg {
namespace {

struct EnvCase {
  const char* scene;
  const char* sky;
  const char* curtain;
  int levelInWorld;  // a first-world level whose environment this scene is
};

// Places the record at the case's level, so the loader keeps the scene instead of switching.
void PlaceRecord(test::GameRun& run, const EnvCase& c) {
  run.rt.Store().SetString("_playerDataSave", "{\"currentWorldFromPool\":0,\"currentLevelInWorld\":" +
                                                  std::to_string(c.levelInWorld) +
                                                  ",\"levelProgress\":" + std::to_string(c.levelInWorld) + "}");
}

class EnvironmentScene : public ::testing::TestWithParam<EnvCase> {};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.scene; }

TEST_P(EnvironmentScene, SetsItsSkyAndFogAndScrollsItsSceneryInALoop) {
  const EnvCase c = GetParam();
  test::GameRun run;
  PlaceRecord(run, c);
  ASSERT_TRUE(run.rt.LoadSceneNow(c.scene, LoadMode::Single));
  const RenderEnvironment& env = RenderWorld::Of(run.rt).Environment();
  ASSERT_TRUE(env.skybox) << "the scene brings no sky";
  EXPECT_EQ(env.skybox->name, c.sky);
  EXPECT_TRUE(env.fog);
  EXPECT_GT(env.fogEnd, env.fogStart);

  Scene* scene = run.rt.FindScene(c.scene);
  ASSERT_TRUE(scene);
  Node* scroller = scene->Find("Scenery/Scroller");
  ASSERT_TRUE(scroller);
  // Sampled over a few passes of the loop: always moving towards the camera (-z) except at the
  // wrap, which jumps back by one chunk length so the identical chunks line up again.
  float previous = scroller->LocalPosition().z, lowest = previous;
  int wraps = 0;
  for (int i = 0; i < 50 * 40; ++i) {
    run.rt.Frame(test::kGameFrame);
    ASSERT_TRUE(run.rt.FindScene(c.scene)) << "the loader left the environment of the progress";
    const float z = scroller->LocalPosition().z;
    if (z > previous + 1.f) {
      ++wraps;
    } else {
      EXPECT_LE(z, previous + 1e-3f) << "the scenery moved away from the plane";
    }
    lowest = std::min(lowest, z);
    previous = z;
  }
  EXPECT_GE(wraps, 1) << "the scenery never recycled its chunks in 40 s";
  EXPECT_GE(lowest, -400.5f) << "the scroll overran one chunk";
  EXPECT_LT(lowest, -350.f);
}

TEST_P(EnvironmentScene, TheWeatherCurtainTurnsOnAndOffOnItsTimer) {
  const EnvCase c = GetParam();
  test::GameRun run;
  PlaceRecord(run, c);
  ASSERT_TRUE(run.rt.LoadSceneNow(c.scene, LoadMode::Single));
  Scene* scene = run.rt.FindScene(c.scene);
  ASSERT_TRUE(scene);
  Node* curtainNode = scene->Find(std::string("Scenery/") + c.curtain);
  ASSERT_TRUE(curtainNode);
  OpenDoor* curtain = curtainNode->GetComponent<OpenDoor>();
  ASSERT_TRUE(curtain);
  ASSERT_FALSE(curtain->systems.empty());
  run.rt.Frame(test::kGameFrame);
  const bool startOpen = curtain->isOpen;
  const int frames = static_cast<int>(curtain->interval / test::kGameFrame) + 3;
  run.Frames(frames);
  EXPECT_NE(curtain->isOpen, startOpen) << "the curtain did not switch after its interval";
  EXPECT_EQ(curtain->systems[0]->IsPlaying(), !curtain->isOpen) << "a closed curtain plays its particles";
}

// Starting in the canyon with a record at level 1 switches to the coast at once; the canyon going
// away must not take the coast's sky and fog with it.
TEST(EnvironmentSwitch, TheNewSceneKeepsItsSkyWhenTheOldOneUnloads) {
  test::GameRun run;
  run.rt.Store().SetString("_playerDataSave", "{\"currentWorldFromPool\":0,\"currentLevelInWorld\":0}");
  ASSERT_TRUE(run.rt.LoadSceneNow("EnvCanyon", LoadMode::Single));
  run.Run(1.0);
  ASSERT_TRUE(run.rt.FindScene("EnvCoast")) << "the loader did not switch to the progress's environment";
  ASSERT_FALSE(run.rt.FindScene("EnvCanyon"));
  const RenderEnvironment& env = RenderWorld::Of(run.rt).Environment();
  ASSERT_TRUE(env.skybox);
  EXPECT_EQ(env.skybox->name, "CoastSky");
  EXPECT_TRUE(env.fog);
}

INSTANTIATE_TEST_SUITE_P(Real, EnvironmentScene,
                         ::testing::Values(EnvCase{"EnvCoast", "CoastSky", "RainShower", 0},
                                           EnvCase{"EnvCanyon", "CanyonSky", "Snowfall", 1}),
                         [](const ::testing::TestParamInfo<EnvCase>& i) { return std::string(i.param.scene); });

}  // namespace
}  // namespace cg
