#pragma once
// The real game booted headless, with what the reward tests need around it: an advertisement
// manager (added when the scene has none yet), the player record, taps on nodes that share a
// name (gift rows) and a way to reach the win screen without flying a whole level.
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/StockData.h"
#include "rewards/DropSystem.h"
#include "services/AdsManager.h"
#include "services/HomeScreen.h"
#include "support/GameRun.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace cg::test {

inline PlayerDataSave& Record() { return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey); }

// The text a label shows; "<none>" without one.
inline std::string TextOf(const Ref<Text>& label) { return label ? label->text : std::string("<none>"); }

inline bool Shown(const Node* node) { return node && node->ActiveInHierarchy(); }
template <class T>
bool Shown(const Ref<T>& ref) {
  if constexpr (std::is_same_v<T, Node>) {
    return Shown(ref.Get());
  } else {
    return ref && ref->GetNode().ActiveInHierarchy();
  }
}

// A weapon of the catalogue by IdName; fails the test when missing.
inline WeaponData* Weapon(std::string_view idName) {
  WeaponData* w = DataManager::I() ? DataManager::I()->FindWeapon(idName) : nullptr;
  EXPECT_NE(w, nullptr) << "the catalogue lists no weapon '" << idName << "'";
  return w;
}

class RewardsRun {
 public:
  RewardsRun() {
    EXPECT_TRUE(run.Boot());
    if (!AdsManager::Current && !run.rt.FindNode("Advertisements")) {
      // The scene does not carry the advertisement services yet: a node like theirs stands in.
      Node* n = run.rt.CreateNode("TestAds");
      HomeScreen* home = n->AddComponent<HomeScreen>();
      AdsManager* ads = n->AddComponent<AdsManager>();
      ads->usedAdsMediator = Ref<HomeScreen>(home);
    }
    run.Run(1.0);  // the local provider initialises and loads its first advertisements
  }

  // Taps the centre of a node's rect as a finger would (for controls whose name is not unique).
  bool TapNode(const Node* node) {
    const UiRect* r = node ? node->GetComponent<UiRect>() : nullptr;
    if (!r || !node->ActiveInHierarchy()) return false;
    const auto corners = r->WorldCorners();
    run.input->Tap((corners[0] + corners[2]) * 0.5f);
    run.Frames(2);
    return true;
  }
  template <class T>
  bool TapNode(const Ref<T>& ref) {
    if constexpr (std::is_same_v<T, Node>) {
      return TapNode(ref.Get());
    } else {
      return ref && TapNode(&ref->GetNode());
    }
  }

  // Long enough for a rewarded advertisement of the local provider to show and pay out.
  void WatchAdvertisement() { run.Run(4.5); }

  // The win screen of an ordinary level as the win sequence shows it, without the level.
  void ShowWin(int levelNumber, float boxProgress, int money) {
    UIController::instance->ShowWinScreen(true, GameController::instance->currentLevel);
    DropSystem::instance->UpdateWinScreenParameters(levelNumber, 0.f, boxProgress, 0, money);
    run.Frames(2);
  }

  bool InMainMenu() const {
    const UIController* ui = UIController::instance.Get();
    return ui && Shown(ui->mainMenu) && !Shown(ui->levelWinScreen);
  }

  GameRun run;
};

}  // namespace cg::test
