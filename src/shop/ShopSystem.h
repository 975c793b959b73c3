#pragma once
// The weapon shop of the main menu. Every weapon of the catalogue that is not hidden from the shop
// gets a cell with a live render of its model (one picture studio per cell, far from each other
// and from the world); the player selects an owned weapon to make it the current weapon, sees
// the shown weapon's name, three comparison bars and a large turning preview, and buys a weapon
// offered for money.
//
// Statuses of a cell (ShopCellElement::CellStatus), recomputed from the player record and the
// ownership store by UpdateCells:
//   Active        the current weapon
//   Open          owned
//   MustBuyFirst  not owned and priced above 0: buy button with the price
//   Unavalable    not owned and free (not for sale here: it comes from gifts, drops, boosters),
//                 or a cell without a weapon; the cell ignores taps
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "shop/ShopCellElement.h"
#include "ui/RawImageCreator.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace cg {

class WeaponData;

class ShopSystem final : public Component {
 public:
  using Component::Component;

  // The shop of the scene; set in Awake, cleared when the component is destroyed.
  static inline Handle<ShopSystem> instance;

  // Scene settings (each optional: a missing one skips its step).
  Ref<Node> shop;                // the shop window
  Ref<Node> weaponsCellContent;  // parent of the cells
  TemplateRef cellPrefab;        // template whose root carries a ShopCellElement
  TemplateRef rawCreatorPrefab;  // picture-studio template (its root carries a RawImageCreator)
  Color active = Color::White(), open = Color::White(), mustBuy = Color::White();  // authored, not read
  AssetRef<Sprite> unavalableSprite, defaultSprite;                                // authored, not read
  Ref<Node> buyButton;           // shown for a MustBuyFirst cell; its Button buys
  Ref<Text> priceText;           // the price on the buy button
  Ref<Text> avalableText;        // shown instead of the buy button for an owned weapon
  Ref<Text> gunName;             // the shown weapon's DisplayName
  Ref<RawImage> selectedWeaponSprite;  // large preview of the selected cell's render
  Ref<Image> PowerFill, SpeedFill, AccuracyFill;  // filled images: the comparison bars
  Ref<Image> ShopButtonIcon;     // icon of the main menu's shop button
  Ref<Button> openShopButton;    // the main menu's shop button: OpenShop(true)
  Ref<Node> openShopButtonSlot;  // where the main menu keeps its shop button: the button moves there at start
  Ref<Button> closeShopButton;   // the window's close button: OpenShop(false)

  // Run time.
  std::vector<Handle<RawImageCreator>> creators;  // one studio per cell with a weapon, in cell order
  std::vector<Handle<ShopCellElement>> cells;     // in catalogue order
  Handle<ShopCellElement> currentSelectedCell;

  // Catalogue extremes over every weapon (hidden ones included), taken in Awake.
  float _maxDamage = 0.f, _minDamage = 0.f;
  float _maxShootTime = 0.f, _minShootTime = 0.f;
  float _maxShootingOffset = 0.f, _minShootingOffset = 0.f;
  glm::vec3 _defaultSelectedWeaponSpriteScale{1.f};

  // Studio i (catalogue index) stands at (-50 (i + 1), -50 (i + 1), -100): far enough apart that no
  // studio camera sees another studio's model. Values of the shop's design.
  static constexpr float kStudioSpacing = -50.f;
  static constexpr float kStudioDepth = -100.f;
  static constexpr float kGrowScale = 1.2f;     // a selected cell's render pops to this scale
  static constexpr float kGrowSeconds = 0.1f;   // for this long (game time)
  static constexpr float kTurnDegreesPerFrame = 3.f;
  static constexpr float kRestingPitch = -30.f;  // a deselected model copy turns back to this pitch
  static constexpr float kMustBuyAlpha = 0.5f;
  static constexpr float kAccuracyBarMax = 0.92f;  // a full accuracy bar is never shown

  // Builds one cell per shop weapon (game controller start-up). Calling it again rebuilds them.
  void CreateCells();
  // Opens (true) or closes the window; the current weapon's cell is selected either way and the
  // main menu's level-progress panel is hidden while the window is open.
  void OpenShop(bool open);
  // Recomputes every cell's status (start-up, every selection, after a weapon was won).
  void UpdateCells();
  // Selects a cell: a MustBuyFirst cell shows its weapon with the buy button; any other makes its
  // weapon the current one (stored and saved).
  void SelectCell(ShopCellElement* cell);
  // Buys the selected cell's weapon; nothing changes when the money does not cover its price.
  void BuyCell();
  // Shows a weapon's name, bars and preview; null shows the current weapon (buy button hidden).
  void UpdateVisualInformation(const WeaponData* weapon);
  // The main menu's shop button shows the weapon's icon.
  void UpdateShopButtonIcon(const WeaponData* weapon);
  // The render texture of the studio whose model template is the weapon's model; null when none.
  std::shared_ptr<Texture> GetTexture(const WeaponData& weapon) const;

  // Bar values of a weapon against the catalogue extremes, each in [0, 1].
  float PowerValue(const WeaponData& weapon) const;
  float SpeedValue(const WeaponData& weapon) const;
  float AccuracyValue(const WeaponData& weapon) const;
  // Status of a weapon cell from the player record and ownership (not for an empty cell).
  static ShopCellElement::CellStatus StatusOf(const WeaponData& weapon, const WeaponData* current);
  // 0 at a, 1 at b, clamped; 0 when a equals b.
  static float InverseLerp(float a, float b, float value);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<ShopSystem>& r);

 private:
  void ComputeExtremes();
  void ClearCells();
  Routine Grow(Handle<Node> render);

  SubscriptionId _openListener = 0, _closeListener = 0, _buyListener = 0;
};

}  // namespace cg
