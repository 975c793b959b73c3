/*
 * Builds the weapon shop's cells from the catalogue, keeps the selected cell in step with the
 * player's current weapon, and fills the details beside them. Awake publishes the instance and
 * measures the catalogue, so the bars have a range before anything is shown; CreateCells then
 * builds the cells with their studios and lets UpdateCells settle the statuses. A choice runs
 * through SelectCell, which either offers a purchase or stores the weapon and saves; BuyCell
 * completes the purchase from the selected cell. Cells, studios and the selection are held as
 * handles and resolved at each use, because their nodes can be destroyed in between.
 */
#include "shop/ShopSystem.h"

#include "combat/WeaponData.h"
#include "flow/GameController.h"
#include "platform/content/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "rewards/DropSystem.h"
#include "ui/RawImageCreator.h"
#include "ui/UIController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>

namespace cg {

namespace {

void SetActive(const Ref<Node>& node, bool active) {
  if (Node* n = node.Get()) n->SetActive(active);
}
// Switches the component's whole node, children included. A Ref<Node> argument picks the plain
// overload above, and an unset reference is skipped in both.
template <class T>
void SetActive(const Ref<T>& component, bool active) {
  if (T* c = component.Get()) c->GetNode().SetActive(active);
}

// The game controller's record comes first and the save manager's is the fallback. With neither in
// the scene the result is null, so callers must check it.
PlayerDataSave* Player() {
  if (GameController* game = GameController::instance.Get()) return &game->playerData();
  if (SaveManager* save = SaveManager::instance.Get()) return &save->GetPlayerDataSave();
  return nullptr;
}

void SaveProgress() {
  if (SaveManager* save = SaveManager::instance.Get()) save->UpdateSavedData();
}

}  // namespace

void ShopSystem::Reflect(Reflector<ShopSystem>& r) {
  r.Field("shop", &ShopSystem::shop).Doc("the shop window");
  r.Field("weaponsCellContent", &ShopSystem::weaponsCellContent).Doc("parent of the cells");
  r.Field("cellPrefab", &ShopSystem::cellPrefab).Doc("cell template (root carries a ShopCellElement)");
  r.Field("rawCreatorPrefab", &ShopSystem::rawCreatorPrefab).Doc("picture-studio template (root carries a RawImageCreator)");
  r.Field("active", &ShopSystem::active).Doc("authored, not read");
  r.Field("open", &ShopSystem::open).Doc("authored, not read");
  r.Field("mustBuy", &ShopSystem::mustBuy).Doc("authored, not read");
  r.Field("unavalableSprite", &ShopSystem::unavalableSprite).Doc("authored, not read");
  r.Field("defaultSprite", &ShopSystem::defaultSprite).Doc("authored, not read");
  r.Field("buyButton", &ShopSystem::buyButton).Doc("buy button (its Button buys the selected weapon)");
  r.Field("priceText", &ShopSystem::priceText).Doc("price on the buy button");
  r.Field("avalableText", &ShopSystem::avalableText).Doc("shown instead of the buy button for an owned weapon");
  r.Field("gunName", &ShopSystem::gunName).Doc("the shown weapon's name");
  r.Field("selectedWeaponSprite", &ShopSystem::selectedWeaponSprite).Doc("large preview of the selected render");
  r.Field("PowerFill", &ShopSystem::PowerFill).Doc("filled image: damage bar");
  r.Field("SpeedFill", &ShopSystem::SpeedFill).Doc("filled image: fire-rate bar");
  r.Field("AccuracyFill", &ShopSystem::AccuracyFill).Doc("filled image: accuracy bar");
  r.Field("ShopButtonIcon", &ShopSystem::ShopButtonIcon).Doc("icon of the main menu's shop button");
  r.Field("openShopButton", &ShopSystem::openShopButton).Doc("the main menu's shop button");
  r.Field("openShopButtonSlot", &ShopSystem::openShopButtonSlot).Doc("node of the main menu that receives the shop button");
  r.Field("closeShopButton", &ShopSystem::closeShopButton).Doc("the window's close button");
}

void ShopSystem::Awake() {
  instance = this;
  ComputeExtremes();
  // The authored scale is kept once, so that each preview is scaled from it and not from the scale
  // the previous weapon left behind.
  if (RawImage* preview = selectedWeaponSprite.Get()) _defaultSelectedWeaponSpriteScale = preview->GetNode().LocalScale();
  // The save store's start-up hands the current weapon to the shop button once both the shop and
  // the game controller exist.
  SaveManager::showWeaponOnShopButton = [](WeaponData* weapon) {
    // The hook captures nothing and looks both objects up per call, so it can outlive this shop;
    // it then returns false, as it does before the game controller exists.
    ShopSystem* shopSystem = ShopSystem::instance.Get();
    if (!shopSystem || !GameController::instance) return false;
    shopSystem->UpdateShopButtonIcon(weapon);
    return true;
  };
}

void ShopSystem::Start() {
  // The listeners hold a handle instead of this, so a tap that arrives after the shop is gone does
  // nothing.
  const Handle<ShopSystem> self(this);
  // The button is authored with the shop but belongs to the main menu: it shows and hides with it.
  Button* menuButton = openShopButton.Get();
  if (Node* slot = openShopButtonSlot.Get(); slot && menuButton) menuButton->GetNode().SetParent(slot, false);
  if (Button* b = openShopButton.Get()) _openListener = b->AddListener([self] {
    if (ShopSystem* s = self.Get()) s->OpenShop(true);
  });
  if (Button* b = closeShopButton.Get()) _closeListener = b->AddListener([self] {
    if (ShopSystem* s = self.Get()) s->OpenShop(false);
  });
  if (Node* n = buyButton.Get()) {
    if (Button* b = n->GetComponent<Button>()) _buyListener = b->AddListener([self] {
      if (ShopSystem* s = self.Get()) s->BuyCell();
    });
  }
}

void ShopSystem::OnDestroy() {
  if (Button* b = openShopButton.Get()) b->RemoveListener(_openListener);
  if (Button* b = closeShopButton.Get()) b->RemoveListener(_closeListener);
  if (Node* n = buyButton.Get()) {
    if (Button* b = n->GetComponent<Button>()) b->RemoveListener(_buyListener);
  }
  // Cleared only while it still points here; a newer shop that has already taken the place in its
  // own Awake keeps it.
  if (instance.Get() == this) instance.Reset();
}

void ShopSystem::ComputeExtremes() {
  const DataManager* catalogue = DataManager::I();
  if (!catalogue) {
    // Without a catalogue all extremes stay 0, and InverseLerp then returns 0 for equal ends, so
    // the bars stay empty.
    Log::Error("ShopSystem: no DataManager in the scene, so the comparison bars have no catalogue to compare with; "
               "put the DataManager before the ShopSystem");
    return;
  }
  bool first = true;
  for (const AssetRef<WeaponData>& ref : catalogue->AllWeapons) {
    const WeaponData* w = ref.Get();
    if (!w) continue;
    // The first weapon seeds both ends of each range. Starting from the default 0 would pin the
    // minima there: damages 10, 25 and 40 must give 10 to 40, not 0 to 40.
    if (first) {
      _minDamage = _maxDamage = w->weaponDamage;
      _minShootTime = _maxShootTime = w->shootTime;
      _minShootingOffset = _maxShootingOffset = w->shootingOffset;
      first = false;
      continue;
    }
    _minDamage = std::min(_minDamage, w->weaponDamage);
    _maxDamage = std::max(_maxDamage, w->weaponDamage);
    _minShootTime = std::min(_minShootTime, w->shootTime);
    _maxShootTime = std::max(_maxShootTime, w->shootTime);
    _minShootingOffset = std::min(_minShootingOffset, w->shootingOffset);
    _maxShootingOffset = std::max(_maxShootingOffset, w->shootingOffset);
  }
}

// ---- cells -------------------------------------------------------------------------------------

void ShopSystem::ClearCells() {
  // Hidden now, gone at the end of the frame: the grid never shows old and new cells together.
  Runtime& rt = GetRuntime();
  for (const Handle<ShopCellElement>& cell : cells) {
    if (ShopCellElement* c = cell.Get()) {
      c->GetNode().SetActive(false);
      rt.Destroy(&c->GetNode());
    }
  }
  // The studios hang under the shop's own node, not under their cells, so destroying the cells
  // does not take them along.
  for (const Handle<RawImageCreator>& studio : creators) {
    if (RawImageCreator* s = studio.Get()) {
      s->GetNode().SetActive(false);
      rt.Destroy(&s->GetNode());
    }
  }
  // Emptied at once although the nodes live until the end of the frame, so that a rebuild in the
  // same frame starts with empty lists and no selection.
  cells.clear();
  creators.clear();
  currentSelectedCell.Reset();
}

void ShopSystem::CreateCells() {
  ClearCells();
  const DataManager* catalogue = DataManager::I();
  Node* content = weaponsCellContent.Get();
  Node* cellTemplate = cellPrefab.Get();
  if (!catalogue || !content || !cellTemplate) {
    Log::Error("ShopSystem: CreateCells needs the DataManager, weaponsCellContent and cellPrefab; the shop stays empty");
    return;
  }
  if (!cellTemplate->GetComponent<ShopCellElement>()) {
    Log::Errorf("ShopSystem: the cell template '{}' has no ShopCellElement on its root; the shop stays empty",
                cellPrefab.Name());
    return;
  }
  Node* studioTemplate = rawCreatorPrefab.Get();
  // A bad studio template costs only the renders: cells, icons, prices and selection work without
  // it, so building goes on.
  if (studioTemplate && !studioTemplate->GetComponent<RawImageCreator>()) {
    Log::Errorf("ShopSystem: the studio template '{}' has no RawImageCreator on its root; the cells show no renders",
                rawCreatorPrefab.Name());
    studioTemplate = nullptr;
  }
  for (size_t i = 0; i < catalogue->AllWeapons.size(); ++i) {
    WeaponData* weapon = catalogue->AllWeapons[i].Get();
    // A hidden weapon gets no cell, but a catalogue entry that holds no weapon does get one,
    // locked.
    if (weapon && weapon->hideFromShop) continue;
    Node* node = Instantiate(cellTemplate, content);
    ShopCellElement* cell = node ? node->GetComponent<ShopCellElement>() : nullptr;
    if (!cell) {
      if (node) GetRuntime().Destroy(node);
      continue;
    }
    node->SetName("Cell_" + (weapon ? weapon->IdName : std::to_string(i)));
    cell->SetSelected(false);
    if (!weapon) {
      cell->cellStatus = ShopCellElement::CellStatus::Unavalable;
      cells.emplace_back(cell);
      continue;
    }
    cell->weapon = weapon;
    if (studioTemplate) {
      // The catalogue index sets the place, so skipped entries leave gaps and no two studios
      // coincide. Index 0 stands at (-50, -50, -100) and index 2 at (-150, -150, -100).
      const float offset = kStudioSpacing * static_cast<float>(i + 1);
      Node* studioNode = Instantiate(studioTemplate, glm::vec3(offset, offset, kStudioDepth), glm::quat(1.f, 0.f, 0.f, 0.f),
                                     &GetNode());
      RawImageCreator* studio = studioNode ? studioNode->GetComponent<RawImageCreator>() : nullptr;
      if (studio) {
        studioNode->SetName("Studio_" + weapon->IdName);
        // A weapon without a model gets no copy, which leaves myElement empty; Update and
        // SelectCell both check for that before turning anything.
        Node* copy = weapon->modelPrefab ? studio->CreateRenderTextureAndElement(weapon->modelPrefab.Get(), weapon->displayObjectScale)
                                         : nullptr;
        if (copy) {
          cell->myElement = copy;
          copy->SetLocalPosition(glm::vec3(0.f));
        }
        // The cell shows the studio's own texture, so a later Render on the studio is enough to
        // refresh the picture here and in the large preview.
        if (RawImage* render = cell->weaponElementTexture.Get()) render->texture = studio->txtr;
        cell->myStudio = studio;
        creators.emplace_back(studio);
      } else if (studioNode) {
        GetRuntime().Destroy(studioNode);
      }
    }
    if (Image* icon = cell->gunImage.Get()) {
      icon->sprite = weapon->visualSprite;
      // The size is taken from the sprite, so this has to follow the assignment above.
      icon->SetNativeSize();
      icon->GetNode().SetActive(static_cast<bool>(weapon->visualSprite));
    }
    cells.emplace_back(cell);
  }
  // Runs after the loop because initialising the current weapon's cell also makes it the selected
  // one, which calls for a complete list.
  UpdateCells();
}

// The order of the tests matters: the current weapon is Active whatever its ownership says, and
// price counts only for a weapon not owned. Unowned at price 500 gives MustBuyFirst, unowned at
// price 0 gives Unavalable.
ShopCellElement::CellStatus ShopSystem::StatusOf(const WeaponData& weapon, const WeaponData* current) {
  using S = ShopCellElement::CellStatus;
  if (&weapon == current) return S::Active;
  if (weapon.IsAvailable()) return S::Open;
  return weapon.price > 0 ? S::MustBuyFirst : S::Unavalable;
}

void ShopSystem::UpdateCells() {
  for (const Handle<ShopCellElement>& cell : cells) {
    if (ShopCellElement* c = cell.Get()) c->InitializeCell();
  }
}

void ShopSystem::SelectCell(ShopCellElement* cell) {
  if (!cell) return;
  // The old cell is released before the new one is marked. When both are the same cell, its frame
  // goes off here and comes back on below; the reverse order would leave it unmarked.
  if (ShopCellElement* previous = currentSelectedCell.Get()) {
    previous->SetSelected(false);
    if (Node* model = previous->myElement.Get()) {
      // Drops the yaw gathered in Update. One Render is needed here, because from now on Update
      // draws only the new cell's studio and this picture would freeze in mid-turn.
      model->SetLocalEulerAngles(glm::vec3(kRestingPitch, 0.f, 0.f));
      if (RawImageCreator* studio = previous->myStudio.Get()) studio->Render();
    }
  }
  // Set before the details are updated, since UpdateVisualInformation takes the preview's texture
  // from the selected cell.
  currentSelectedCell = cell;
  if (RawImage* render = cell->weaponElementTexture.Get()) StartRoutine(Grow(Handle<Node>(&render->GetNode())));
  cell->SetSelected(true);
  // Choosing an unowned weapon only previews it: the player record keeps its current weapon and
  // nothing is saved until BuyCell succeeds.
  if (cell->cellStatus == ShopCellElement::CellStatus::MustBuyFirst) {
    UpdateVisualInformation(cell->weapon);
    SetActive(buyButton, true);
    SetActive(avalableText, false);
    if (Text* t = priceText.Get()) t->text = std::to_string(cell->weapon ? cell->weapon->price : 0);
    // The button shows at a glance whether the money covers the price (greyed out when not).
    if (Node* n = buyButton.Get(); n && cell->weapon) {
      const PlayerDataSave* player = Player();
      // Money equal to the price is enough: 500 buys a weapon at 500, 499 greys the button out.
      // Without a player record it is greyed out too.
      if (Button* b = n->GetComponent<Button>()) b->interactable = player && player->currentMoney >= cell->weapon->price;
    }
    return;
  }
  SetActive(buyButton, false);
  SetActive(avalableText, true);
  // From here on the cell's weapon becomes the current one, so callers must not pass an Unavalable
  // cell; SelectButton stops such taps. The record is written first because
  // UpdateVisualInformation(nullptr) and UpdateCells below read the current weapon back from it.
  if (PlayerDataSave* player = Player()) player->SetCurrentWeapon(cell->weapon);
  UpdateShopButtonIcon(cell->weapon);
  SaveProgress();
  UpdateVisualInformation(nullptr);
  // Every Active cell is demoted before the new one is promoted, which keeps one Active cell at
  // most. If the chosen cell was already Active, it is demoted here and restored right after.
  for (const Handle<ShopCellElement>& h : cells) {
    ShopCellElement* c = h.Get();
    if (c && c->cellStatus == ShopCellElement::CellStatus::Active) c->cellStatus = ShopCellElement::CellStatus::Open;
  }
  cell->cellStatus = ShopCellElement::CellStatus::Active;
  UpdateCells();
}

void ShopSystem::BuyCell() {
  ShopCellElement* cell = currentSelectedCell.Get();
  if (!cell || !cell->weapon) return;
  // Only a weapon offered for money can be bought; anything else would take money for nothing.
  if (cell->cellStatus != ShopCellElement::CellStatus::MustBuyFirst) return;
  WeaponData* weapon = cell->weapon;
  // A refused payment ends the purchase before the record, the ownership or a cell has been
  // touched.
  if (!DropSystem::SpendMoney(weapon->price)) return;
  PlayerDataSave* player = Player();
  if (player) player->SetCurrentWeapon(weapon);
  // The record already names the bought weapon, so the old cell recomputes to a status other than
  // Active. Run before SetCurrentWeapon, InitializeCell would find it still current and make it
  // the selected cell again.
  for (const Handle<ShopCellElement>& h : cells) {
    ShopCellElement* c = h.Get();
    if (c && c != cell && c->cellStatus == ShopCellElement::CellStatus::Active) {
      c->cellStatus = ShopCellElement::CellStatus::Open;
      c->InitializeCell();
    }
  }
  weapon->SetIsAvailable(true);
  cell->cellStatus = ShopCellElement::CellStatus::Active;
  cell->UpdateStatusElement();
  // Null selects the current weapon, now the bought one, and swaps the buy button for the owned
  // text.
  UpdateVisualInformation(nullptr);
  // Saved after both the current weapon and its ownership are set, so the two are stored by the
  // same save.
  SaveProgress();
  // The bought weapon is the current one from now on: the plane and the menu show it at once, so
  // a level started straight from here fires from the matching turret.
  UpdateShopButtonIcon(weapon);
  if (GameController* game = GameController::instance.Get()) game->SelectRequiredTurret();
}

// Pops the render to 1.2 for 0.1 s. The node is resolved again after the wait, as a rebuild may
// have destroyed it meanwhile; overlapping pops all end at scale 1.
Routine ShopSystem::Grow(Handle<Node> render) {
  if (Node* n = render.Get()) n->SetLocalScale(glm::vec3(kGrowScale));
  co_await WaitSeconds(kGrowSeconds);
  if (Node* n = render.Get()) n->SetLocalScale(glm::vec3(1.f));
}

void ShopSystem::Update() {
  ShopCellElement* cell = currentSelectedCell.Get();
  // With the window closed the cell is inactive in the hierarchy, so neither the turning nor the
  // redraw costs anything.
  if (!cell || !cell->GetNode().ActiveInHierarchy()) return;
  Node* model = cell->myElement.Get();
  if (!model) return;
  // About the copy's own vertical axis as its parent sees it: yaw grows whatever the pitch.
  const glm::quat turn = glm::angleAxis(glm::radians(kTurnDegreesPerFrame), glm::vec3(0.f, 1.f, 0.f));
  model->SetLocalRotation(turn * model->LocalRotation());
  // The studios draw on demand: the turning one draws every frame, the others keep their picture.
  if (RawImageCreator* studio = cell->myStudio.Get()) studio->Render();
}

// ---- details -----------------------------------------------------------------------------------

float ShopSystem::InverseLerp(float a, float b, float value) {
  // Equal ends would divide by zero. Ends in falling order are fine, since both differences change
  // sign together; the speed and accuracy bars rely on that.
  if (a == b) return 0.f;
  return std::clamp((value - a) / (b - a), 0.f, 1.f);
}

// The scale starts at half the lowest damage, so the weakest weapon still shows some bar. With
// damages from 10 to 40 it runs from 5 to 40: 10 gives 5/35, about 0.14, and 40 gives 1.
float ShopSystem::PowerValue(const WeaponData& w) const { return InverseLerp(_minDamage * 0.5f, _maxDamage, w.weaponDamage); }

// Runs backwards, as a shorter shoot time is faster. With times from 0.1 to 0.5 the scale goes
// from 1.0 down to 0.1: 0.5 gives about 0.56 and 0.1 gives 1.
float ShopSystem::SpeedValue(const WeaponData& w) const { return InverseLerp(_maxShootTime * 2.f, _minShootTime, w.shootTime); }

float ShopSystem::AccuracyValue(const WeaponData& w) const {
  // Smaller offsets score higher. With offsets from 1 to 4 the scale goes from 8 down to 1: 4
  // gives 4/7 × 0.92, about 0.53, and 1 gives 0.92.
  return InverseLerp(_maxShootingOffset * 2.f, _minShootingOffset, w.shootingOffset) * kAccuracyBarMax;
}

void ShopSystem::UpdateVisualInformation(const WeaponData* w) {
  // Only the null case touches the buy button and the owned text; a caller that passes a weapon
  // sets them itself, as SelectCell does.
  if (!w) {
    const PlayerDataSave* player = Player();
    w = player ? player->CurrentWeapon() : nullptr;
    SetActive(buyButton, false);
    SetActive(avalableText, true);
  }
  if (!w) return;
  if (Text* t = gunName.Get()) t->text = w->DisplayName;
  if (RawImage* preview = selectedWeaponSprite.Get()) {
    const ShopCellElement* cell = currentSelectedCell.Get();
    const RawImage* render = cell ? cell->weaponElementTexture.Get() : nullptr;
    // The picture comes from the selected cell, not from w, so the weapon's cell must be selected
    // before this is called.
    preview->texture = render ? render->texture : nullptr;
    // Models of small display scale are drawn larger, so every preview fills the frame alike.
    const float scale = w->displayObjectScale > 0.f ? 4.f / w->displayObjectScale : 1.f;
    preview->GetNode().SetLocalScale(_defaultSelectedWeaponSpriteScale * scale);
  }
  if (Image* bar = PowerFill.Get()) bar->fillAmount = PowerValue(*w);
  if (Image* bar = SpeedFill.Get()) bar->fillAmount = SpeedValue(*w);
  if (Image* bar = AccuracyFill.Get()) bar->fillAmount = AccuracyValue(*w);
}

void ShopSystem::UpdateShopButtonIcon(const WeaponData* weapon) {
  Image* icon = ShopButtonIcon.Get();
  // Without a weapon the button keeps the icon it had.
  if (!icon || !weapon) return;
  icon->sprite = weapon->visualSprite;
  // A weapon without an icon would show a blank square.
  icon->GetNode().SetActive(static_cast<bool>(weapon->visualSprite));
}

std::shared_ptr<Texture> ShopSystem::GetTexture(const WeaponData& weapon) const {
  const std::string wanted = weapon.modelPrefab.Name();
  for (const Handle<RawImageCreator>& h : creators) {
    const RawImageCreator* studio = h.Get();
    if (!studio) continue;
    const std::string seen = studio->elem ? studio->elem->Name() : std::string();
    Log::Infof("ShopSystem: looking for the render of '{}' in the studio of '{}'", wanted, seen);
    // Studios are matched by the model template's name, so weapons that share a model get the
    // first such studio's texture. An empty name matches nothing, which keeps a weapon without a
    // model from pairing with an empty studio.
    if (!wanted.empty() && seen == wanted) return studio->txtr;
  }
  return nullptr;
}

// ---- window ------------------------------------------------------------------------------------

void ShopSystem::OpenShop(bool openWindow) {
  // Brings the selection back to the current weapon, so a preview of an unowned weapon does not
  // survive closing and reopening. One pass through SelectCell rewrites the statuses, hence the
  // break.
  for (const Handle<ShopCellElement>& h : cells) {
    ShopCellElement* c = h.Get();
    if (c && c->cellStatus == ShopCellElement::CellStatus::Active) {
      SelectCell(c);
      break;
    }
  }
  // Still needed when no cell is Active: name and bars then come from the player record alone.
  UpdateVisualInformation(nullptr);
  if (UIController* ui = UIController::instance.Get()) {
    if (Node* panel = ui->levelCountElement.Get()) panel->SetActive(!openWindow);
  }
  SetActive(shop, openWindow);
}

}  // namespace cg
