#pragma once
// A basic booster of the pre-game panel: raises the player's health, damage or fire rate for one
// level by Value percent points (the game controller applies it). Authored once per booster.
#include "platform/content/Refs.h"
#include "platform/core/Color.h"
#include "platform/ui/Sprite.h"
#include "progression/PlaneUpgradeData.h"
#include "progression/ScriptableIdNameObject.h"

#include <limits>

namespace cg {

class PreGameBoosterData final : public ScriptableIdNameObject {
 public:
  UpgradeStat Stat = UpgradeStat::Health;
  int Value = 0;                      // percent points
  AssetRef<Sprite> Icon;
  Color TextColor = Color::White();   // every text of the slot's bonus row
  Color SubFrameColor = Color::White();
  float IconScale = 1.f;
  Color IconColor = Color::White();

  std::string_view TypeName() const override { return "PreGameBoosterData"; }

  static void Reflect(Reflector<PreGameBoosterData>& r) {
    ScriptableIdNameObject::Reflect(r);
    r.Field("Stat", &PreGameBoosterData::Stat).Doc("the value the booster raises");
    r.Field("Value", &PreGameBoosterData::Value).Range(0, 1000).Doc("amount, percent points");
    r.Field("Icon", &PreGameBoosterData::Icon).Doc("the booster's picture");
    r.Field("TextColor", &PreGameBoosterData::TextColor).Doc("colour of the texts of the bonus row");
    r.Field("SubFrameColor", &PreGameBoosterData::SubFrameColor).Doc("colour of the slot's sub-frame");
    r.Field("IconScale", &PreGameBoosterData::IconScale).Range(0.01f, 10.f).Doc("uniform scale of the icon");
    r.Field("IconColor", &PreGameBoosterData::IconColor).Doc("tint of the icon");
  }
};

}  // namespace cg
