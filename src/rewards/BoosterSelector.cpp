/*
 * Offers boosters at a fresh level start and holds the game's time at zero while the panel is
 * open. A status change raises _serial, schedules Open and builds the offer; FillSlot binds each
 * slot's button to TryGetBooster, which runs the booster's effect directly or passes it to an
 * advertisement. OnContinueButton is the way out that restores time and reports the choice to
 * GameController. The slots' nodes double as state: AdButton decides the price at the click,
 * Disabled marks a taken slot, and SkipText permits closing. Delayed calls and rewards carry the
 * serial they were created under, so those of an earlier level are dropped.
 */
#include "rewards/BoosterSelector.h"

#include "combat/GameWeaponSelection.h"
#include "combat/WeaponData.h"
#include "common/CollectionExtension.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "progression/DataManager.h"
#include "progression/PlayerWeaponStockManager.h"
#include "rewards/BoosterItem.h"
#include "rewards/PreGameBoosterData.h"
#include "services/AdsManager.h"
#include "ui/UIController.h"

#include <algorithm>
#include <cctype>

namespace cg {

namespace {

void SetShown(Node* node, bool show) {
  if (node) node->SetActive(show);
}
// For a Node reference the node itself is switched, for a component reference the node that
// carries it. An unset reference is skipped, so a scene may leave parts out.
template <class T>
void SetShown(const Ref<T>& ref, bool show) {
  if constexpr (std::is_same_v<T, Node>) {
    SetShown(ref.Get(), show);
  } else if (T* c = ref.Get()) {
    c->GetNode().SetActive(show);
  }
}
// Reads the node's own switch, not whether its parents are active, so a slot's marks can still be
// read after the panel around it has been hidden.
bool IsShown(const Ref<Node>& ref) { return ref.Get() && ref->ActiveSelf(); }

std::string UpperAscii(std::string text) {
  // The cast to unsigned char is required: passing toupper a negative char is undefined behaviour.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

constexpr size_t kMaxOffer = 3;

}  // namespace

void BoosterSelector::Reflect(Reflector<BoosterSelector>& r) {
  r.Field("BoosterWindow", &BoosterSelector::BoosterWindow).Doc("the panel");
  r.Field("BasicBoosters", &BoosterSelector::BasicBoosters).Doc("basic boosters that may be offered");
  r.Field("BoosterItems", &BoosterSelector::BoosterItems).Doc("the slots, in order (at most three are filled)");
  r.Field("SkipText", &BoosterSelector::SkipText).Doc("caption of the continue control; hidden, the control does nothing");
  r.Field("ContinueControl", &BoosterSelector::ContinueControl).Doc("the continue control");
  r.Field("SkipLabel", &BoosterSelector::SkipLabel).Doc("text of the caption");
  r.Field("FullyAvailableWeaponFrameColor", &BoosterSelector::FullyAvailableWeaponFrameColor);
  r.Field("NotFullyAvailableWeaponFrameColor", &BoosterSelector::NotFullyAvailableWeaponFrameColor);
  r.Field("openDelay", &BoosterSelector::openDelay).Range(0.f, 30.f).Doc("real seconds from the level start to the panel");
  r.Field("noThanksDelay", &BoosterSelector::noThanksDelay).Range(0.f, 60.f).Doc("real seconds until a player may skip");
  r.Field("noThanksCaption", &BoosterSelector::noThanksCaption).Doc("caption before a booster is taken");
  r.Field("continueCaption", &BoosterSelector::continueCaption).Doc("caption after a booster is taken");
}

void BoosterSelector::Start() {
  Handle<BoosterSelector> self(this);
  if (cg::Button* b = ContinueControl.Get()) {
    _continueSubscription = b->AddListener([self] {
      if (BoosterSelector* s = self.Get()) s->OnContinueButton();
    });
  }
  StartRoutine(SubscribeWhenControllerExists());
}

void BoosterSelector::OnDestroy() {
  // A zero id means the routine was still waiting for a controller, so there is nothing to
  // unsubscribe.
  if (GameController* gc = GameController::instance.Get(); gc && _statusSubscription) {
    gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  }
  if (cg::Button* b = ContinueControl.Get(); b && _continueSubscription) b->RemoveListener(_continueSubscription);
}

// The controller may not exist yet when Start runs, so this looks again every frame and subscribes
// once it appears.
Routine BoosterSelector::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  Handle<BoosterSelector> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
    if (BoosterSelector* s = self.Get()) s->OnGameStatusChanged(inGame, isRevival);
  });
}

// A matching serial is not enough, because the serial changes at the next fresh start and not when
// a level ends; inGame and matchOver cover the time in between.
bool BoosterSelector::SameLevel(int serial) const {
  const GameController* gc = GameController::instance.Get();
  return serial == _serial && gc && gc->inGame && !gc->matchOver;
}

bool BoosterSelector::IsOpen() const { return IsShown(BoosterWindow); }

void BoosterSelector::OnGameStatusChanged(bool inGame, bool isRevival) {
  // A revival continues a level whose booster choice is already past, so it neither raises the
  // serial nor reopens the panel.
  if (!inGame || isRevival) return;
  // If level start 1 is followed by start 2 before openDelay has run out, the first delayed call
  // still carries 1, fails SameLevel and leaves the opening to the second.
  const int serial = ++_serial;
  Handle<BoosterSelector> self(this);
  GetRuntime().Tweens().DelayedCall(
      openDelay,
      [self, serial] {
        if (BoosterSelector* s = self.Get()) s->Open(serial);
      },
      true, Handle<Object>(this));
  // Has to come after the serial is raised, because FillSlot copies _serial into the button
  // handlers; with the old value their rewards would be refused.
  BuildOffer();
}

void BoosterSelector::Open(int serial) {
  // The level this panel was meant for has ended (or the booster choice was made another way).
  const GameController* gc = GameController::instance.Get();
  // SameLevel is false without a controller, so gc is not null by the time it is dereferenced.
  if (!SameLevel(serial) || gc->isBoosterSelected) return;
  // The caption may still be showing from the previous level, and OnContinueButton would then
  // accept a press at once.
  SetShown(SkipText, false);
  SetShown(BoosterWindow, true);
  GetRuntime().GetTime().SetTimeScale(0.f);
  // Comes after the window is shown, since rows that are inactive in the hierarchy are skipped.
  UpdateTextSize();
  Handle<BoosterSelector> self(this);
  // This wait has to run on real time, because the time scale is already 0. If a booster is taken
  // first, the caption is showing by then, and the callback leaves its continue text alone.
  GetRuntime().Tweens().DelayedCall(
      noThanksDelay,
      [self, serial] {
        BoosterSelector* s = self.Get();
        if (!s || s->_serial != serial || !s->IsOpen() || IsShown(s->SkipText)) return;
        s->ShowSkip(s->noThanksCaption);
      },
      true, Handle<Object>(this));
}

void BoosterSelector::ShowSkip(const std::string& caption) {
  if (Text* label = SkipLabel.Get()) label->text = caption;
  SetShown(SkipText, true);
}

void BoosterSelector::BuildOffer() {
  offer.clear();
  std::vector<ScriptableIdNameObject*> weapons;
  DataManager* data = DataManager::I();
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (data && stock) {
    for (size_t i = 1; i < data->AllWeapons.size(); ++i) {
      WeaponData* w = data->AllWeapons[i].Get();
      if (w && stock->IsAcquirableOrAvailable(*w)) weapons.push_back(w);
    }
  }
  std::vector<ScriptableIdNameObject*> candidates;
  // Weapons are cut to kMaxOffer before the basic boosters join, so a long weapon list does not
  // crowd them out. With ten eligible weapons and three basic boosters, the second shuffle draws 3
  // from 6 candidates instead of 3 from 13.
  for (ScriptableIdNameObject* w : CollectionExtension::Shuffled(weapons)) {
    if (candidates.size() == kMaxOffer) break;
    candidates.push_back(w);
  }
  for (const AssetRef<PreGameBoosterData>& b : BasicBoosters) {
    if (b) candidates.push_back(b.Get());
  }
  for (ScriptableIdNameObject* c : CollectionExtension::Shuffled(candidates)) {
    if (offer.size() == kMaxOffer) break;
    offer.push_back(c);
  }
  for (size_t i = 0; i < BoosterItems.size(); ++i) {
    BoosterItem* slot = BoosterItems[i].Get();
    if (!slot) continue;
    // Fewer candidates than slots (thin content) leave the remaining slots empty, not unreadable.
    FillSlot(*slot, i < offer.size() ? offer[i] : nullptr);
  }
}

// Refills a slot for the current level. A null item fails both casts below, which leaves the
// button without a listener.
void BoosterSelector::FillSlot(BoosterItem& slot, ScriptableIdNameObject* item) {
  SetShown(slot.Active, true);
  SetShown(slot.Disabled, false);
  cg::Button* button = slot.Button.Get();
  // Slots are reused at every fresh start; without this, one click would also run the handlers
  // bound for earlier levels.
  if (button) button->RemoveAllListeners();
  Handle<BoosterSelector> self(this);
  Handle<BoosterItem> slotHandle(&slot);
  const int serial = _serial;

  if (auto* weapon = dynamic_cast<WeaponData*>(item)) {
    SetShown(slot.BonusHorizontalList, false);
    if (Image* icon = slot.Icon.Get()) {
      icon->sprite = weapon->visualSprite;
      icon->color = Color::White();
      icon->SetNativeSize();
      icon->GetNode().SetLocalScale(glm::vec3(0.5f));
    }
    PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
    const bool owned = stock && stock->IsAvailable(*weapon);
    SetShown(slot.TryItText, !owned);
    SetShown(slot.AdButton, !owned);
    SetShown(slot.FreeButton, owned);
    SetShown(slot.GunNameText, owned);
    if (Text* name = slot.GunNameText.Get()) name->text = UpperAscii(weapon->DisplayName);
    if (Image* frame = slot.SubFrame.Get()) {
      frame->color = owned ? FullyAvailableWeaponFrameColor : NotFullyAvailableWeaponFrameColor;
    }
    if (!button) return;
    button->AddListener([self, slotHandle, weapon, serial] {
      BoosterSelector* s = self.Get();
      if (!s) return;
      // This action may run long after the click, when an advertisement ends, so it resolves the
      // selector again and rechecks the level.
      s->TryGetBooster(slotHandle.Get(), [self, slotHandle, weapon, serial] {
        BoosterSelector* again = self.Get();
        // A reward that arrives after its level ended has nothing left to boost.
        if (!again || !again->SameLevel(serial)) return;
        again->OnBoosterActivation(slotHandle.Get());
        if (GameWeaponSelection* selection = GameWeaponSelection::I()) selection->AddWeaponToList(weapon);
      });
    });
    return;
  }

  if (auto* booster = dynamic_cast<PreGameBoosterData*>(item)) {
    SetShown(slot.AdButton, false);
    SetShown(slot.GunNameText, false);
    SetShown(slot.TryItText, false);
    SetShown(slot.FreeButton, true);
    SetShown(slot.BonusHorizontalList, true);
    if (Image* icon = slot.Icon.Get()) {
      icon->sprite = booster->Icon;
      icon->SetNativeSize();
      icon->GetNode().SetLocalScale(glm::vec3(booster->IconScale));
      icon->color = booster->IconColor;
    }
    if (Image* frame = slot.SubFrame.Get()) frame->color = booster->SubFrameColor;
    for (const Ref<Text>& t : slot.BonusListTexts) {
      if (Text* label = t.Get()) label->color = booster->TextColor;
    }
    if (!slot.BonusListTexts.empty()) {
      if (Text* name = slot.BonusListTexts[0].Get()) name->text = booster->DisplayName;
    }
    // Index 1 is left as authored, and a list with fewer than three texts shows no value.
    if (slot.BonusListTexts.size() > 2) {
      if (Text* value = slot.BonusListTexts[2].Get()) value->text = std::to_string(booster->Value);
    }
    if (!button) return;
    button->AddListener([self, slotHandle, booster, serial] {
      BoosterSelector* s = self.Get();
      if (!s) return;
      s->TryGetBooster(slotHandle.Get(), [self, slotHandle, booster, serial] {
        BoosterSelector* again = self.Get();
        if (!again || !again->SameLevel(serial)) return;
        again->OnBoosterActivation(slotHandle.Get());
        GameController* gc = GameController::instance.Get();
        if (!gc) return;
        // Value is an amount for health but a percentage for the other two: 20 adds 20 to maximum
        // health, or 20 percent to damage or fire rate.
        switch (booster->Stat) {
          case UpgradeStat::Health: gc->AddMaxHealth(booster->Value); break;
          case UpgradeStat::Damage: gc->AddDamagePercent(static_cast<float>(booster->Value)); break;
          case UpgradeStat::FireRate: gc->AddFireRatePercent(static_cast<float>(booster->Value)); break;
        }
      });
    });
  }
}

// A free booster closes the panel within this call: success reaches OnBoosterActivation, which
// shows the caption, and OnContinueButton then finds it visible. With an advertisement whose
// reward comes later, the panel closes at once if the caption was already showing, and otherwise
// stays open until the reward or the player's next press. Without an advertisement manager nothing
// is granted.
void BoosterSelector::TryGetBooster(BoosterItem* slot, std::function<void()> success) {
  if (slot && IsShown(slot->AdButton)) {
    if (AdsManager* ads = AdsManager::Current.Get()) {
      ads->TryShowRewardedVideo(std::move(success), "upgrade", "", "", "");
    } else {
      Log::Warning("BoosterSelector: no advertisement manager in the scene; the booster is not given");
    }
  } else if (success) {
    success();
  }
  OnContinueButton();
}

void BoosterSelector::OnBoosterActivation(BoosterItem* slot) {
  for (const Ref<BoosterItem>& ref : BoosterItems) {
    if (BoosterItem* s = ref.Get()) {
      // This is what makes further boosters cost an advertisement, since TryGetBooster looks at
      // this mark when a slot is clicked. It applies to basic boosters and owned weapons too.
      SetShown(s->AdButton, true);
      SetShown(s->FreeButton, false);
    }
  }
  if (slot) {
    SetShown(slot->Active, false);
    SetShown(slot->Disabled, true);
  }
  ShowSkip(continueCaption);
  // Missing slots count as taken. A slot left without an item keeps Disabled hidden, so with two
  // offers for three slots this stays false and the player closes the panel with the control.
  const bool allTaken = std::all_of(BoosterItems.begin(), BoosterItems.end(), [](const Ref<BoosterItem>& ref) {
    const BoosterItem* s = ref.Get();
    return !s || IsShown(s->Disabled);
  });
  if (allTaken) OnContinueButton();
}

void BoosterSelector::OnContinueButton() {
  // A reward arriving after the panel closed must not resume a pause window's frozen time.
  if (!IsShown(SkipText) || !IsOpen()) return;
  // Hiding the panel first makes a repeated call harmless: when the last slot is taken for free,
  // OnBoosterActivation closes the panel and the call at the end of TryGetBooster returns at the
  // check above.
  SetShown(BoosterWindow, false);
  if (UIController* ui = UIController::instance.Get()) ui->ShowGameplayMenu();
  if (GameController* gc = GameController::instance.Get()) gc->SetBoosterSelected();
  // Undoes the zero set in Open; the game would stay frozen without it.
  GetRuntime().GetTime().SetTimeScale(1.f);
}

void BoosterSelector::UpdateTextSize() {
  for (const Ref<BoosterItem>& ref : BoosterItems) {
    BoosterItem* s = ref.Get();
    if (s && s->BonusHorizontalList && s->BonusHorizontalList->ActiveInHierarchy()) RebuildLayouts(s->BonusHorizontalList.Get());
  }
}

// Rebuilds the parent even if it has no LayoutGroup, then the descendants that have one, each node
// before its children. Children are pushed in reverse so that the stack hands them back in their
// own order.
void BoosterSelector::RebuildLayouts(Node* parent) {
  if (!parent || !parent->ActiveInHierarchy()) return;
  std::vector<Node*> stack{parent};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n == parent || n->GetComponent<LayoutGroup>()) UiLayout::RebuildImmediate(*n);
    for (auto it = n->Children().rbegin(); it != n->Children().rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace cg
