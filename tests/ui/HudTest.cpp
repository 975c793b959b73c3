// The HUD and screens over a gameplay scene made in code: the level-progress panel, wave markers,
// health bars, damage numbers, the aim target and the lose screen.
#include "flow/FlowTestSupport.h"

#include "app/GameTypes.h"

#include "platform/core/Log.h"
#include "platform/pool/ObjectPool.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiRect.h"
#include "rewards/BonusLevelWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cg::flowtest {
namespace {

// A marker template like the content's: an image with the prize sign (child 0) and the bonus sign
// (child 1).
constexpr Color kCurrentColor{1.f, 0.6f, 0.2f, 1.f};

// Builds the template as a detached tree, so it never counts as a marker itself. The signs are
// created in the order the tests index them, and both start switched off, so a sign seen on a
// clone was switched on by the rebuild.
TemplateRef MarkerTemplate(Runtime& rt, const std::string& name, Color color) {
  Node* root = rt.CreateDetachedNode(name);
  root->AddComponent<UiRect>();
  root->AddComponent<Image>()->color = color;
  for (const char* child : {"PrizeSign", "BonusSign"}) {
    Node* sign = rt.CreateNode(child, root);
    sign->AddComponent<UiRect>();
    sign->SetActive(false);
  }
  return TemplateRef(root);
}

// The code-made scene with every game type registered, so that clones keep their components.
struct Scene : FlowScene {
  // FlowScene is constructed first, so its runtime exists by the time the types are registered.
  explicit Scene(Assets& a) : FlowScene(a) { RegisterGameTypes(rt.Types()); }
};

// Adds the marker row and its templates to the scene. The tests call Start() only afterwards, so
// the controller starts with these fields filled. White, the current colour and the completed
// colour all differ, which lets a marker's tint tell its state.
struct Hud : Scene {
  explicit Hud(Assets& a) : Scene(a) {
    Node* row = rt.CreateNode("Markers", ui->levelCountElement.Get());
    row->AddComponent<UiRect>();
    ui->worldsLevelSpawn = row;
    ui->standardLevelForm = MarkerTemplate(rt, "LevelMarker", Color::White());
    ui->currentLevelForm = MarkerTemplate(rt, "CurrentLevelMarker", kCurrentColor);
    ui->completeLevelColor = Color(0.2f, 0.9f, 0.3f, 1.f);
  }
  // The markers of the last rebuild (the earlier ones are hidden at once and go at the frame's end).
  std::vector<Node*> Markers() const {
    // Right after a rebuild the row still holds the previous markers, switched off; counting all
    // children would give both rows.
    std::vector<Node*> out;
    for (Node* n : ui->worldsLevelSpawn->Children())
      if (n->ActiveSelf()) out.push_back(n);
    return out;
  }
};

// One row of the table. All level numbers are zero-based: progress 13 means the 14th level is
// next. Prize levels count over the whole game, bonus levels within the world, and signs name
// markers 0 to 9.
struct PanelCase {
  int progress, levelInWorld;
  std::vector<int> prizeLevels;   // LevelIndex of the drops' prizes
  std::vector<int> bonusLevels;   // levels of the current world that are bonus levels
  int current;                    // the current marker
  std::vector<int> prizeSigns, bonusSigns;  // markers that show a sign
};

TEST(LevelProgressPanel, MarkersShowCompletedCurrentPrizeAndBonusLevels) {
  const PanelCase cases[] = {
      // P = 0: marker 0 is current; a prize at level 4 is marked on marker 4.
      {0, 0, {4}, {9}, 0, {4}, {9}},
      // P = 13 in the 4th level of its world: markers 0..2 done, 3 current; prizes behind the
      // player's place in the world (i < W) are not marked, nor bonus levels behind it.
      {13, 3, {11, 15}, {2, 6}, 3, {5}, {6}},
      // P = 27: p = 7; no prize sign from 20 on.
      {27, 7, {29}, {8}, 7, {}, {8}},
  };
  for (const PanelCase& c : cases) {
    // Each case gets fresh assets and a fresh scene, so the bonus flags and prizes of one case
    // cannot show up in the next.
    Assets a({10});
    for (int b : c.bonusLevels) a.Level(0, b).IsBonusLevel = true;
    Hud s(a);
    for (int level : c.prizeLevels) {
      DropSystem::Prize prize;
      prize.LevelIndex = level;
      s.drops->prizes.push_back(prize);
    }
    s.Start();
    // Progress is changed after Start(), so the panel has to be rebuilt by hand to pick it up.
    s.Player().levelProgress = c.progress;
    s.Player().currentLevelInWorld = c.levelInWorld;
    s.ui->UpgradeMenuInfo();

    const std::vector<Node*> markers = s.Markers();
    // Must stop the test on a wrong count, since the loop below indexes ten markers.
    ASSERT_EQ(markers.size(), 10u) << c.progress;
    for (int i = 0; i < 10; ++i) {
      Node* m = markers[static_cast<size_t>(i)];
      EXPECT_EQ(m->Name(), "Level" + std::to_string(i + 1));
      // Done levels are tinted, the current one is a copy of its own template, the rest are plain.
      const Color tint = m->GetComponent<Image>()->color;
      const Color expected = i < c.current ? s.ui->completeLevelColor : i == c.current ? kCurrentColor : Color::White();
      EXPECT_EQ(tint, expected) << "P=" << c.progress << " marker " << i;
      // With progress 13 the row stands for levels 10 to 19: the prize at 15 belongs on marker 5,
      // while the one at 11 would fall on marker 1, behind the current marker 3, and stays
      // unmarked.
      const bool prize = std::find(c.prizeSigns.begin(), c.prizeSigns.end(), i) != c.prizeSigns.end();
      const bool bonus = std::find(c.bonusSigns.begin(), c.bonusSigns.end(), i) != c.bonusSigns.end();
      EXPECT_EQ(m->Child(0)->ActiveSelf(), prize) << "prize sign, P=" << c.progress << " marker " << i;
      EXPECT_EQ(m->Child(1)->ActiveSelf(), bonus) << "bonus sign, P=" << c.progress << " marker " << i;
    }
  }
}

TEST(LevelProgressPanel, RebuildingReplacesTheRow) {
  Assets a({10});
  Hud s(a);
  s.Start();
  s.Player().levelProgress = 13;
  s.ui->UpgradeMenuInfo();
  ASSERT_EQ(s.Markers().size(), 10u);
  // Progress 13 lies in the second block of ten, so the ends read 10 and 20, and the one-based
  // label reads 14.
  EXPECT_EQ(s.ui->lvlStart->text, "10");
  EXPECT_EQ(s.ui->lvlEnd->text, "20");
  EXPECT_EQ(s.ui->levelNum->text, "Lvl 14");
  // Rebuilding replaces the row rather than adding to it.
  s.ui->UpgradeMenuInfo();
  // ChildCount() includes hidden nodes, so the old row has to be gone before counting; that takes
  // the end of a frame.
  s.Frame();
  EXPECT_EQ(s.ui->worldsLevelSpawn->ChildCount(), 10u);
}

// A world of fewer than ten levels: the markers past its end show no bonus sign instead of reading
// past the world's list.
TEST(LevelProgressPanel, AShortWorldShowsNoBonusSignPastItsEnd) {
  Assets a({3});
  // The flag sits on the world's last level, so marker 2 tests the last valid index and marker 3
  // the first one beyond it.
  a.Level(0, 2).IsBonusLevel = true;
  Hud s(a);
  s.Start();
  s.ui->UpgradeMenuInfo();
  const auto markers = s.Markers();
  ASSERT_EQ(markers.size(), 10u);
  EXPECT_TRUE(markers[2]->Child(1)->ActiveSelf());
  for (size_t i = 3; i < 10; ++i) EXPECT_FALSE(markers[i]->Child(1)->ActiveSelf()) << i;
}

TEST(DamageNumbers, RoundHalvesToTheEvenNeighbour) {
  Assets a({1});
  Scene s(a);
  // The number shown is ten times the damage, with halves going to the even side: 1.25 gives 12.5
  // and shows 12, while 0.35 gives 3.5 and shows 4. Plain rounding up would show 13 for the first.
  const std::pair<float, const char*> cases[] = {{1.26f, "13"}, {1.25f, "12"}, {0.04f, "0"}, {0.35f, "4"},
                                                 {0.45f, "4"},  {2.5f, "25"},  {0.f, "0"},   {123.4f, "1234"}};
  for (const auto& [damage, shown] : cases) EXPECT_EQ(s.ui->DamageTextFor(damage), shown) << damage;
}

TEST(DamageNumbers, FloatUpFadeAndGoBackToThePool) {
  Assets a({1});
  Scene s(a);
  Node* form = s.rt.CreateDetachedNode("DamageNumber");
  form->AddComponent<UiRect>();
  form->AddComponent<CanvasGroup>();
  // Two labels, a shadow and the value, which must both carry the same text.
  for (const char* n : {"Shadow", "Value"}) s.rt.CreateNode(n, form)->AddComponent<Text>();
  s.ui->damageTextPrefab = TemplateRef(form);
  s.camera->GetNode().SetTag("MainCamera");
  s.Start();
  s.ui->gameplayMenu->SetActive(true);

  const glm::vec3 ahead = s.camera->GetNode().Position() + s.camera->GetNode().Forward() * 10.f;
  s.ui->SpawnDamageText(ahead, 1.26f);
  std::vector<Node*> numbers;
  // Matches part of the name, so the search does not depend on a clone's name being exactly the
  // template's.
  for (Node* n : s.ui->gameplayMenu->Children())
    if (n->Name().find("DamageNumber") != std::string::npos) numbers.push_back(n);
  ASSERT_EQ(numbers.size(), 1u);
  Node* number = numbers[0];
  EXPECT_TRUE(s.rt.Pool().IsPooled(number));
  for (Node* label : number->Children()) EXPECT_EQ(label->GetComponent<Text>()->text, "13");
  CanvasGroup* group = number->GetComponent<CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  const glm::vec3 start = number->LocalPosition();

  s.Seconds(0.36);  // the fade started at 0.25 s and runs 0.25 s
  // At 0.36 s the fade has run 0.11 of its 0.25 s, so the alpha should be about 0.56; the
  // tolerance allows for whole frames.
  EXPECT_NEAR(group->alpha, 1.f - (0.36f - 0.25f) / 0.25f, 0.1f);
  EXPECT_GT(number->LocalScale().x, 1.f);
  s.Seconds(0.2);
  // The node is switched off but not destroyed, so its pointer stays readable and its last
  // position still shows the full path of 50 left and 100 up.
  EXPECT_FALSE(number->ActiveSelf()) << "handed back to the pool after the 0.5 s move";
  EXPECT_NEAR(number->LocalPosition().x - start.x, -50.f, 1.f);
  EXPECT_NEAR(number->LocalPosition().y - start.y, 100.f, 1.f);
}

TEST(HealthBars, PlayerFillIsTheShareOfHealthLeft) {
  Assets a({1});
  Scene s(a);
  s.Start();
  // The third case has a maximum of 0: the bar must read empty instead of dividing by it.
  const struct {
    float max, current, fill;
  } cases[] = {{500.f, 250.f, 0.5f}, {500.f, 500.f, 1.f}, {0.f, 10.f, 0.f}, {400.f, 100.f, 0.25f}};
  for (const auto& c : cases) {
    s.ui->ControlHealthBar(c.max, c.current);
    EXPECT_FLOAT_EQ(s.ui->playerHealthFill->fillAmount, c.fill) << c.max << " " << c.current;
  }
}

TEST(HealthBars, TheTrailLingersAfterAHitAndFollowsAGainAtOnce) {
  Assets a({1});
  Scene s(a);
  Image* trail = s.rt.CreateNode("Trail", s.ui->gameplayMenu.Get())->AddComponent<Image>();
  s.ui->playerHealthTrail = trail;
  s.ui->healthTrailSpeed = 0.5f;
  s.Start();
  // Starts from a full bar, so the trail has a known place to fall from.
  s.ui->ControlHealthBar(100.f, 100.f);
  s.Frame();
  EXPECT_FLOAT_EQ(trail->fillAmount, 1.f);
  s.ui->ControlHealthBar(100.f, 60.f);
  s.Seconds(0.4);  // 0.5 bar lengths per second: 0.2 of the 0.4 lost
  EXPECT_NEAR(trail->fillAmount, 0.8f, 0.03f);
  // The remaining 0.2 takes 0.4 s at this speed; the longer wait also checks that the trail stops
  // at the fill and does not run below it.
  s.Seconds(1.0);
  EXPECT_FLOAT_EQ(trail->fillAmount, 0.6f);
  s.ui->ControlHealthBar(100.f, 90.f);
  // One frame is enough on the way up. At the falling speed the 0.3 gained would take 0.6 s.
  s.Frame();
  EXPECT_FLOAT_EQ(trail->fillAmount, 0.9f);
}

TEST(HealthBars, EnemyBarWithoutEnemiesOrWaveHealthIsEmptyNotDivided) {
  Assets a({1});
  a.withWaveDirector = true;
  Scene s(a);
  Image* fill = s.rt.CreateNode("EnemyFill", s.ui->gameplayMenu.Get())->AddComponent<Image>();
  s.ui->enemyHealthFill = fill;
  s.Start();
  // Starts away from 0, so the result proves that the call wrote the bar; a NaN from 0 / 0 would
  // fail the comparison as well.
  fill->fillAmount = 0.7f;
  s.ui->ControlEnemyHealthBar();
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.f);
}

TEST(WaveMarkers, CreatedFromThePoolFilledPerWaveAndHandedBack) {
  Assets a({1});
  Scene s(a);
  Node* form = s.rt.CreateDetachedNode("WaveMarker");
  form->AddComponent<UiRect>();
  s.rt.CreateNode("Filled", form)->AddComponent<UiRect>();
  // The marker's "Filled" child is what shows a finished wave, and the pool keeps its count under
  // this template node.
  s.ui->skullPrefab = TemplateRef(form);
  Node* content = s.rt.CreateNode("Skulls", s.ui->gameplayMenu.Get());
  content->AddComponent<UiRect>();
  s.ui->skullContent = content;
  s.Start();

  s.ui->CreateSkulls(3);
  ASSERT_EQ(s.ui->sks.size(), 3u);
  for (const auto& m : s.ui->sks) {
    // Two different questions: m.node asks whether the marker has a node, m itself whether its
    // wave is done.
    ASSERT_TRUE(m.node);
    EXPECT_FALSE(m) << "not done yet";
    EXPECT_EQ(m.node->Parent(), content);
    EXPECT_FALSE(m.node->FindDescendant("Filled")->ActiveSelf());
  }
  // Waves are zero-based, so this fills the second of the three markers.
  s.ui->ShowSkull(1);
  s.ui->ShowSkull(7);  // no such wave: ignored
  s.ui->ShowSkull(-1);
  EXPECT_FALSE(s.ui->sks[0].node->FindDescendant("Filled")->ActiveSelf());
  EXPECT_TRUE(s.ui->sks[1].node->FindDescendant("Filled")->ActiveSelf());
  EXPECT_TRUE(s.ui->sks[1]);
  EXPECT_FALSE(s.ui->sks[0]);
  // Taken before ClearSkulls() empties the list; the pool keeps the node, so the pointer remains
  // usable afterwards.
  Node* second = s.ui->sks[1].node.Get();
  s.ui->ClearSkulls();
  EXPECT_TRUE(s.ui->sks.empty());
  EXPECT_FALSE(second->ActiveSelf());
  EXPECT_EQ(s.rt.Pool().WaitingCount(form), 3u);
  // A new level takes the same markers back, empty again.
  s.ui->CreateSkulls(2);
  // The marker filled earlier is among those waiting in the pool, so the fill has to be reset on
  // the way out or back.
  EXPECT_FALSE(s.ui->sks[0].node->FindDescendant("Filled")->ActiveSelf());
  EXPECT_FALSE(s.ui->sks[1].node->FindDescendant("Filled")->ActiveSelf());
}

TEST(AimTarget, ShowsTheWeaponsPictureAndItsCooldownFill) {
  Assets a({1});
  // The index picks a child of the aim node: 1 is the ring, 0 the cross.
  a.weapon->aimImageIndex = 1;
  Scene s(a);
  Node* aim = s.rt.CreateNode("Aim", s.ui->gameplayMenu.Get());
  aim->AddComponent<UiRect>();
  s.rt.CreateNode("Cross", aim)->AddComponent<Image>();
  Image* ring = s.rt.CreateNode("Ring", aim)->AddComponent<Image>();
  // Only a filled image can serve as the cooldown display; the cross is left at its default type
  // for the opposite case below.
  ring->imageType = Image::Type::Filled;
  s.ui->target = aim;
  s.Start();

  s.ui->OnGameStateChange(true, false);
  EXPECT_FALSE(aim->Child(0)->ActiveSelf());
  EXPECT_TRUE(aim->Child(1)->ActiveSelf());
  EXPECT_EQ(s.ui->aimFillImage.Get(), ring);
  // The fill is the share of the cooldown already passed: 0.25 s left of 1 s gives 0.75. A
  // negative rest is held at 1, and a total of 0 counts as ready instead of being divided by.
  const struct {
    float left, total, fill;
  } cases[] = {{0.25f, 1.f, 0.75f}, {1.f, 1.f, 0.f}, {-0.1f, 1.f, 1.f}, {0.3f, 0.f, 1.f}};
  for (const auto& c : cases) {
    s.ui->SetCooldown(c.left, c.total);
    EXPECT_FLOAT_EQ(ring->fillAmount, c.fill) << c.left << "/" << c.total;
  }

  // A weapon whose picture is not a filled image: the cooldown is not shown.
  a.weapon->aimImageIndex = 0;
  // The weapon's new index takes effect through this call, which picks the picture again and drops
  // the ring as the fill image.
  s.ui->OnGameStateChange(true, false);
  EXPECT_FALSE(s.ui->aimFillImage);
  // A mark for the check: a cooldown of 0 would set the ring to 1, so 0.3 surviving means it was
  // not touched.
  ring->fillAmount = 0.3f;
  s.ui->SetCooldown(0.f, 1.f);
  EXPECT_FLOAT_EQ(ring->fillAmount, 0.3f);
}

TEST(AimTarget, FollowsTheTargetsScreenPoint) {
  Assets a({1});
  Scene s(a);
  Node* aim = s.rt.CreateNode("Aim", s.ui->gameplayMenu.Get());
  aim->AddComponent<UiRect>();
  s.ui->target = aim;
  s.Start();
  Node* enemy = s.rt.CreateNode("Enemy");
  // The world offset moves the enemy off the camera's axis, so the expected point is not simply
  // the screen's centre.
  enemy->SetPosition(s.camera->GetNode().Position() + s.camera->GetNode().Forward() * 20.f + glm::vec3(2.f, 1.f, 0.f));
  s.ui->ControlTargetImagePosition(enemy);
  const glm::vec3 screen = s.camera->WorldToScreenPoint(enemy->Position());
  EXPECT_NEAR(aim->Position().x, screen.x, 0.01f);
  EXPECT_NEAR(aim->Position().y, screen.y, 0.01f);
  s.ui->ControlTargetImagePosition(nullptr);  // nothing to follow: left where it is
  EXPECT_NEAR(aim->Position().x, screen.x, 0.01f);
}

TEST(LoseScreen, OffersOneReviveThenOnlyTheMainMenu) {
  Assets a({1});
  Scene s(a);
  s.Start();
  s.gc->isReviveUsed = false;
  // The level is passed zero-based, so 4 is shown as "Level 5".
  s.ui->ShowLoseScreen(true, 4);
  EXPECT_TRUE(s.ui->levelFailScreen->ActiveSelf());
  EXPECT_FALSE(s.ui->gameplayMenu->ActiveSelf());
  EXPECT_EQ(s.ui->levelFailText->text, "Level 5");
  EXPECT_TRUE(s.ui->watchAdAndReviveButtonGroup->ActiveSelf());
  EXPECT_EQ(s.ui->loseScreenGoTomainMenuText->text, "NO, THANKS");

  // The second call comes with the screen still open, so it must refresh the offer and the label
  // and not only open the window.
  s.gc->isReviveUsed = true;
  s.ui->ShowLoseScreen(true, 4);
  EXPECT_FALSE(s.ui->watchAdAndReviveButtonGroup->ActiveSelf());
  EXPECT_EQ(s.ui->loseScreenGoTomainMenuText->text, "MAIN MENU");

  s.ui->ShowLoseScreen(false, 0);
  EXPECT_FALSE(s.ui->levelFailScreen->ActiveSelf());
  EXPECT_TRUE(s.ui->gameplayMenu->ActiveSelf());
}

TEST(PauseWindow, IsRefusedWhileTheHealthIsGone) {
  Assets a({1});
  Scene s(a);
  Node* pause = s.rt.CreateNode("Pause", s.ui->gameplayMenu.Get());
  pause->SetActive(false);
  s.ui->pauseWindow = pause;
  s.Start();
  s.Play();
  s.gc->health = 0.f;
  s.ui->PauseGame(true);
  EXPECT_FALSE(pause->ActiveSelf());
  // A refused pause must not stop time either, or the game would freeze with no window to resume
  // it from.
  EXPECT_FLOAT_EQ(s.rt.GetTime().TimeScale(), 1.f);
  s.gc->health = 10.f;
  s.ui->PauseGame(true);
  EXPECT_TRUE(pause->ActiveSelf());
  EXPECT_FLOAT_EQ(s.rt.GetTime().TimeScale(), 0.f);
  s.ui->PauseGame(false);
  EXPECT_FALSE(pause->ActiveSelf());
  EXPECT_FLOAT_EQ(s.rt.GetTime().TimeScale(), 1.f);
}

TEST(WinScreen, FadesInForALevelAndLeavesTheBonusLevelToItsWindow) {
  Assets a({2});
  a.Level(0, 1).IsBonusLevel = true;
  Scene s(a);
  // The fade works on this group's alpha, so the screen needs one before it is shown.
  s.ui->levelWinScreen->AddComponent<CanvasGroup>();
  Node* bonusNode = s.rt.CreateNode("BonusLevelWindow", s.root);
  BonusLevelWindow* bonus = bonusNode->AddComponent<BonusLevelWindow>();
  Node* bonusWindow = s.rt.CreateNode("Window", bonusNode);
  bonusWindow->SetActive(false);
  bonus->Window = bonusWindow;
  s.ui->moneyInfoBadge = s.rt.CreateNode("Money", s.ui->mainMenu.Get());
  s.Start();
  // Switched off beforehand, so seeing it active later proves that ShowWinScreen() brought it
  // back.
  s.ui->moneyInfoBadge->SetActive(false);

  s.ui->ShowWinScreen(true, &a.Level(0, 0));
  EXPECT_TRUE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_FALSE(bonusWindow->ActiveSelf());
  EXPECT_FALSE(s.ui->levelCountElement->ActiveSelf());
  EXPECT_FALSE(s.ui->gameplayMenu->ActiveSelf());
  EXPECT_TRUE(s.ui->moneyInfoBadge->ActiveSelf());
  CanvasGroup* group = s.ui->levelWinScreen->GetComponent<CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha, 0.f);
  // At 0.3 s the fade must be under way, and after 0.7 s in total it must be finished.
  s.Seconds(0.3);
  EXPECT_GT(group->alpha, 0.f);
  EXPECT_LT(group->alpha, 1.f);
  s.Seconds(0.4);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);

  // Closing needs no level, so null is passed; it also clears the first result before the bonus
  // case.
  s.ui->ShowWinScreen(false, nullptr);
  EXPECT_FALSE(s.ui->levelWinScreen->ActiveSelf());
  s.ui->ShowWinScreen(true, &a.Level(0, 1));
  EXPECT_FALSE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_TRUE(bonusWindow->ActiveSelf());
}

TEST(CloseAllUnimportantScreens, AfterALevelTheHudStaysOff) {
  Assets a({1});
  Scene s(a);
  s.Start();
  s.Play();
  // The order matters: the lose screen is open when the level ends, so the clean-up has to close
  // it with no level running. Closing it with ShowLoseScreen(false, 0) in the lose screen test
  // brings the HUD back, which must not happen here.
  s.ui->ShowLoseScreen(true, 0);
  s.gc->End(false);
  s.ui->CloseAllUnimportantScreens();
  EXPECT_FALSE(s.ui->levelFailScreen->ActiveSelf());
  EXPECT_FALSE(s.ui->levelWinScreen->ActiveSelf());
  EXPECT_FALSE(s.ui->gameplayMenu->ActiveSelf()) << "closing the lose screen must not bring the HUD over the menu";
}

TEST(LevelLabel, ShowsTheOneBasedLevel) {
  Assets a({1});
  Scene s(a);
  s.ui->SetLevelText(0);
  EXPECT_EQ(s.ui->gameLevelText->text, "LVL1");
  // Zero-based 41 becomes 42, written without the space that the menu panel's "Lvl 14" has.
  s.ui->SetLevelText(41);
  EXPECT_EQ(s.ui->gameLevelText->text, "LVL42");
}

}  // namespace
}  // namespace cg::flowtest
