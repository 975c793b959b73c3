#pragma once
// The skin tab of the upgrade window: one tile per plane of the catalogue, in order, then a few
// locked placeholder tiles. An owned plane can be equipped with a tap (it becomes the player's
// currentPlaneKey, saved at once); locked and equipped tiles ignore taps. The tiles are rebuilt
// every time the tab is shown.
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/scene/Object.h"
#include "platform/ui/Sprite.h"
#include "shop/SkinTableItem.h"

#include <string>
#include <vector>

namespace cg {

class Node;
class PlayerPlaneData;
class UpgradeShop;

class SkinTab {
 public:
  // Scene settings.
  Ref<Node> TabWindow, TabScroll;  // the tab's content and its scroll area
  Ref<Node> TableContent;          // parent of the tiles
  TemplateRef SkinTableItemPrefab;  // tile template (root carries a SkinTableItem)
  AssetRef<Sprite> NormalItemBackground, EquippedItemBackground;
  Color NormalItemColor = Color::White();
  Color NotAvailableItemColor{0.5f, 0.5f, 0.5f, 1.f};
  int PlaceholderTiles = 5;  // locked tiles after the planes

  // Run time: the equipped plane and its tile.
  const PlayerPlaneData* _selectedPlane = nullptr;  // owned by the content library
  Handle<SkinTableItem> _selectedTableItem;

  // Shows or hides the tab and its scroll area; showing rebuilds the tiles.
  void SetActive(bool active);
  // Rebuilds every tile from the catalogue and the ownership store.
  void UpdateTable();
  // Shows one plane's state on a tile and wires its tap.
  void SetupSkinItem(const PlayerPlaneData& plane, SkinTableItem& tile);
  // The tiles now under TableContent (those being rebuilt away are left out), in order.
  std::vector<SkinTableItem*> Tiles() const;

  Handle<UpgradeShop> owner;

  static void Reflect(Reflector<SkinTab>& r);

 private:
  void Equip(const PlayerPlaneData& plane, SkinTableItem& tile);
  SkinTableItem* MakeTile(Node& content, Node& prefab, const std::string& name) const;
};

}  // namespace cg
