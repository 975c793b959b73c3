// The weapon shop through the real game on a catalogue of the test's own: cells and studios, the
// statuses, selecting and buying by taps, the comparison bars, and the main menu around the window.
#include "combat/ShootingSystem.h"
#include "flow/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "progression/DataManager.h"
#include "progression/PlayerWeaponStockManager.h"
#include "progression/SaveManager.h"
#include "shop/ShopSystem.h"
#include "shop/ShopTestSupport.h"
#include "ui/RawImageCreator.h"
#include "ui/UIController.h"

#include <gtest/gtest.h>

namespace cg {
namespace {

using S = ShopCellElement::CellStatus;
using test::GameRun;

// Boots the real game on a temporary copy of its content, with four small weapons in place of the
// usual catalogue, and drives the shop with taps on named controls. Most tests build the Catalogue
// first, start a GameRun on its folder and then call Boot. After that they compare three places
// that must agree: the shop's cells and labels, the player's save data, and the turret on the
// plane. The helpers reach the game through its singletons and dereference them unchecked, so they
// are usable only once the game has booted. The interpolation test needs no game, and the last
// test boots the unchanged content.
PlayerDataSave& Player() { return SaveManager::instance->GetPlayerDataSave(); }

// GunA owned from the start (the current weapon), GunB hidden from the shop, GunC for sale (the laser
// turret), GunD neither owned nor for sale (the shotgun turret). Damages 10, 40, 20, 20; shot delays 0.2, 0.1, 0.4, 0.3; spreads 1, 4,
// 2, 3.
struct Catalogue {
  // AddWeapon writes each asset file at once, while SetWeapons and the AutoBoughtItems edit change
  // only the scene JSON held in memory. GunA and GunD both cost 0; what separates them is that
  // GunA is in AutoBoughtItems.
  Catalogue() {
    copy.AddWeapon("GunA", {{"modelPrefab", "MinigunModel"}, {"weaponDamage", 10}, {"shootTime", 0.2},
                            {"shootingOffset", 1}, {"price", 0}, {"visualSprite", "HealthIcon"}});
    // The hidden weapon holds the highest damage (40), the shortest delay (0.1) and the widest
    // spread (4). The bars test can therefore tell whether hidden weapons count in the comparison.
    copy.AddWeapon("GunB", {{"modelPrefab", "MinigunModel"}, {"weaponDamage", 40}, {"shootTime", 0.1},
                            {"shootingOffset", 4}, {"price", 100}, {"hideFromShop", true}});
    copy.AddWeapon("GunC", {{"modelPrefab", "LaserModel"}, {"weaponDamage", 20}, {"shootTime", 0.4},
                            {"shootingOffset", 2}, {"price", 300}, {"visualSprite", "FireRateIcon"},
                            {"displayObjectScale", 2}});
    copy.AddWeapon("GunD", {{"modelPrefab", "ShotgunModel"}, {"weaponDamage", 20}, {"shootTime", 0.3},
                            {"shootingOffset", 3}, {"price", 0}, {"visualSprite", "DamageIcon"}});
    // This order decides the order of the cells and studios. With GunB left out, index 0 is GunA,
    // 1 is GunC and 2 is GunD, and the tests below index creators that way.
    copy.SetWeapons({"GunA", "GunB", "GunC", "GunD"});
    (*copy.Component("PlayerWeaponStockManager"))["AutoBoughtItems"] = {"GunA", "Hawk"};
    // Must come last and before the game boots, since the game reads the scene from disk.
    copy.Save();
  }
  // OnContent passes on only this copy's path. The Catalogue is declared before the GameRun in
  // each test, so it is destroyed after it and the copy outlives the run.
  test::ContentCopy copy;
};

ShopSystem& Shop() { return *ShopSystem::instance; }
// Searches the live cells by weapon id, skipping empty handles and cells without a weapon. The
// result is null for a weapon that has no cell, such as the hidden GunB, so StatusOf may be asked
// only about weapons the shop lists.
ShopCellElement* CellOf(const std::string& id) {
  for (const auto& h : Shop().cells) {
    if (ShopCellElement* c = h.Get(); c && c->weapon && c->weapon->IdName == id) return c;
  }
  return nullptr;
}
S StatusOf(const std::string& id) { return CellOf(id)->cellStatus; }
// Returns the asset object the running game itself has loaded, so tests can compare it by pointer
// with the player's current weapon.
WeaponData* Weapon(GameRun& run, const char* asset) { return run.content->GetAsset<WeaponData>(asset); }

// Checks the common starting point: the shop exists and GunA is the current weapon. Later
// expectations, such as GunA being Active or selected on opening, rest on this.
void Boot(GameRun& run) {
  ASSERT_TRUE(run.Boot());
  ASSERT_TRUE(ShopSystem::instance);
  ASSERT_EQ(Player().currentWeaponKey, "GunA");
}

TEST(ShopSystem, FourWeaponsWithTheSecondHiddenMakeThreeCellsWithStudiosApart) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  ASSERT_EQ(Shop().cells.size(), 3u);
  ASSERT_EQ(Shop().creators.size(), 3u);
  const char* order[] = {"GunA", "GunC", "GunD"};
  // Each studio stands at -50 * (catalogue index + 1) on x and y. GunC has index 2 and lands at
  // -150, GunD has index 3 and lands at -200. The hidden GunB still uses up its place at -100, so
  // the studios keep their distance whatever is hidden.
  const glm::vec3 places[] = {{-50, -50, -100}, {-150, -150, -100}, {-200, -200, -100}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(order[i]);
    ShopCellElement& cell = *Shop().cells[i].Get();
    ASSERT_NE(cell.weapon, nullptr);
    EXPECT_EQ(cell.weapon->IdName, order[i]);
    // cells and creators run in parallel: entry i of one belongs to entry i of the other.
    const RawImageCreator& studio = *Shop().creators[i].Get();
    const glm::vec3 p = studio.GetNode().Position();
    EXPECT_NEAR(p.x, places[i].x, 1e-3f);
    EXPECT_NEAR(p.y, places[i].y, 1e-3f);
    EXPECT_NEAR(p.z, places[i].z, 1e-3f);
    // The cell shows its studio's picture of its own model.
    EXPECT_EQ(cell.weaponElementTexture->texture, studio.txtr);
    // elem is the shared prefab, whereas myElement is the instance standing under the studio's
    // node.
    EXPECT_EQ(studio.elem, cell.weapon->modelPrefab.Get());
    ASSERT_TRUE(cell.myElement);
    EXPECT_TRUE(cell.myElement->IsChildOf(&studio.GetNode()));
    EXPECT_EQ(cell.weaponElementTexture->GetNode().Parent()->Parent(), Shop().weaponsCellContent.Get());
  }
  // The lookup goes by weapon, not by catalogue index: GunD is fourth in the catalogue but owns
  // the third studio.
  EXPECT_EQ(Shop().GetTexture(*Weapon(run, "GunD")), Shop().creators[2]->txtr);
  // The frame is shown on the current weapon only.
  EXPECT_TRUE(CellOf("GunA")->selectorCell->GetNode().ActiveSelf());
  EXPECT_FALSE(CellOf("GunC")->selectorCell->GetNode().ActiveSelf());
}

TEST(ShopSystem, StatusesFollowOwnershipAndPriceAndShowTheirLook) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  EXPECT_EQ(StatusOf("GunA"), S::Active);
  EXPECT_EQ(StatusOf("GunC"), S::MustBuyFirst);
  EXPECT_EQ(StatusOf("GunD"), S::Unavalable);
  const ShopCellElement& forSale = *CellOf("GunC");
  EXPECT_TRUE(forSale.weaponElementTexture->GetNode().ActiveSelf());
  // A weapon for sale is drawn half transparent, an owned one fully opaque, and an unavailable one
  // gives way to a separate sprite.
  EXPECT_FLOAT_EQ(forSale.weaponElementTexture->color.a, 0.5f);
  EXPECT_FALSE(forSale.myUnavalableSprite->GetNode().ActiveSelf());
  // This reference is read again after UpdateCells, so the test also relies on a refresh changing
  // the cells in place and not rebuilding them.
  const ShopCellElement& locked = *CellOf("GunD");
  EXPECT_FALSE(locked.weaponElementTexture->GetNode().ActiveSelf());
  EXPECT_TRUE(locked.myUnavalableSprite->GetNode().ActiveSelf());
  EXPECT_FLOAT_EQ(CellOf("GunA")->weaponElementTexture->color.a, 1.f);
  // Only the weapon for sale carries its price.
  EXPECT_TRUE(forSale.priceTag->ActiveSelf());
  EXPECT_EQ(forSale.priceTagText->text, "300");
  EXPECT_FALSE(CellOf("GunA")->priceTag->ActiveSelf());
  EXPECT_FALSE(locked.priceTag->ActiveSelf());
  // A weapon won elsewhere shows as owned at the next refresh.
  PlayerWeaponStockManager::I()->Acquire("GunD", true);
  Shop().UpdateCells();
  // Open and not Active, because owning a weapon does not make it current; GunA still is.
  EXPECT_EQ(StatusOf("GunD"), S::Open);
  EXPECT_FALSE(locked.myUnavalableSprite->GetNode().ActiveSelf());
}

TEST(ShopSystem, OpeningHidesTheLevelProgressPanelAndClosingShowsIt) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  Node& panel = *UIController::instance->levelCountElement.Get();
  ASSERT_TRUE(panel.ActiveSelf());
  // From the start the menu's shop button shows the current weapon, and it sits in the menu.
  EXPECT_EQ(Shop().ShopButtonIcon->sprite.Get(), Weapon(run, "GunA")->visualSprite.Get());
  EXPECT_TRUE(Shop().openShopButton->GetNode().IsChildOf(UIController::instance->mainMenu.Get()));
  ASSERT_TRUE(run.Tap("ShopMenuButton")) << "the main menu's shop button opens the shop";
  EXPECT_TRUE(Shop().shop->ActiveInHierarchy());
  EXPECT_FALSE(panel.ActiveSelf());
  // Opening selects the current weapon's cell without a tap. As that weapon is owned, the buy
  // button gives way to the availability text.
  EXPECT_EQ(Shop().currentSelectedCell.Get(), CellOf("GunA"));
  EXPECT_EQ(Shop().gunName->text, "GunA");
  EXPECT_FALSE(Shop().buyButton->ActiveSelf());
  EXPECT_TRUE(Shop().avalableText->GetNode().ActiveSelf());
  ASSERT_TRUE(run.Tap("ShopCloseButton"));
  EXPECT_FALSE(Shop().shop->ActiveInHierarchy());
  EXPECT_TRUE(panel.ActiveSelf());
}

TEST(ShopSystem, SelectingAnOwnedWeaponMakesItCurrentSavedAndShownOnThePlaneAndTheMenu) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  // Acquired while the window is closed and with no call to UpdateCells, so the cell must read
  // Open by the time the window has opened.
  PlayerWeaponStockManager::I()->Acquire("GunD", true);
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  ASSERT_EQ(StatusOf("GunD"), S::Open);
  ASSERT_TRUE(ShootingSystem::instance->currentTurret.has_value());
  EXPECT_EQ(ShootingSystem::instance->currentTurret->turret->Name(), "MinigunModel");

  ASSERT_TRUE(run.Tap("Cell_GunD"));
  EXPECT_EQ(StatusOf("GunD"), S::Active);
  EXPECT_EQ(StatusOf("GunA"), S::Open);
  EXPECT_EQ(Player().CurrentWeapon(), Weapon(run, "GunD"));
  // Looks at what was flushed to the store and not at the object in memory, which proves that the
  // choice was really saved.
  EXPECT_NE(test::Flushed(run.rt, "_playerDataSave").find("\"currentWeaponKey\":\"GunD\""), std::string::npos);
  EXPECT_EQ(Shop().ShopButtonIcon->sprite.Get(), Weapon(run, "GunD")->visualSprite.Get());
  ASSERT_TRUE(ShootingSystem::instance->currentTurret.has_value());
  EXPECT_EQ(ShootingSystem::instance->currentTurret->turret->Name(), "ShotgunModel");
  EXPECT_TRUE(CellOf("GunD")->selectorCell->GetNode().ActiveSelf());
  EXPECT_FALSE(CellOf("GunA")->selectorCell->GetNode().ActiveSelf());
  // The selected model turns 3 degrees a frame; the one left behind rests at its pitch.
  const glm::quat before = CellOf("GunD")->myElement->LocalRotation();
  // Index 2 is the selected GunD and index 1 is GunC, which stands still. Comparing their render
  // counts over one frame shows that only a moving model costs a new drawing.
  const uint64_t drawnTurning = Shop().creators[2]->txtr->RenderCount();
  const uint64_t drawnResting = Shop().creators[1]->txtr->RenderCount();
  run.Frames(1);
  EXPECT_GT(Shop().creators[2]->txtr->RenderCount(), drawnTurning) << "the turning model is drawn again";
  EXPECT_EQ(Shop().creators[1]->txtr->RenderCount(), drawnResting) << "a still one keeps its picture";
  // The new rotation times the inverse of the old one is the turn made in between. Its angle is
  // the same whatever the axis or the starting pose.
  const float turned = glm::degrees(glm::angle(CellOf("GunD")->myElement->LocalRotation() * glm::inverse(before)));
  EXPECT_NEAR(turned, 3.f, 0.01f);
  const glm::quat resting = EulerToQuat(glm::vec3(-30.f, 0.f, 0.f));
  EXPECT_NEAR(glm::degrees(glm::angle(CellOf("GunA")->myElement->LocalRotation() * glm::inverse(resting))), 0.f, 0.01f);

  // Closing and reopening keeps the choice and selects it again.
  ASSERT_TRUE(run.Tap("ShopCloseButton"));
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  EXPECT_EQ(Player().currentWeaponKey, "GunD");
  EXPECT_EQ(Shop().currentSelectedCell.Get(), CellOf("GunD"));
}

TEST(ShopSystem, AnUnavailableCellIgnoresTaps) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  // The tap itself must succeed. Only then does the unchanged state below show that the cell
  // refused it, and not that the finger missed.
  ASSERT_TRUE(run.Tap("Cell_GunD")) << test::VisibleControls(run.rt);
  EXPECT_EQ(Shop().currentSelectedCell.Get(), CellOf("GunA"));
  EXPECT_EQ(Player().currentWeaponKey, "GunA");
  EXPECT_EQ(StatusOf("GunD"), S::Unavalable);
}

TEST(ShopSystem, BuyingNeedsThePriceAndThenOwnsSelectsAndSavesTheWeapon) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  // One short of GunC's price of 300, to test the exact limit.
  Player().currentMoney = 299;
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  ASSERT_TRUE(run.Tap("Cell_GunC"));
  // Selecting a weapon for sale shows it with its price but keeps the current weapon.
  EXPECT_EQ(Shop().currentSelectedCell.Get(), CellOf("GunC"));
  EXPECT_EQ(Player().currentWeaponKey, "GunA");
  EXPECT_EQ(Shop().gunName->text, "GunC");
  EXPECT_TRUE(Shop().buyButton->ActiveSelf());
  EXPECT_FALSE(Shop().avalableText->GetNode().ActiveSelf());
  EXPECT_EQ(Shop().priceText->text, "300");
  EXPECT_EQ(StatusOf("GunA"), S::Active);

  // Too little money: the button is greyed out and a purchase changes nothing.
  EXPECT_FALSE(Shop().buyButton->GetComponent<Button>()->IsInteractable());
  // Tap reports false for a button that cannot be pressed. BuyCell is then called directly to show
  // that the purchase checks the money itself and does not lean on the greyed-out button.
  EXPECT_FALSE(run.Tap("ShopBuyButton"));
  Shop().BuyCell();
  EXPECT_EQ(Player().currentMoney, 299);
  EXPECT_FALSE(Weapon(run, "GunC")->IsAvailable());
  EXPECT_EQ(StatusOf("GunC"), S::MustBuyFirst);

  Player().currentMoney = 300;
  // The money was changed behind the shop's back, so the cell is tapped again to make the button
  // follow the new amount.
  ASSERT_TRUE(run.Tap("Cell_GunC"));
  EXPECT_TRUE(Shop().buyButton->GetComponent<Button>()->IsInteractable());
  ASSERT_TRUE(run.Tap("ShopBuyButton"));
  EXPECT_EQ(Player().currentMoney, 0);
  EXPECT_TRUE(Weapon(run, "GunC")->IsAvailable());
  EXPECT_EQ(StatusOf("GunC"), S::Active);
  EXPECT_EQ(StatusOf("GunA"), S::Open);
  EXPECT_FALSE(CellOf("GunC")->priceTag->ActiveSelf());
  EXPECT_EQ(Player().CurrentWeapon(), Weapon(run, "GunC"));
  EXPECT_FLOAT_EQ(CellOf("GunC")->weaponElementTexture->color.a, 1.f);
  EXPECT_FALSE(Shop().buyButton->ActiveSelf());
  EXPECT_TRUE(Shop().avalableText->GetNode().ActiveSelf());
  const std::string saved = test::Flushed(run.rt, "_playerDataSave");
  EXPECT_NE(saved.find("\"currentWeaponKey\":\"GunC\""), std::string::npos);
  EXPECT_NE(saved.find("\"currentMoney\":0"), std::string::npos);
  // Ownership is stored under its own key, apart from the player's data, so both need checking.
  EXPECT_NE(test::Flushed(run.rt, "AcquireStatuses").find("GunC"), std::string::npos);
  // The menu and the plane show the bought weapon at once.
  EXPECT_EQ(Shop().ShopButtonIcon->sprite.Get(), Weapon(run, "GunC")->visualSprite.Get());
  ASSERT_TRUE(ShootingSystem::instance->currentTurret.has_value());
  EXPECT_EQ(ShootingSystem::instance->currentTurret->turret->Name(), "LaserModel");
  // A second tap on the (now hidden) buy path cannot charge again.
  Shop().BuyCell();
  EXPECT_EQ(Player().currentMoney, 0);
}

TEST(ShopSystem, BarsCompareTheWeaponWithTheWholeCatalogue) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  // GunA: the smallest spread of the catalogue (hidden weapons count) shows 0.92 accuracy.
  EXPECT_NEAR(Shop().AccuracyFill->fillAmount, 0.92f, 1e-5f);
  // Each bar runs from a bound beyond the worst weapon to the best one: 5 is half the lowest
  // damage, 0.8 twice the longest delay and 8 twice the widest spread. The weakest weapon thus
  // still shows some fill: GunA's power is 5 / 35, about 0.14.
  EXPECT_NEAR(Shop().PowerFill->fillAmount, (10.f - 5.f) / (40.f - 5.f), 1e-5f);
  EXPECT_NEAR(Shop().SpeedFill->fillAmount, (0.2f - 0.8f) / (0.1f - 0.8f), 1e-5f);
  ASSERT_TRUE(run.Tap("Cell_GunC"));
  EXPECT_NEAR(Shop().PowerFill->fillAmount, 0.43f, 0.005f) << "(20 - 5) / (40 - 5)";
  EXPECT_NEAR(Shop().SpeedFill->fillAmount, (0.4f - 0.8f) / (0.1f - 0.8f), 1e-5f);
  // GunC's spread of 2 gives 6 / 7, and the 0.92 ceiling brings that to about 0.79.
  EXPECT_NEAR(Shop().AccuracyFill->fillAmount, (2.f - 8.f) / (1.f - 8.f) * 0.92f, 1e-5f);
  // The preview shows the selected render, larger for a model of small display scale.
  EXPECT_EQ(Shop().selectedWeaponSprite->texture, CellOf("GunC")->weaponElementTexture->texture);
  // GunC's displayObjectScale is 2, hence twice the default scale.
  EXPECT_NEAR(Shop().selectedWeaponSprite->GetNode().LocalScale().x, Shop()._defaultSelectedWeaponSpriteScale.x * 2.f,
              1e-5f);
}

TEST(ShopSystem, ACellTemplateWithoutACellIsReportedAndTheShopStaysUsable) {
  Catalogue catalogue;
  (*catalogue.copy.Component("ShopSystem"))["cellPrefab"] = "SkinTile";
  // Catalogue has already saved once; this edit came later and needs a save of its own.
  catalogue.copy.Save();
  // Must exist before the boot, because the error is logged while the game starts.
  LogCapture log;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no ShopCellElement on its root; the shop stays empty"));
  EXPECT_TRUE(Shop().cells.empty());
  EXPECT_EQ(Shop().weaponsCellContent->ChildCount(), 0u);
  ASSERT_TRUE(run.Tap("ShopMenuButton"));
  EXPECT_TRUE(Shop().shop->ActiveInHierarchy());
  EXPECT_EQ(Shop().gunName->text, "GunA") << "the current weapon is still shown";
  Shop().BuyCell();  // nothing selected: nothing happens
  ASSERT_TRUE(run.Tap("ShopCloseButton"));
}

TEST(ShopSystem, BuildingTheCellsAgainReplacesThem) {
  Catalogue catalogue;
  GameRun run(test::OnContent(catalogue.copy));
  Boot(run);
  Shop().CreateCells();
  // Gives the replaced cells a frame to leave the tree before the children are counted.
  run.Frames(1);
  EXPECT_EQ(Shop().cells.size(), 3u);
  EXPECT_EQ(Shop().weaponsCellContent->ChildCount(), 3u);
  EXPECT_EQ(Shop().creators.size(), 3u);
  EXPECT_EQ(StatusOf("GunA"), S::Active);
}

TEST(ShopSystem, InverseInterpolationClampsAndEqualBoundsGiveZero) {
  EXPECT_FLOAT_EQ(ShopSystem::InverseLerp(5.f, 40.f, 20.f), 15.f / 35.f);
  EXPECT_FLOAT_EQ(ShopSystem::InverseLerp(5.f, 40.f, 0.f), 0.f);
  EXPECT_FLOAT_EQ(ShopSystem::InverseLerp(5.f, 40.f, 50.f), 1.f);
  // With falling bounds both differences are negative and the signs cancel: (0.1 - 0.8) / (0.1 -
  // 0.8) is 1.
  EXPECT_FLOAT_EQ(ShopSystem::InverseLerp(0.8f, 0.1f, 0.1f), 1.f) << "falling bounds: shorter delay, fuller bar";
  // Equal bounds would otherwise divide zero by zero.
  EXPECT_FLOAT_EQ(ShopSystem::InverseLerp(3.f, 3.f, 3.f), 0.f);
}

TEST(ShopSystem, TheRealCatalogueGetsOneCellPerShopWeapon) {
  GameRun run;
  ASSERT_TRUE(run.Boot());
  size_t shown = 0;
  // Adds one for each entry that is neither null nor hidden, the same rule by which the cells are
  // expected to appear.
  for (const auto& w : DataManager::I()->AllWeapons) shown += w && !w->hideFromShop;
  EXPECT_EQ(Shop().cells.size(), shown);
  EXPECT_EQ(Shop().cells.front()->cellStatus, S::Active) << "the base weapon is the current one at the first start";
}

}  // namespace
}  // namespace cg
