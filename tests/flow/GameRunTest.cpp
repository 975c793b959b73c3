// The shared headless fixture boots the real content to the main menu and its scripted finger
// reaches the menu's start button.
#include "flow/GameController.h"
#include "platform/ui/Button.h"
#include "support/GameRun.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

TEST(GameRun, BootsToTheMainMenuAndTheFingerStartsALevel) {
  test::GameRun run;
  ASSERT_TRUE(run.Boot());
  ASSERT_TRUE(GameController::instance);
  ASSERT_TRUE(UIController::instance);
  EXPECT_FALSE(GameController::instance->inGame);
  ASSERT_TRUE(UIController::instance->startLevelButton);
  const std::string button = UIController::instance->startLevelButton->GetNode().Name();
  ASSERT_TRUE(run.Tap(button)) << "the start button '" << button << "' is visible and reachable";
  EXPECT_TRUE(GameController::instance->inGame);
}

}  // namespace
}  // namespace cg
