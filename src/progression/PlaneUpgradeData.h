#pragma once
// One upgrade line of the plane (one per stat in the upgrade tab): stages bought one after another.
// The value of a stage is a total, not an increment: the bonus the player has once stages 0 to k
// are bought; a stage's value is read from its first Upgrade.
//
// Limits checked when the line is read (content errors): at least two stages; every stage lists at
// least one Upgrade and each stat at most once; costs are 0 or more; the next-to-last stage has a
// non-zero Cost and a non-zero first Value (the stages beyond the authored ones are extrapolated
// from the last two).
#include "platform/content/Reflect.h"
#include "platform/ui/Sprite.h"
#include "progression/ScriptableIdNameObject.h"

#include <string>
#include <vector>

namespace cg {

enum class UpgradeStat : int { Health = 0, Damage = 1, FireRate = 2 };

template <>
struct EnumNames<UpgradeStat> {
  static constexpr EnumEntry<UpgradeStat> entries[] = {
      {UpgradeStat::Health, "Health"}, {UpgradeStat::Damage, "Damage"}, {UpgradeStat::FireRate, "FireRate"}};
};

// "Health", "Damage", "FireRate"; the number for a value outside the enumeration.
std::string ToString(UpgradeStat stat);

struct Upgrade {
  UpgradeStat Stat = UpgradeStat::Health;
  float Value = 0.f;

  // "{stat}: {value}", e.g. "Damage: 2.5".
  std::string ToString() const;

  static void Reflect(Reflector<Upgrade>& r);
};

class PlaneUpgradeData final : public ScriptableIdNameObject {
 public:
  struct Stage {
    int Cost = 0;                   // money
    std::vector<Upgrade> Upgrades;  // each stat at most once

    static void Reflect(Reflector<Stage>& r);
  };

  AssetRef<Sprite> Icon;        // authored; no operation reads it
  bool IsPercentValue = false;  // authored; no operation reads it
  std::vector<Stage> UpgradeStages;

  std::string_view TypeName() const override { return "PlaneUpgradeData"; }

  // Defined after the stage list's reader below, which it must use.
  static void Reflect(Reflector<PlaneUpgradeData>& r);
};

// The stage list of a line reads its stages as any list does, then checks the limits above.
template <>
struct Codec<std::vector<PlaneUpgradeData::Stage>> {
  using List = std::vector<PlaneUpgradeData::Stage>;
  static constexpr FieldKind kKind = FieldKind::List;
  static void Read(List& v, const Json& j, ReadContext& ctx);
  static Json Write(const List& v);
  static bool HasRefs() { return false; }
  static void Remap(List&, const RefRemapper&) {}
};

// The authoring aid of a line's values: sets Upgrades[0].Value of stage k to 1.5 x s(k), where s
// starts at 0 and grows before each stage by 1, 2, 3, 1, 2, 3, ... (1.5, 4.5, 9, 10.5, 13.5, 18,
// 19.5, ...). Stages without an Upgrade are skipped but still count.
void ShapeStageValues(PlaneUpgradeData& line);

}  // namespace cg
