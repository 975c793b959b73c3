// The screens of the real game, driven by a scripted finger: start, pause, leave, lose, revive and
// back to the main menu, all through the buttons a player taps.
#include "flow/GameController.h"
#include "flow/PlayerSupportController.h"
#include "level/ZMovementPusherUpdate.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiRect.h"
#include "platform/core/Json.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"
#include "progression/PlayerDataSave.h"
#include "progression/PreferencesManager.h"
#include "progression/SaveManager.h"
#include "support/GameRun.h"
#include "ui/PlaneRendersContainer.h"
#include "ui/UIController.h"
#include "ui/UIToggleButton.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

// Boots the shipped content through GameRun, taps controls by name and checks the resulting
// windows, labels, time scale and saved record. Every test builds its own Hud, so none inherits
// another's progress; StartLevel has to come before Die, because the lose screen belongs to a
// running level. Damage and the aim probe are applied by direct calls, the rest mostly through
// taps and keys. Window checks go through this helper, which counts an empty reference as hidden
// and also looks at the parents, so a window under a switched-off parent is not shown.
bool Shown(const Ref<Node>& node) { return node && node->ActiveInHierarchy(); }

// Boots in the constructor, where only EXPECT can be used because ASSERT returns from the
// function. The accessors dereference the singletons unchecked, so they rely on that boot having
// loaded the scene.
struct Hud {
  Hud() { EXPECT_TRUE(run.Boot()); }
  UIController& Ui() { return *UIController::instance; }
  GameController& Game() { return *GameController::instance; }

  // Presses PLAY and closes the booster choice the way a player does.
  void StartLevel() {
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(run.Tap("StartLevelButton"));
    ASSERT_TRUE(Game().inGame);
    // The booster choice is optional here: if no skip control turns up within 8 s (400 frames),
    // the helper simply goes on to wait for the HUD.
    if (run.RunUntil([&] { return run.Visible("SkipText"); }, 8.0)) {
      ASSERT_TRUE(run.Tap("SkipText"));
    }
    ASSERT_TRUE(run.RunUntil([&] { return Shown(Ui().gameplayMenu); }, 3.0)) << "the HUD comes on";
    run.Run(0.2);
  }
  // Takes the player's health away at once, as a burst of enemy fire would.
  void Die() {
    // One point more than the present health, so the blow is large enough whatever was lost
    // before, also after a revive.
    Game().GetDamage(Game().health + 1.f);
    ASSERT_TRUE(run.RunUntil([&] { return Shown(Ui().levelFailScreen); }, 5.0)) << "the lose screen opens";
  }
  float TimeScale() { return run.rt.GetTime().TimeScale(); }

  test::GameRun run;
};

TEST(HudFlow, TheMainMenuShowsTheProgressPanelAndMoney) {
  Hud h;
  UIController& ui = h.Ui();
  EXPECT_TRUE(Shown(ui.mainMenu));
  EXPECT_TRUE(Shown(ui.levelCountElement));
  EXPECT_TRUE(Shown(ui.moneyInfoBadge));
  EXPECT_FALSE(Shown(ui.gameplayMenu));
  // The record counts finished levels from 0 while the label counts from 1. The first block of ten
  // is labelled 1 to 10, not 0 to 10.
  EXPECT_EQ(ui.levelNum->text, "Lvl 1");
  EXPECT_EQ(ui.lvlStart->text, "1");
  EXPECT_EQ(ui.lvlEnd->text, "10");
  EXPECT_EQ(ui.moneyInfoText->text, std::to_string(SaveManager::instance->GetPlayerDataSave().currentMoney));
  int markers = 0;
  // Children() also returns switched-off nodes, so only the active ones are added up.
  for (Node* n : ui.worldsLevelSpawn->Children()) markers += n->ActiveSelf();
  EXPECT_EQ(markers, 10);
  EXPECT_TRUE(h.run.Visible("PreferencesButton"));
}

TEST(HudFlow, StartPauseResumeAndLeaveThroughTheButtons) {
  Hud h;
  h.StartLevel();
  UIController& ui = h.Ui();
  EXPECT_FALSE(Shown(ui.mainMenu));
  EXPECT_FALSE(ui.startLevelButton->Enabled());
  EXPECT_EQ(ui.gameLevelText->text, "LVL1");
  EXPECT_FLOAT_EQ(ui.playerHealthFill->fillAmount, 1.f);
  EXPECT_FALSE(ui.sks.empty()) << "one wave marker per wave";

  ASSERT_TRUE(h.run.Tap("PauseButton"));
  EXPECT_TRUE(Shown(ui.pauseWindow));
  // The time scale is 0 from here on, so the tap on ResumeButton also proves that input works
  // while game time stands still.
  EXPECT_FLOAT_EQ(h.TimeScale(), 0.f);
  ASSERT_TRUE(h.run.Tap("ResumeButton"));
  EXPECT_FALSE(Shown(ui.pauseWindow));
  EXPECT_FLOAT_EQ(h.TimeScale(), 1.f);

  // The back key (Esc on the desktop) opens and closes the pause window too.
  h.run.input->PressKey(Key::Escape);
  // PressKey only queues the key for the scripted source; unlike Tap it runs no frames, so the
  // test has to.
  h.run.Frames(2);
  EXPECT_TRUE(Shown(ui.pauseWindow));
  h.run.input->PressKey(Key::Escape);
  h.run.Frames(2);
  EXPECT_FALSE(Shown(ui.pauseWindow));

  // Leaving starts from the paused state on purpose: the time scale must be back at 1 in the menu,
  // or the next level would start frozen.
  ASSERT_TRUE(h.run.Tap("PauseButton"));
  ASSERT_TRUE(h.run.Tap("LeaveButton"));
  h.run.Run(0.5);
  EXPECT_FALSE(h.Game().inGame);
  EXPECT_FALSE(Shown(ui.pauseWindow));
  EXPECT_TRUE(Shown(ui.mainMenu));
  EXPECT_FALSE(Shown(ui.gameplayMenu));
  EXPECT_FLOAT_EQ(h.TimeScale(), 1.f);
  EXPECT_TRUE(ui.startLevelButton->Enabled());
  EXPECT_TRUE(ui.sks.empty());
  EXPECT_EQ(SaveManager::instance->GetPlayerDataSave().levelProgress, 0) << "leaving wins nothing";
}

// The aiming finger goes anywhere on the field: apart from its controls, the HUD takes no touch.
TEST(HudFlow, TheHudLeavesTheFieldToTheAimingFinger) {
  Hud h;
  h.StartLevel();
  UiSystem& ui = UiSystem::Of(h.run.rt);
  const glm::vec2 screen(ui.GetScreen().Size());
  int taken = 0;
  std::string where;
  // Samples the middle of the screen in steps of 117 pixels vertically and 108 horizontally on the
  // 1080 by 2340 screen, from y = 351 and x = 54. The paths of whatever is hit are collected for
  // the failure message.
  for (float y = 0.15f; y <= 0.85f; y += 0.05f) {
    for (float x = 0.05f; x <= 0.95f; x += 0.1f) {
      if (Graphic* g = ui.HitTest(screen * glm::vec2(x, y))) {
        ++taken;
        where += " " + g->GetNode().Path();
      }
    }
  }
  EXPECT_EQ(taken, 0) << where;
}

// The aim picture sits where the camera sees the target (the bot and the player both read it).
TEST(HudFlow, TheAimPictureCoversTheTargetsScreenPoint) {
  Hud h;
  h.StartLevel();
  Node* enemy = h.run.rt.CreateNode("Probe");
  Camera* cam = h.Game().cam.Get();
  ASSERT_TRUE(cam);
  // Four units to the side at a distance of 30, so the expected point lies away from the screen's
  // centre.
  enemy->SetPosition(cam->GetNode().Position() + cam->GetNode().Forward() * 30.f + cam->GetNode().Right() * 4.f);
  h.Ui().ControlTargetImagePosition(enemy);
  const UiRect* rect = h.Ui().target->GetComponent<UiRect>();
  const auto c = rect->WorldCorners();
  const glm::vec2 centre = (c[0] + c[2]) * 0.5f;
  glm::vec3 ahead = enemy->Position();
  // The picture leads the target by the player's own movement when there is a mover, so the same
  // offset goes into the expected point. No frame may run between placing the picture and reading
  // this offset.
  if (const PlayerSupportController* d = PlayerSupportController::instance.Get(); d && d->playerMover)
    ahead += d->playerMover->GetDeltaMovement();
  const glm::vec3 expected = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(centre.x, expected.x, 1.f);
  EXPECT_NEAR(centre.y, expected.y, 1.f);
  h.run.Frames(1);
  const auto c2 = rect->WorldCorners();
  EXPECT_NEAR((c2[0].x + c2[2].x) * 0.5f, expected.x, 1.f) << "the layout keeps it there";
}

TEST(HudFlow, LoseReviveThroughAnAdThenLoseAgainAndGoBackToTheMenu) {
  Hud h;
  h.StartLevel();
  UIController& ui = h.Ui();
  h.Die();
  EXPECT_EQ(ui.levelFailText->text, "Level 1");
  EXPECT_TRUE(Shown(ui.watchAdAndReviveButtonGroup));
  EXPECT_EQ(ui.loseScreenGoTomainMenuText->text, "NO, THANKS");
  // Pausing is refused while the health is gone.
  h.Ui().PauseGame(true);
  EXPECT_FALSE(Shown(ui.pauseWindow));

  ASSERT_TRUE(h.run.Tap("ReviveOffer"));
  // GameRun's local ads are in Fill mode by default, so the offer can pay out. The wait is polled
  // because the reward arrives some frames after the tap.
  ASSERT_TRUE(h.run.RunUntil([&] { return !Shown(ui.levelFailScreen); }, 10.0)) << "the ad pays out the revive";
  EXPECT_TRUE(h.Game().inGame);
  EXPECT_NEAR(ui.playerHealthFill->fillAmount, 0.5f, 1e-4f);
  EXPECT_TRUE(Shown(ui.gameplayMenu));
  // The advertisement's card closes on its own; then the HUD is within reach again.
  ASSERT_TRUE(h.run.RunUntil([&] { return h.run.Visible("PauseButton"); }, 15.0));

  h.Die();
  // The one revive of this level is spent, so the offer is gone and the same button now reads
  // differently.
  EXPECT_FALSE(Shown(ui.watchAdAndReviveButtonGroup));
  EXPECT_EQ(ui.loseScreenGoTomainMenuText->text, "MAIN MENU");
  ASSERT_TRUE(h.run.Tap("MenuButton"));
  h.run.Run(0.5);
  EXPECT_FALSE(Shown(ui.levelFailScreen));
  EXPECT_TRUE(Shown(ui.mainMenu));
  EXPECT_FALSE(h.Game().inGame);
}

TEST(HudFlow, DecliningTheReviveReturnsToTheMenu) {
  Hud h;
  h.StartLevel();
  h.Die();
  // The button that returns to the menu is tapped while the revive is still on offer, without an
  // ad in between.
  ASSERT_TRUE(h.run.Tap("MenuButton"));
  h.run.Run(0.5);
  EXPECT_TRUE(Shown(h.Ui().mainMenu));
  EXPECT_TRUE(h.Ui().startLevelButton->Enabled());
}

TEST(HudFlow, PreferencesSwitchesWriteTheRecordAndSave) {
  Hud h;
  ASSERT_TRUE(PreferencesManager::instance);
  // Held by reference, so the check after the tap sees the switch's write without fetching the
  // record again.
  PlayerDataSave& record = SaveManager::instance->GetPlayerDataSave();
  EXPECT_TRUE(record.sound);
  ASSERT_TRUE(h.run.Tap("PreferencesButton"));
  EXPECT_TRUE(Shown(h.Ui().preferencesWindow));
  UIToggleButton* sound = PreferencesManager::instance->sound.Get();
  ASSERT_TRUE(sound);
  EXPECT_TRUE(sound->IsOn());
  ASSERT_TRUE(h.run.Tap("SoundSwitch"));
  EXPECT_FALSE(sound->IsOn());
  EXPECT_FALSE(record.sound);
  EXPECT_FALSE(PreferencesManager::SoundOn());
  // Reads the text in the store rather than the record in memory, which would look right even if
  // nothing had been saved.
  const std::optional<Json> stored = ParseJson(h.run.rt.Store().GetString(kPlayerDataSaveKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("sound"), false) << "saved at once";
  EXPECT_EQ(stored->at("music"), true);
  ASSERT_TRUE(h.run.Tap("DoneButton"));
  EXPECT_FALSE(Shown(h.Ui().preferencesWindow));
  // The back key closes the window too.
  ASSERT_TRUE(h.run.Tap("PreferencesButton"));
  h.run.input->PressKey(Key::Escape);
  h.run.Frames(2);
  EXPECT_FALSE(Shown(h.Ui().preferencesWindow));
}

TEST(HudFlow, EveryPlaneHasAPictureAndTheUpgradeButtonShowsTheCurrentOne) {
  Hud h;
  PlaneRendersContainer* renders = PlaneRendersContainer::I();
  ASSERT_TRUE(renders);
  const std::string& plane = SaveManager::instance->GetPlayerDataSave().currentPlaneKey;
  ASSERT_TRUE(renders->HasTexture(plane));
  // Compares pointers: the button must show the very texture the container holds, not merely an
  // equal picture.
  EXPECT_EQ(h.Ui().upgradeButtonIcon->texture, std::static_pointer_cast<Texture>(renders->GetTexture(plane)));
  EXPECT_EQ(renders->GetTexture(plane)->Width(), 512);
}

}  // namespace
}  // namespace cg
