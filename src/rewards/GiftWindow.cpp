/*
 * Builds the gift list from the weapon catalogue and the player's stock, and turns rewarded
 * advertisements into weapons. Start binds the two window buttons and settles the badge; Open
 * shows the window and calls ReloadTable, which makes a row per offered weapon and has
 * UpdateTableItem fill it and bind its button. An advertisement's callback changes the stock first
 * and then refreshes the row or the whole table from it, so the rows keep no counts of their own.
 */
#include "rewards/GiftWindow.h"

#include "combat/WeaponData.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "rewards/DropSystem.h"
#include "rewards/GiftTableItem.h"
#include "services/AdsManager.h"
#include "ui/UIController.h"

#include <algorithm>
#include <string>

namespace cg {

namespace {

void SetShown(Node* node, bool show) {
  if (node) node->SetActive(show);
}
// Takes a reference to a node or to a component; for a component, the node that carries it is
// switched. The if constexpr discards the unused branch, so Node is never asked for GetNode. An
// unset reference does nothing.
template <class T>
void SetShown(const Ref<T>& ref, bool show) {
  if constexpr (std::is_same_v<T, Node>) {
    SetShown(ref.Get(), show);
  } else if (T* c = ref.Get()) {
    c->GetNode().SetActive(show);
  }
}

// Children leave the layout at once; the objects themselves go at the end of the frame.
void ClearChildren(Node* parent) {
  if (!parent) return;
  const std::vector<Node*> children = parent->Children();
  for (Node* child : children) {
    child->SetActive(false);
    parent->GetRuntime().Destroy(child);
  }
}

// Callers grant the weapon before this, so without a DropSystem only the confirmation is missing.
void ShowWeaponReceived(WeaponData* weapon) {
  if (DropSystem* drops = DropSystem::instance.Get()) drops->ShowGiveWeaponWindow(weapon);
}

}  // namespace

void GiftWindow::Reflect(Reflector<GiftWindow>& r) {
  r.Field("Window", &GiftWindow::Window).Doc("root of the window");
  r.Field("NewGiftsBadge", &GiftWindow::NewGiftsBadge).Doc("count of new gifts; its parent is the menu badge");
  r.Field("TableContent", &GiftWindow::TableContent).Doc("parent of the rows");
  r.Field("TableItemPrefab", &GiftWindow::TableItemPrefab).Doc("a row (GiftTableItem)");
  r.Field("DisabledItemPrefab", &GiftWindow::DisabledItemPrefab).Doc("a placeholder row");
  r.Field("AdsProgressMarkPrefab", &GiftWindow::AdsProgressMarkPrefab).Doc("one advertisement mark (an image)");
  r.Field("WatchedAdMarkColor", &GiftWindow::WatchedAdMarkColor);
  r.Field("NotWatchedAdMarkColor", &GiftWindow::NotWatchedAdMarkColor);
  r.Field("OpenButton", &GiftWindow::OpenButton).Doc("the menu's gift button");
  r.Field("CloseButton", &GiftWindow::CloseButton).Doc("the window's close button");
  r.Field("MenuButton", &GiftWindow::MenuButton).Doc("the gift button, shown while the main menu is");
  r.Field("placeholderRows", &GiftWindow::placeholderRows).Range(0, 20).Doc("placeholders after the rows");
}

// The listeners hold a handle instead of a plain pointer, so a tap after the window is destroyed
// finds null and does nothing. Each subscription id is kept with its button for OnDestroy.
void GiftWindow::Start() {
  Handle<GiftWindow> self(this);
  if (Button* b = OpenButton.Get()) {
    _bindings.push_back({Handle<Button>(b), b->AddListener([self] {
                           if (GiftWindow* w = self.Get()) w->Open();
                         })});
  }
  if (Button* b = CloseButton.Get()) {
    _bindings.push_back({Handle<Button>(b), b->AddListener([self] {
                           if (GiftWindow* w = self.Get()) w->Close();
                         })});
  }
  // Must come before UpdateBadge: on a store's first start it sets the count that the badge reads.
  CheckFirstUpdate();
  UpdateBadge();
}

// Polls the main menu instead of being told about changes, and calls SetActive only when the state
// differs. With no UIController or no menu set, the button is hidden.
void GiftWindow::LateUpdate() {
  Node* button = MenuButton.Get();
  if (!button) return;
  const UIController* ui = UIController::instance.Get();
  const Node* menu = ui ? ui->mainMenu.Get() : nullptr;
  const bool show = menu && menu->ActiveInHierarchy();
  if (button->ActiveSelf() != show) button->SetActive(show);
}

void GiftWindow::OnDestroy() {
  for (const Binding& b : _bindings) {
    // A button may be destroyed before this window; its handle then gives null and there is
    // nothing to remove.
    if (Button* button = b.button.Get()) button->RemoveListener(b.id);
  }
  _bindings.clear();
  SingletonMono<GiftWindow>::OnDestroy();
}

std::vector<WeaponData*> GiftWindow::GetWeaponsForAd() {
  std::vector<WeaponData*> list;
  DataManager* data = DataManager::I();
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (!data || !stock) return list;
  for (const AssetRef<WeaponData>& ref : data->AllWeapons) {
    WeaponData* weapon = ref.Get();
    if (!weapon || stock->IsAvailable(*weapon)) continue;
    // The second test lets in a refused weapon even when its numberOfAdsToGet is 0. An unowned
    // weapon with 0 there is left out until it becomes acquirable.
    if (weapon->numberOfAdsToGet > 0 || stock->IsAcquirable(weapon->IdName)) list.push_back(weapon);
  }
  return list;
}

void GiftWindow::CheckFirstUpdate() {
  PlayerDataSave& record = SaveManager::PlayerRecord();
  if (record.giftCountInited) return;
  // The flag is part of the player record, so later starts return above and keep whatever count is
  // left.
  record.giftCountInited = true;
  record.newGiftsCount = static_cast<int>(GetWeaponsForAd().size());
  SaveManager::SavePoint();
}

void GiftWindow::UpdateBadge() {
  const int listed = static_cast<int>(GetWeaponsForAd().size());
  // The stored count can exceed the list when a counted weapon has since become owned. With 5
  // stored and 3 listed the badge shows 3; a negative stored value gives 0.
  const int n = std::max(0, std::min(listed, SaveManager::PlayerRecord().newGiftsCount));
  Text* label = NewGiftsBadge.Get();
  if (!label) return;
  if (Node* badge = label->GetNode().Parent()) badge->SetActive(n > 0);
  if (n > 0) label->text = std::to_string(n);
}

void GiftWindow::Open() {
  // Shown before the rows are built, because UpdateTableItem lays out the marks at once only if
  // they are active in the hierarchy.
  SetShown(Window, true);
  ReloadTable();
  // Zeroed before UpdateBadge, which reads the count back from the record and then hides the
  // badge.
  SaveManager::PlayerRecord().newGiftsCount = 0;
  SaveManager::SavePoint();
  UpdateBadge();
  if (UIController* ui = UIController::instance.Get()) ui->SetMainMenuActive(false);
}

void GiftWindow::Close() {
  SetShown(Window, false);
  if (UIController* ui = UIController::instance.Get()) ui->SetMainMenuActive(true);
}

// Rebuilds the rows from the current stock, so a weapon that has become owned drops out of the
// list. Runs on opening and again when an advertisement has brought a weapon.
void GiftWindow::ReloadTable() {
  const std::vector<WeaponData*> list = GetWeaponsForAd();
  Node* content = TableContent.Get();
  if (!content) return;
  ClearChildren(content);
  for (WeaponData* weapon : list) {
    Node* node = TableItemPrefab ? Instantiate(TableItemPrefab.Get(), content) : nullptr;
    if (!node) continue;
    node->SetActive(true);
    GiftTableItem* row = node->GetComponent<GiftTableItem>();
    if (!row) {
      // The same template serves every weapon, so the loop stops at the first failure instead of
      // repeating the warning. The placeholders below are still added.
      Log::Warning("GiftWindow: TableItemPrefab has no GiftTableItem; the gift list stays empty");
      node->SetActive(false);
      GetRuntime().Destroy(node);
      break;
    }
    UpdateTableItem(row, weapon);
  }
  // With the default of 2, an empty list shows 3 placeholders and a filled one 2.
  const int placeholders = placeholderRows + (list.empty() ? 1 : 0);
  for (int i = 0; i < placeholders && DisabledItemPrefab; ++i) {
    if (Node* node = Instantiate(DisabledItemPrefab.Get(), content)) node->SetActive(true);
  }
}

// Fills a new row, or refreshes an existing one after an advertisement that did not yet complete
// the weapon. A null row is ignored, which covers a row destroyed while the advertisement was up,
// since its handle then gives null.
void GiftWindow::UpdateTableItem(GiftTableItem* row, WeaponData* weapon) {
  if (!row || !weapon) return;
  PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  if (!stock) return;
  row->weapon = weapon;
  if (Image* image = row->GunImage.Get()) {
    image->sprite = weapon->visualSprite;
    image->GetNode().SetActive(static_cast<bool>(weapon->visualSprite));
  }
  if (Text* name = row->GunNameText.Get()) name->text = weapon->DisplayName;
  // An acquirable weapon takes the single path even if its numberOfAdsToGet is higher, so the two
  // sets of controls never show together.
  const bool single = stock->IsAcquirableAndNotAvailable(*weapon);
  SetShown(row->AdsProgressButton, !single);
  SetShown(row->AdsProgressText, !single);
  SetShown(row->AdsProgressList, !single);
  SetShown(row->SingleAdsButton, single);

  Handle<GiftWindow> self(this);
  Handle<GiftTableItem> rowHandle(row);
  const std::string text = weapon->DisplayName + "_";
  if (single) {
    Button* button = row->SingleAdsButton.Get();
    if (!button) return;
    button->RemoveAllListeners();
    button->AddListener([self, weapon, text] {
      AdsManager* ads = AdsManager::Current.Get();
      if (!ads) {
        Log::Warning("GiftWindow: no advertisement manager in the scene; the gift does nothing");
        return;
      }
      ads->TryShowRewardedVideo(
          [self, weapon] {
            // The weapon is granted even if the window is gone by now. The stock changes before
            // ReloadTable, which reads it.
            if (PlayerWeaponStockManager* s = PlayerWeaponStockManager::I()) s->Acquire(weapon->IdName, true);
            if (GiftWindow* w = self.Get()) w->ReloadTable();
            ShowWeaponReceived(weapon);
          },
          "gun_%$get", text, text, "");
    });
    return;
  }

  const int watched = stock->GetNumberOfAdsWatched(*weapon);
  if (Text* progress = row->AdsProgressText.Get()) {
    progress->text = "ADS " + std::to_string(watched) + "/" + std::to_string(weapon->numberOfAdsToGet);
  }
  if (Node* marks = row->AdsProgressList.Get()) {
    // Marks are replaced at once (not at the end of the frame) so the row never shows two sets.
    const std::vector<Node*> old = marks->Children();
    // The loop runs over a copy of the child list, so destroying a mark cannot disturb the
    // iteration.
    for (Node* m : old) GetRuntime().DestroyImmediate(m);
    for (int i = 0; i < weapon->numberOfAdsToGet && AdsProgressMarkPrefab; ++i) {
      Node* mark = Instantiate(AdsProgressMarkPrefab.Get(), marks);
      if (!mark) continue;
      mark->SetActive(true);
      // Marks fill from the first one: with 1 of 3 watched the caption reads "ADS 1/3", mark 0
      // takes WatchedAdMarkColor and marks 1 and 2 take the other colour.
      if (Image* image = mark->GetComponent<Image>()) image->color = i < watched ? WatchedAdMarkColor : NotWatchedAdMarkColor;
    }
    if (marks->ActiveInHierarchy()) UiLayout::RebuildImmediate(*marks);
  }
  Button* button = row->AdsProgressButton.Get();
  if (!button) return;
  // The same row is filled again after an advertisement; without this its listeners would pile up
  // and one tap would request several advertisements.
  button->RemoveAllListeners();
  button->AddListener([self, rowHandle, weapon, text] {
    AdsManager* ads = AdsManager::Current.Get();
    if (!ads) {
      Log::Warning("GiftWindow: no advertisement manager in the scene; the gift does nothing");
      return;
    }
    ads->TryShowRewardedVideo(
        [self, rowHandle, weapon] {
          PlayerWeaponStockManager* s = PlayerWeaponStockManager::I();
          if (!s) return;
          s->AddWatchAd(*weapon, true);
          GiftWindow* w = self.Get();
          // While the weapon is not yet owned only this row is refreshed. Once it is owned, the
          // whole table is rebuilt without it and the confirmation opens.
          if (!s->IsAvailable(*weapon)) {
            if (w) w->UpdateTableItem(rowHandle.Get(), weapon);
            return;
          }
          if (w) w->ReloadTable();
          ShowWeaponReceived(weapon);
        },
        "gun_%$get", text, text, "");
  });
}

}  // namespace cg
