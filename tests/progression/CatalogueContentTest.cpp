// The catalogue as content: every field of the item assets, the scene lists, and the faults the
// reader and ValidateCatalogue report with file, JSON pointer and reason.
#include "ProgressionTestSupport.h"

#include "app/TempDir.h"
#include "platform/content/ContentLibrary.h"
#include "progression/CatalogueValidation.h"
#include "progression/MoneyData.h"
#include "progression/ProgressionTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace cg {
namespace {

namespace fs = std::filesystem;

// Writes a small catalogue of JSON files to a temporary folder, loads it through ContentLibrary
// and checks both the values read and the faults reported. This map is the sound starting point,
// and a Content object lays a test's changes over it, so a fault can be traced to the file that
// was changed. Faults within one asset or scene are found by the reader and land in the library's
// Errors(), while clashes between assets come from ValidateCatalogue. Cannon gives its fields
// explicitly so that reading can be checked, and Pistol gives only its IdName so that the defaults
// show.
const std::map<std::string, std::string> kValidContent = {
    {"templates/GunModel.json", R"({"name": "GunModel"})"},
    {"templates/Shell.json", R"({"name": "Shell"})"},
    {"templates/JetModel.json", R"({"name": "JetModel"})"},
    {"assets/weapons/Cannon.json", R"({"type": "WeaponData", "IdName": "cannon", "DisplayName": "Big Cannon",
      "modelPrefab": "GunModel", "numberOfAdsToGet": 3, "weaponCooldown": 4.5, "weaponDamage": 12,
      "vulnurableWeaponDamage": 30, "numberOfProjectiles": 2, "shootTime": 0.25, "bulletCount": 40,
      "shootingOffset": 1.5, "bulletPrefab": "Shell", "soundName": "boom", "oneSound": true, "price": 900,
      "vulnerableMultiplier": 1.25, "aimImageIndex": 2, "displayObjectScale": 2, "hideFromShop": true,
      "IsRay": true, "MaxDamageMultiplier": 3, "HeatTime": 1.5, "PeakTime": 4, "IsRoundFiring": true,
      "RoundShootTime": 0.05, "RoundSize": 3, "visualSprite": null, "uiAmmo": 1, "uiReload": 2, "uiPower": 3})"},
    {"assets/weapons/Pistol.json", R"({"type": "WeaponData", "IdName": "pistol"})"},
    {"assets/planes/Jet.json", R"({"type": "PlayerPlaneData", "IdName": "jet", "DisplayName": "Jet",
      "PlaneObject": "JetModel", "ShopPosition": [1, 2, 3], "ShopRotation": [0, 90, 0]})"},
    {"assets/upgrades/HealthLine.json", R"({"type": "PlaneUpgradeData", "IdName": "hp", "IsPercentValue": true,
      "UpgradeStages": [{"Cost": 100, "Upgrades": [{"Stat": "Health", "Value": 2}]},
                        {"Cost": 200, "Upgrades": [{"Stat": 0, "Value": 5}, {"Stat": "FireRate", "Value": 1}]}]})"},
    {"assets/Coins.json", R"({"type": "MoneyData", "IdName": "coins", "Money": 250})"},
    {"scenes/Shop.json", R"({"nodes": [{"name": "Progression", "components": [
      {"type": "DataManager", "AllWeapons": ["Pistol", "Cannon"], "AllPlanes": ["Jet"]},
      {"type": "PlayerWeaponStockManager", "AutoBoughtItems": ["Pistol", "Jet"]},
      {"type": "PlaneUpgradeManager", "UpgradeData": ["HealthLine"]},
      {"type": "SaveManager"}]}]})"},
};

// A content folder: the valid content with `changes` written over it (an empty text removes a file).
class Content {
 public:
  // Copies the valid files, replaces or adds the changed ones, writes the result to disk and only
  // then opens the library on the folder. With no changes it yields the valid catalogue as it
  // stands.
  explicit Content(const std::map<std::string, std::string>& changes = {}) {
    auto files = kValidContent;
    for (const auto& [k, v] : changes) files[k] = v;
    for (const auto& [relative, text] : files) {
      // An empty text means the file is not written at all, which is how a test takes a valid file
      // away.
      if (text.empty()) continue;
      fs::create_directories((dir.Path() / relative).parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the library reads it.
      std::ofstream(dir.Path() / relative) << text;
    }
    // The types are registered before the library is built, so that the type names in the files
    // can be matched to classes.
    RegisterProgressionTypes(rt.Types());
    lib = std::make_unique<ContentLibrary>(rt, dir.Path());
  }
  // The library is built on the runtime and the folder, so it goes before either of them. Being
  // declared last it would be destroyed first anyway; keep it last if members are added.
  ~Content() { lib.reset(); }

  // True when some fault is in a file ending with `file`, at `pointer`, with `reason` in its text.
  bool HasError(const std::vector<ContentError>& errors, const std::string& file, const std::string& pointer,
                const std::string& reason) const {
    for (const auto& e : errors) {
      // The length test must come first: without it the subtraction would wrap around for a short
      // path and compare would throw. The file matches by its ending, because errors may carry a
      // longer path, the pointer must match exactly, and the reason needs only to contain the
      // given words.
      if (e.file.size() >= file.size() && e.file.compare(e.file.size() - file.size(), file.size(), file) == 0 &&
          e.path == pointer && e.reason.find(reason) != std::string::npos)
        return true;
    }
    return false;
  }

  test::TempDir dir;
  Runtime rt;
  std::unique_ptr<ContentLibrary> lib;
};

TEST(CatalogueContent, EveryFieldOfTheItemsIsReadAndTheSceneStartsUp) {
  // The stock data is static and shared between tests. It is reset here as well as at the end,
  // because a failed ASSERT returns early and skips the last line.
  StockData::ResetForTests();
  Content c;
  ASSERT_TRUE(c.lib->ValidateAll().empty()) << JoinMessages(c.lib->Errors());
  EXPECT_TRUE(ValidateCatalogue(*c.lib).empty());

  // GetAsset looks an asset up by its file name without the extension, "Cannon". The IdName inside
  // the file, "cannon", is a separate key, used by FindWeapon below.
  const auto* w = c.lib->GetAsset<WeaponData>("Cannon");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->IdName, "cannon");
  EXPECT_EQ(w->DisplayName, "Big Cannon");
  EXPECT_EQ(w->ToString(), "Cannon (WeaponData)");
  // The name in the file is resolved to the library's own template, so the pointers are equal.
  EXPECT_EQ(w->modelPrefab.Get(), c.lib->GetTemplate("GunModel"));
  EXPECT_EQ(w->numberOfAdsToGet, 3);
  EXPECT_FLOAT_EQ(w->weaponCooldown, 4.5f);
  EXPECT_FLOAT_EQ(w->weaponDamage, 12.f);
  EXPECT_FLOAT_EQ(w->vulnurableWeaponDamage, 30.f);
  EXPECT_EQ(w->numberOfProjectiles, 2);
  EXPECT_FLOAT_EQ(w->shootTime, 0.25f);
  EXPECT_EQ(w->bulletCount, 40);
  EXPECT_FLOAT_EQ(w->shootingOffset, 1.5f);
  EXPECT_EQ(w->bulletPrefab.Get(), c.lib->GetTemplate("Shell"));
  EXPECT_EQ(w->soundName, "boom");
  EXPECT_TRUE(w->oneSound);
  EXPECT_EQ(w->price, 900);
  EXPECT_FLOAT_EQ(w->vulnerableMultiplier, 1.25f);
  EXPECT_EQ(w->aimImageIndex, 2);
  EXPECT_FLOAT_EQ(w->displayObjectScale, 2.f);
  EXPECT_TRUE(w->hideFromShop);
  EXPECT_TRUE(w->IsRay);
  EXPECT_FLOAT_EQ(w->MaxDamageMultiplier, 3.f);
  EXPECT_FLOAT_EQ(w->HeatTime, 1.5f);
  EXPECT_FLOAT_EQ(w->PeakTime, 4.f);
  EXPECT_TRUE(w->IsRoundFiring);
  EXPECT_FLOAT_EQ(w->RoundShootTime, 0.05f);
  EXPECT_EQ(w->RoundSize, 3);
  // A JSON null is accepted and leaves the reference empty.
  EXPECT_FALSE(w->visualSprite);
  // Each field takes its own decimal digit, 1 + 2 * 10 + 3 * 100 = 321, so two swapped fields
  // would change the sum.
  EXPECT_EQ(w->uiAmmo + w->uiReload * 10 + w->uiPower * 100, 321);

  // A new asset's defaults.
  const auto* p = c.lib->GetAsset<WeaponData>("Pistol");
  ASSERT_NE(p, nullptr);
  // Pistol.json has no fields besides type and IdName, so the values from here on come from the
  // class itself.
  EXPECT_EQ(p->numberOfProjectiles, 1);
  EXPECT_EQ(p->price, 100);
  EXPECT_EQ(p->vulnerableMultiplier, 1.f);
  EXPECT_EQ(p->displayObjectScale, 4.f);
  EXPECT_EQ(p->MaxDamageMultiplier, 2.f);
  EXPECT_EQ(p->HeatTime, 2.f);
  EXPECT_EQ(p->PeakTime, 5.f);
  EXPECT_EQ(p->numberOfAdsToGet + p->bulletCount + p->RoundSize + p->aimImageIndex, 0);
  EXPECT_FALSE(p->IsRay || p->IsRoundFiring || p->hideFromShop || p->oneSound || p->modelPrefab);

  const auto* jet = c.lib->GetAsset<PlayerPlaneData>("Jet");
  ASSERT_NE(jet, nullptr);
  EXPECT_EQ(jet->PlaneObject.Get(), c.lib->GetTemplate("JetModel"));
  EXPECT_EQ(jet->ShopPosition, glm::vec3(1, 2, 3));
  EXPECT_EQ(jet->ShopRotation, glm::vec3(0, 90, 0));

  const auto* line = c.lib->GetAsset<PlaneUpgradeData>("HealthLine");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->IsPercentValue);
  // Stops the test before the indexing below could run past the end of the list.
  ASSERT_EQ(line->UpgradeStages.size(), 2u);
  EXPECT_EQ(line->UpgradeStages[1].Cost, 200);
  ASSERT_EQ(line->UpgradeStages[1].Upgrades.size(), 2u);
  // The file gives this stat as the number 0 and the next one by name; both forms must lead to the
  // enum value.
  EXPECT_EQ(line->UpgradeStages[1].Upgrades[0].Stat, UpgradeStat::Health);
  EXPECT_EQ(line->UpgradeStages[1].Upgrades[1].Stat, UpgradeStat::FireRate);
  EXPECT_EQ(c.lib->GetAsset<MoneyData>("Coins")->Money, 250);

  ASSERT_NE(c.rt.LoadSceneNow("Shop", LoadMode::Single), nullptr) << JoinMessages(c.lib->Errors());
  ASSERT_NE(DataManager::I(), nullptr);
  // The lists keep the order of the scene file, where Pistol comes before Cannon. The DataManager
  // can be used as soon as the scene is loaded, without a frame.
  EXPECT_EQ(DataManager::I()->AllWeapons[0].Get(), p);
  EXPECT_EQ(DataManager::I()->FindWeapon("cannon"), w);
  // The save data is checked only after a frame, once the scene's components have had their
  // start-up.
  c.rt.Frame(1.0 / 30);
  ASSERT_TRUE(SaveManager::instance);
  // The new player's weapon and plane are the ones in AutoBoughtItems. The plane is stored by its
  // IdName, "jet", not by its asset name.
  EXPECT_EQ(SaveManager::instance->GetPlayerDataSave().CurrentWeapon(), p);
  EXPECT_EQ(SaveManager::instance->GetPlayerDataSave().currentPlaneKey, "jet");
  // Nothing has been bought on this line yet, so the next stage is the first one, costing 100
  // rather than 200.
  EXPECT_EQ(PlaneUpgradeManager::I()->GetNextStageOrNull("hp")->Cost, 100);
  StockData::ResetForTests();
}

TEST(CatalogueContent, UpgradeLineLimitsAreContentErrors) {
  struct Case {
    const char* what;
    const char* stages;
    const char* pointer;
    const char* reason;
  };
  // The next-to-last stage is index 1 in a line of three and index 0 in a line of two, which is
  // why the pointers differ. In the repeated stat, the number 1 means the same as "Damage", so the
  // second entry is the one reported.
  const Case cases[] = {
      {"one stage", R"([{"Cost": 10, "Upgrades": [{"Stat": "Damage", "Value": 1}]}])", "/UpgradeStages",
       "at least two stages"},
      {"no stage", "[]", "/UpgradeStages", "at least two stages"},
      {"next-to-last costs nothing",
       R"([{"Cost": 10, "Upgrades": [{"Stat": "Damage", "Value": 1}]}, {"Cost": 0, "Upgrades": [{"Stat": "Damage", "Value": 2}]},
           {"Cost": 30, "Upgrades": [{"Stat": "Damage", "Value": 3}]}])",
       "/UpgradeStages/1/Cost", "next-to-last stage must cost more than 0"},
      {"next-to-last first value 0",
       R"([{"Cost": 10, "Upgrades": [{"Stat": "Damage", "Value": 0}]}, {"Cost": 20, "Upgrades": [{"Stat": "Damage", "Value": 2}]}])",
       "/UpgradeStages/0/Upgrades/0/Value", "first Value must not be 0"},
      {"a stage without upgrades",
       R"([{"Cost": 10, "Upgrades": [{"Stat": "Damage", "Value": 1}]}, {"Cost": 20, "Upgrades": []}])",
       "/UpgradeStages/1/Upgrades", "at least one Upgrade"},
      {"a stat twice",
       R"([{"Cost": 10, "Upgrades": [{"Stat": "Damage", "Value": 1}, {"Stat": 1, "Value": 2}]}, {"Cost": 20, "Upgrades": [{"Stat": "Damage", "Value": 2}]}])",
       "/UpgradeStages/0/Upgrades/1", "listed twice"},
      {"a negative cost",
       R"([{"Cost": -5, "Upgrades": [{"Stat": "Damage", "Value": 1}]}, {"Cost": 20, "Upgrades": [{"Stat": "Damage", "Value": 2}]}])",
       "/UpgradeStages/0/Cost", "-5"},
      {"an unknown stat",
       R"([{"Cost": 5, "Upgrades": [{"Stat": "Speed", "Value": 1}]}, {"Cost": 20, "Upgrades": [{"Stat": "Damage", "Value": 2}]}])",
       "/UpgradeStages/0/Upgrades/0/Stat", "Health, Damage, FireRate"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh folder and library for each case keeps errors from one case out of the next. The
    // stages text is pasted in as raw JSON, so it must be a complete array.
    Content c({{"assets/Bad.json",
                std::string(R"({"type": "PlaneUpgradeData", "IdName": "bad", "UpgradeStages": )") + k.stages + "}"}});
    // A line that breaks a limit is refused as a whole, so callers get null rather than a
    // half-filled asset. The lookup comes before the errors are read.
    EXPECT_EQ(c.lib->GetAsset("Bad"), nullptr);
    EXPECT_TRUE(c.HasError(c.lib->Errors(), "Bad.json", k.pointer, k.reason)) << JoinMessages(c.lib->Errors());
  }
  // Spelling out the map type makes the two literals one file name and its text; a bare pair of
  // literals can also match other constructors, such as a string's iterator pair.
  Content missing(std::map<std::string, std::string>{{"assets/Bad.json", R"({"type": "PlaneUpgradeData", "IdName": "bad"})"}});
  EXPECT_EQ(missing.lib->GetAsset("Bad"), nullptr);
  // A missing key is reported at the place where it should have stood.
  EXPECT_TRUE(missing.HasError(missing.lib->Errors(), "Bad.json", "/UpgradeStages", "missing required"));
}

TEST(CatalogueContent, SceneListsMustNameRealItemsOfTheRightKind) {
  struct Case {
    const char* what;
    const char* components;
    const char* pointer;
    const char* reason;
  };
  // The pointer names an entry when that entry is at fault and the list itself when the list as a
  // whole falls short. Coins is a real asset and may stand among the start items, but it does not
  // count as a weapon, so that list still lacks one.
  const Case cases[] = {
      {"an empty weapon catalogue", R"({"type": "DataManager", "AllWeapons": [], "AllPlanes": ["Jet"]})",
       "/nodes/0/components/0/AllWeapons", "the list is empty"},
      {"a gap in the catalogue", R"({"type": "DataManager", "AllWeapons": ["Pistol", ""], "AllPlanes": ["Jet"]})",
       "/nodes/0/components/0/AllWeapons/1", "names no asset"},
      {"no plane list", R"({"type": "DataManager", "AllWeapons": ["Pistol"]})", "/nodes/0/components/0/AllPlanes",
       "missing required"},
      {"a weapon among the planes", R"({"type": "DataManager", "AllWeapons": ["Pistol"], "AllPlanes": ["Cannon"]})",
       "/nodes/0/components/0/AllPlanes/0", "not a PlayerPlaneData"},
      {"an item that does not exist", R"({"type": "PlaneUpgradeManager", "UpgradeData": ["HealthLine", "Ghost"]})",
       "/nodes/0/components/0/UpgradeData/1", "no asset named 'Ghost'"},
      {"start items without a plane", R"({"type": "PlayerWeaponStockManager", "AutoBoughtItems": ["Pistol"]})",
       "/nodes/0/components/0/AutoBoughtItems", "no PlayerPlaneData"},
      {"start items without a weapon", R"({"type": "PlayerWeaponStockManager", "AutoBoughtItems": ["Jet", "Coins"]})",
       "/nodes/0/components/0/AutoBoughtItems", "no WeaponData"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The component is wrapped in a scene with a single node, which is why the expected pointers
    // begin with /nodes/0/components/0.
    Content c({{"scenes/Bad.json",
                std::string(R"({"nodes": [{"name": "Root", "components": [)") + k.components + "]}]}"}});
    // A scene with a faulty list does not load at all: the call returns null and the reason is
    // left in the library's errors.
    EXPECT_EQ(c.rt.LoadSceneNow("Bad", LoadMode::Single), nullptr);
    EXPECT_TRUE(c.HasError(c.lib->Errors(), "Bad.json", k.pointer, k.reason)) << JoinMessages(c.lib->Errors());
  }
}

TEST(CatalogueContent, ValidateCatalogueFindsSharedAndBlankIdNamesAndEmptyRounds) {
  // Glider takes the IdName of a weapon although it is a plane, so names must be unique across the
  // kinds of item. Two spaces count as blank, and Burst fires in rounds while its RoundSize stays
  // at the default of 0.
  Content c({
      {"assets/planes/Glider.json", R"({"type": "PlayerPlaneData", "IdName": "pistol"})"},
      {"assets/Nameless.json", R"({"type": "MoneyData", "IdName": "  "})"},
      {"assets/weapons/Burst.json", R"({"type": "WeaponData", "IdName": "burst", "IsRoundFiring": true})"},
  });
  // Each file is well formed on its own, so the reader reports nothing; only the catalogue check
  // sees these faults.
  EXPECT_TRUE(c.lib->ValidateAll().empty()) << JoinMessages(c.lib->Errors());
  const auto errors = ValidateCatalogue(*c.lib);
  // The exact count also shows that the sound items raise no complaint, such as Cannon, which
  // fires in rounds of 3.
  EXPECT_EQ(errors.size(), 3u) << JoinMessages(errors);
  // Assets are visited by name, so Glider holds "pistol" first and Pistol is the one reported.
  EXPECT_TRUE(c.HasError(errors, "weapons/Pistol.json", "/IdName", "also the IdName of asset 'Glider'")) << JoinMessages(errors);
  EXPECT_TRUE(c.HasError(errors, "Nameless.json", "/IdName", "not blank"));
  EXPECT_TRUE(c.HasError(errors, "weapons/Burst.json", "/RoundSize", "at least 1"));
}

}  // namespace
}  // namespace cg
