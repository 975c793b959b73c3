/*
 * Fills the skin tab with a tile for each catalogue plane, followed by locked placeholders, and
 * switches the plane the player flies. Showing the tab rebuilds the table from ownership and the
 * stored plane key, and SetupSkinItem dresses each plane's tile and decides whether it takes taps.
 * A tap leads to Equip, which stores the new key and dresses the old and new tiles again without a
 * rebuild. The equipped plane and its tile are remembered between these steps and forgotten at
 * each rebuild.
 */
#include "shop/SkinTab.h"

#include "flow/GameController.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/PlayerPlaneData.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "progression/StockData.h"
#include "shop/SkinTableItem.h"
#include "shop/UpgradeShop.h"
#include "ui/PlaneRendersContainer.h"

namespace cg {

namespace {

// Falls back to the stock data's record when there is no save manager, so callers get a reference
// and need no null check.
PlayerDataSave& Player() {
  if (SaveManager* save = SaveManager::instance.Get()) return save->GetPlayerDataSave();
  return StockData::I().Get<PlayerDataSave>(kPlayerDataSaveKey);
}

void Show(Node* node, bool shown) {
  if (node) node->SetActive(shown);
}

}  // namespace

void SkinTab::Reflect(Reflector<SkinTab>& r) {
  r.Field("TabWindow", &SkinTab::TabWindow).Doc("the tab's content");
  r.Field("TabScroll", &SkinTab::TabScroll).Doc("the tab's scroll area");
  r.Field("TableContent", &SkinTab::TableContent).Required().Doc("parent of the tiles");
  r.Field("SkinTableItemPrefab", &SkinTab::SkinTableItemPrefab).Required().Doc("tile template (root carries a SkinTableItem)");
  r.Field("NormalItemBackground", &SkinTab::NormalItemBackground);
  r.Field("EquippedItemBackground", &SkinTab::EquippedItemBackground);
  r.Field("NormalItemColor", &SkinTab::NormalItemColor).Doc("background tint of owned planes");
  r.Field("NotAvailableItemColor", &SkinTab::NotAvailableItemColor).Doc("background tint of locked tiles");
  r.Field("PlaceholderTiles", &SkinTab::PlaceholderTiles).Range(0, 100).Doc("locked tiles after the planes");
}

void SkinTab::SetActive(bool active) {
  Show(TabWindow.Get(), active);
  Show(TabScroll.Get(), active);
  // Rebuilt on each showing, so planes gained or equipped while the tab was hidden appear
  // correctly.
  if (active) UpdateTable();
}

std::vector<SkinTableItem*> SkinTab::Tiles() const {
  std::vector<SkinTableItem*> out;
  Node* content = TableContent.Get();
  if (!content) return out;
  for (Node* child : content->Children()) {
    // Tiles replaced by UpdateTable stay among the children until the end of the frame; this
    // leaves them out.
    if (child->IsDestroying() || !child->ActiveSelf()) continue;
    if (SkinTableItem* tile = child->GetComponent<SkinTableItem>()) out.push_back(tile);
  }
  return out;
}

SkinTableItem* SkinTab::MakeTile(Node& content, Node& prefab, const std::string& name) const {
  Node* node = Instantiate(&prefab, &content);
  SkinTableItem* tile = node ? node->GetComponent<SkinTableItem>() : nullptr;
  // A node without the component is destroyed here, so a null result leaves no stray child in the
  // table.
  if (!tile) {
    if (node) node->GetRuntime().Destroy(node);
    return nullptr;
  }
  node->SetName(name);
  return tile;
}

void SkinTab::UpdateTable() {
  Node* content = TableContent.Get();
  Node* prefab = SkinTableItemPrefab.Get();
  if (!content || !prefab) return;
  if (!prefab->GetComponent<SkinTableItem>()) {
    Log::Errorf("SkinTab: the tile template '{}' has no SkinTableItem on its root; the skin tab stays empty",
                SkinTableItemPrefab.Name());
    return;
  }
  // The old tiles go at the end of the frame; hidden now, so that the frame drawn in between
  // shows only the new ones.
  Runtime& rt = content->GetRuntime();
  // A copy of the child list, so that hiding and destroying the nodes cannot disturb the walk.
  const std::vector<Node*> old = content->Children();
  for (auto it = old.rbegin(); it != old.rend(); ++it) {
    (*it)->SetActive(false);
    rt.Destroy(*it);
  }
  // The remembered tile belongs to the old table. SetupSkinItem fills both again when it meets the
  // equipped plane; if none matches they stay empty and Equip skips its first step.
  _selectedPlane = nullptr;
  _selectedTableItem.Reset();
  if (const DataManager* catalogue = DataManager::I()) {
    for (const AssetRef<PlayerPlaneData>& ref : catalogue->AllPlanes) {
      const PlayerPlaneData* plane = ref.Get();
      if (!plane) continue;
      if (SkinTableItem* tile = MakeTile(*content, *prefab, "Skin_" + plane->IdName)) SetupSkinItem(*plane, *tile);
    }
  }
  // Placeholders stand for no plane and are numbered from 1: a setting of 3 gives Skin_Locked1 to
  // Skin_Locked3.
  for (int i = 0; i < PlaceholderTiles; ++i) {
    SkinTableItem* tile = MakeTile(*content, *prefab, "Skin_Locked" + std::to_string(i + 1));
    // The same template would fail again for the rest, so the loop ends.
    if (!tile) break;
    if (RawImage* render = tile->PlaneRawImage.Get()) render->GetNode().SetActive(false);
    if (Image* picture = tile->PlaneImage.Get()) picture->GetNode().SetActive(false);
    Show(tile->NotAvailable.Get(), true);
    Show(tile->Equipped.Get(), false);
    Show(tile->NotEquipped.Get(), false);
    if (Image* background = tile->BackgroundImage.Get()) {
      background->sprite = NormalItemBackground;
      background->color = NotAvailableItemColor;
    }
    if (Button* b = tile->ItemButton.Get()) b->RemoveAllListeners();
  }
}

void SkinTab::SetupSkinItem(const PlayerPlaneData& plane, SkinTableItem& tile) {
  const PlayerWeaponStockManager* stock = PlayerWeaponStockManager::I();
  const bool owned = stock && stock->IsAvailable(plane);
  // Decided by the stored key alone, so Equip must write the key before it calls this.
  const bool equipped = plane.IdName == Player().currentPlaneKey;
  Show(tile.NotAvailable.Get(), !owned);
  Show(tile.Equipped.Get(), equipped);
  Show(tile.NotEquipped.Get(), owned && !equipped);
  // Owned tiles show their pictures and locked ones hide them; the raw image may be hidden again
  // below if it has no texture.
  if (RawImage* render = tile.PlaneRawImage.Get()) render->GetNode().SetActive(owned);
  if (Image* picture = tile.PlaneImage.Get()) picture->GetNode().SetActive(owned);
  if (Image* background = tile.BackgroundImage.Get()) {
    background->sprite = equipped ? EquippedItemBackground : NormalItemBackground;
    background->color = owned ? NormalItemColor : NotAvailableItemColor;
  }
  if (equipped) {
    _selectedPlane = &plane;
    _selectedTableItem = &tile;
  }
  if (owned) {
    if (RawImage* render = tile.PlaneRawImage.Get()) {
      const PlaneRendersContainer* renders = PlaneRendersContainer::I();
      render->texture = renders ? renders->GetTexture(plane.IdName) : nullptr;
      render->SetNativeSize();
      // Without a picture the raw image would be a blank square.
      render->GetNode().SetActive(render->texture != nullptr);
    }
  }
  Button* button = tile.ItemButton.Get();
  if (!button) return;
  // Equip runs this again on existing tiles, so the earlier listener has to go first or one tap
  // would equip several times.
  button->RemoveAllListeners();
  // Locked tiles and the equipped one are left without a listener, so tapping them does nothing.
  if (!owned || equipped) return;
  // The shop and the tile are captured as handles and checked at the tap, as either may be gone by
  // then. The plane is a plain pointer into the catalogue, so its asset has to stay loaded while
  // the tile exists.
  button->AddListener([shop = owner, planeRef = &plane, tileRef = Handle<SkinTableItem>(&tile)] {
    UpgradeShop* s = shop.Get();
    SkinTableItem* t = tileRef.Get();
    if (s && t) s->SkinTab.Equip(*planeRef, *t);
  });
}

void SkinTab::Equip(const PlayerPlaneData& plane, SkinTableItem& tile) {
  // Written first, because both SetupSkinItem calls below compare against this key.
  Player().currentPlaneKey = plane.IdName;
  StockData::I().SaveAll();
  // Read before the new tile is set up, as that call overwrites both fields.
  const PlayerPlaneData* previous = _selectedPlane;
  SkinTableItem* previousTile = _selectedTableItem.Get();
  // With the key changed, the old tile now comes out as not equipped and gets its tap listener
  // back if the plane is owned.
  if (previous && previousTile) SetupSkinItem(*previous, *previousTile);
  SetupSkinItem(plane, tile);
  // The plane behind the menu is the one the next level flies.
  if (GameController* game = GameController::instance.Get()) game->ActivateCurrentPlane();
}

}  // namespace cg
