/*
 * Keeps the level's weapon list and the bar in step by index: entry i is drawn in slot i. A level
 * start rebuilds the list around the base weapon, and AddWeaponToList appends limited ones. Level
 * start, slot taps and the fallback from an empty weapon all go through SelectWeapon, which hands
 * the weapon to the player data and redraws the bar. Fire spends shots and starts a timed refill
 * at zero. A refill can outlast the list it was started for, so it finds its entry again by index
 * and serial.
 */
#include "combat/GameWeaponSelection.h"

#include "combat/GameWeaponTableItem.h"
#include "combat/ShootingSystem.h"
#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "platform/scene/Runtime.h"
#include "platform/tween/TweenEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"

#include <string>

namespace cg {

namespace {
// The icon is drawn at its sprite's size and then shown at half of it.
constexpr float kIconScale = 0.5f;
}  // namespace

void GameWeaponSelection::Reflect(Reflector<GameWeaponSelection>& r) {
  r.Field("TableContent", &GameWeaponSelection::TableContent).Doc("parent of the slots");
  r.Field("GameWeaponTableItems", &GameWeaponSelection::GameWeaponTableItems).Doc("the slots, in bar order");
  r.Field("NormalAmmoColor", &GameWeaponSelection::NormalAmmoColor).Doc("shot counter while the weapon has shots");
  r.Field("NoAmmoColor", &GameWeaponSelection::NoAmmoColor).Doc("shot counter during a refill");
}

void GameWeaponSelection::Start() {
  // Just the instance that I() returns subscribes and draws; another copy in the scene stays idle.
  if (I() != this) return;
  if (GameController* gc = GameController::instance.Get()) {
    Handle<GameWeaponSelection> self(this);
    _statusSubscription = gc->GameStatusChanged.Subscribe([self](bool inGame, bool isRevival) {
      if (GameWeaponSelection* s = self.Get()) s->OnGameStatusChanged(inGame, isRevival);
    });
  } else {
    Log::Warning("GameWeaponSelection: no GameController in the scene; the weapon bar will not reset at level start");
  }
  // With an empty list this hides the content of the slots, while slot 0 is highlighted because
  // _selectedWeaponIndex starts at 0.
  UpdateTable();
}

void GameWeaponSelection::OnDestroy() {
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  SingletonMono<GameWeaponSelection>::OnDestroy();
}

GameWeaponTableItem* GameWeaponSelection::Slot(int index) const {
  // Null stands for an index off the bar as well as for an unset slot reference, so callers need
  // one test.
  if (index < 0 || index >= SlotCount()) return nullptr;
  return GameWeaponTableItems[static_cast<size_t>(index)].Get();
}

void GameWeaponSelection::ShowCount(int slotIndex, int count, const Color& color) const {
  GameWeaponTableItem* slot = Slot(slotIndex);
  Text* text = slot ? slot->BulletsCountText.Get() : nullptr;
  if (!text) return;
  text->text = std::to_string(count);
  text->color = color;
}

void GameWeaponSelection::OnGameStatusChanged(bool inGame, bool) {
  // The bar sits beside the HUD rather than inside it, so it follows the level itself.
  if (Node* table = TableContent.Get()) table->SetActive(inGame);
  // Leaving a level hides the bar but keeps the list, which can still be read afterwards.
  if (!inGame) return;
  // The old entries go before the catalogue is checked, so a missing base weapon leaves an empty
  // bar and not the last level's weapons.
  _gameWeapons.clear();
  UpdateTable();
  const DataManager* data = DataManager::I();
  if (!data || data->AllWeapons.empty() || !data->AllWeapons[0]) {
    Log::Warning("GameWeaponSelection: the catalogue has no base weapon; the weapon bar stays empty");
    return;
  }
  // The serial counts on across levels and is not reset with the list; otherwise an old refill
  // could match a new entry at the same index.
  GameWeapon base{data->AllWeapons[0].Get(), true, 0, ++_nextSerial};
  _gameWeapons.push_back(base);
  AddTableItem(base, 0);
  SelectWeapon(0);
}

bool GameWeaponSelection::AddWeaponToList(WeaponData* weaponData) {
  if (!weaponData) return false;
  // The level's list always has room for the base weapon in the bar: content without slots
  // still plays with it, but takes no added weapons.
  const int index = static_cast<int>(_gameWeapons.size());
  if (index >= SlotCount()) {
    Log::Warningf("GameWeaponSelection: the weapon bar has no free slot for '{}' ({} slots, all taken); it is not added",
                  weaponData->IdName, SlotCount());
    return false;
  }
  GameWeapon entry{weaponData, false, weaponData->bulletCount, ++_nextSerial};
  _gameWeapons.push_back(entry);
  AddTableItem(entry, index);
  // A limited weapon already in use stays current; the new one merely gets its slot shown.
  if (_selectedWeaponIndex != 0) {
    UpdateTable();
  } else {
    SelectWeapon(1);
    UpdateTable();  // also when the new weapon could not be selected (no shots): its slot still shows
  }
  return true;
}

bool GameWeaponSelection::AddTableItem(const GameWeapon& gameWeapon, int slotIndex) {
  GameWeaponTableItem* slot = Slot(slotIndex);
  if (!slot) return false;
  if (Image* icon = slot->WeaponIcon.Get()) {
    if (gameWeapon.weaponData && gameWeapon.weaponData->visualSprite) {
      icon->sprite = gameWeapon.weaponData->visualSprite;
      icon->SetNativeSize();
    }
    icon->GetNode().SetLocalScale(glm::vec3(kIconScale));
  }
  if (Text* text = slot->BulletsCountText.Get()) {
    text->GetNode().SetActive(!gameWeapon.IsInfiniteBullets);
    text->text = std::to_string(gameWeapon.BulletsCount);
    text->color = NormalAmmoColor;
  }
  // A full image means ready: a refill starts at 0 and grows to this value.
  if (Image* fill = slot->CooldownFillImage.Get()) fill->fillAmount = 1.f;
  if (Button* button = slot->SelectButton.Get()) {
    // Slots are set up again at each level start. Without this, listeners would pile up and one
    // tap would select several times.
    button->RemoveAllListeners();
    Handle<GameWeaponSelection> self(this);
    // The listener keeps the index, not the weapon, so a tap selects whatever entry holds that
    // place at that moment.
    button->AddListener([self, slotIndex] {
      if (GameWeaponSelection* s = self.Get()) s->SelectWeapon(slotIndex);
    });
  }
  return true;
}

void GameWeaponSelection::SelectWeapon(int index) {
  if (index < 0 || index >= static_cast<int>(_gameWeapons.size())) return;
  const GameWeapon& entry = _gameWeapons[static_cast<size_t>(index)];
  // The endless weapon carries a BulletsCount of 0, so its flag must be tested along with the
  // count or it could not be selected.
  if (!entry.IsInfiniteBullets && entry.BulletsCount <= 0) return;  // refilling
  _selectedWeaponIndex = index;
  GameController* gc = GameController::instance.Get();
  if (gc) {
    gc->playerData().SetCurrentWeapon(entry.weaponData);
    gc->SelectRequiredTurret();
  }
  UpdateTable();
  // This also runs inside Fire when the last shot is spent, so code that calls Fire must expect
  // shooting to be disabled by the time it returns.
  if (ShootingSystem* shooting = ShootingSystem::instance.Get()) shooting->DisableShooting();
}

void GameWeaponSelection::Fire() {
  if (_selectedWeaponIndex < 0 || _selectedWeaponIndex >= static_cast<int>(_gameWeapons.size())) return;
  GameWeapon& entry = _gameWeapons[static_cast<size_t>(_selectedWeaponIndex)];
  if (entry.IsInfiniteBullets) return;
  entry.BulletsCount -= 1;
  ShowCount(_selectedWeaponIndex, entry.BulletsCount, NormalAmmoColor);
  if (entry.BulletsCount <= 0) {
    // The refill must start before SelectWeapon(0), which overwrites the index used here. With one
    // shot left, the count drops to 0, the counter turns to NoAmmoColor, the fill empties and
    // entry 0 becomes current.
    StartWeaponCooldown(_selectedWeaponIndex);
    SelectWeapon(0);
  }
}

void GameWeaponSelection::StartWeaponCooldown(int index) {
  if (index < 0 || index >= static_cast<int>(_gameWeapons.size())) return;
  const GameWeapon& entry = _gameWeapons[static_cast<size_t>(index)];
  const float seconds = entry.weaponData ? entry.weaponData->weaponCooldown : 0.f;
  // Copied because `entry` refers into a vector that may grow or be cleared during the cooldown;
  // the callback must not hold that reference.
  const uint64_t serial = entry.serial;
  ShowCount(index, entry.BulletsCount, NoAmmoColor);
  Handle<GameWeaponSelection> self(this);
  auto refill = [self, index, serial] {
    GameWeaponSelection* s = self.Get();
    if (!s) return;
    // A rebuilt list (level start, revive) no longer holds the entry: its refill has nothing to do.
    if (index >= static_cast<int>(s->_gameWeapons.size())) return;
    GameWeapon& e = s->_gameWeapons[static_cast<size_t>(index)];
    // Say entry 1 had serial 5 when its refill began. After a restart the base weapon gets 6 and a
    // newly added one gets 7 at index 1; 5 differs from 7, so the new weapon's count is left
    // alone.
    if (e.serial != serial) return;
    // Restores the shots without selecting the weapon; the player's current choice stands.
    e.BulletsCount = e.weaponData ? e.weaponData->bulletCount : 0;
    s->ShowCount(index, e.BulletsCount, s->NormalAmmoColor);
  };
  GameWeaponTableItem* slot = Slot(index);
  Image* fill = slot ? slot->CooldownFillImage.Get() : nullptr;
  TweenEngine& tweens = GetRuntime().Tweens();
  // With a fill image, one tween is both the progress display and the timer; otherwise a delayed
  // call waits equally long. Both end in the same refill.
  if (fill) {
    fill->fillAmount = 0.f;
    // Linear easing makes the fill equal the share of time passed: 2 seconds into a 4 second
    // cooldown it shows 0.5.
    tweens.To(fill, [fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 1.f, seconds)
        .SetEase(Ease::Linear)
        .OnComplete(refill);
  } else {
    tweens.DelayedCall(seconds, refill, false, Handle<Object>(this));
  }
}

void GameWeaponSelection::UpdateTable() {
  const int count = static_cast<int>(_gameWeapons.size());
  // Loops over slots, not weapons, so slots past the end of the list are switched off too. With 4
  // slots, 2 weapons and index 1, slots 0 and 1 show content and slot 1 alone is highlighted.
  for (int i = 0; i < SlotCount(); ++i) {
    GameWeaponTableItem* slot = Slot(i);
    if (!slot) continue;
    if (Node* selected = slot->SelectedImage.Get()) selected->SetActive(i == _selectedWeaponIndex);
    if (Node* content = slot->ActiveContent.Get()) content->SetActive(i < count);
  }
}

}  // namespace cg
