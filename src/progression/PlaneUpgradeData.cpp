/*
 * Binds upgrade lines to their content fields and checks a stage list as a whole. The list reader
 * works in two passes: it decodes each element first, and only if that added no error does it test
 * the rules that span stages. Those rules protect the arithmetic PlaneUpgradeManager does on the
 * last two stages, chiefly its divisions by the next-to-last cost and value. ShapeStageValues
 * stands apart from reading and overwrites first values in place.
 */
#include "progression/PlaneUpgradeData.h"

#include <fmt/format.h>

#include <limits>

namespace cg {

std::string ToString(UpgradeStat stat) {
  for (const auto& e : EnumNames<UpgradeStat>::entries)
    if (e.value == stat) return std::string(e.name);
  return std::to_string(static_cast<int>(stat));
}

std::string Upgrade::ToString() const { return fmt::format("{}: {}", cg::ToString(Stat), Value); }

void Upgrade::Reflect(Reflector<Upgrade>& r) {
  r.Field("Stat", &Upgrade::Stat).Doc("the stat this upgrade raises");
  r.Field("Value", &Upgrade::Value).Doc("total bonus once this stage is bought");
}

void PlaneUpgradeData::Stage::Reflect(Reflector<Stage>& r) {
  r.Field("Cost", &Stage::Cost).Range(0, std::numeric_limits<int>::max()).Doc("price of the stage, money");
  r.Field("Upgrades", &Stage::Upgrades).Doc("the stats of the stage, each at most once");
}

void Codec<std::vector<PlaneUpgradeData::Stage>>::Read(List& v, const Json& j, ReadContext& ctx) {
  if (!j.is_array()) return ctx.Error("expected a list of stages, got " + detail::Describe(j));
  // The count on entry is the baseline, so faults reported earlier in the same document do not
  // suppress the list checks below.
  const size_t before = ctx.ErrorCount();
  v.clear();
  v.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    auto scope = ctx.Index(i);
    Codec<PlaneUpgradeData::Stage>::Read(v[i], j[i], ctx);
  }
  if (ctx.ErrorCount() != before) return;

  if (v.size() < 2) {
    ctx.Error(fmt::format("an upgrade line needs at least two stages (the stages beyond the last are worked out from "
                          "the last two), it has {}",
                          v.size()));
    return;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    auto scope = ctx.Index(i);
    const auto& ups = v[i].Upgrades;
    if (ups.empty()) {
      auto s = ctx.Key("Upgrades");
      ctx.Error("a stage needs at least one Upgrade: its value is read from the first one");
      continue;
    }
    // Since b starts after a, the error sits at the later duplicate and its text names the earlier
    // one; a stat listed three times gives three errors, one per pair.
    for (size_t a = 0; a < ups.size(); ++a) {
      for (size_t b = a + 1; b < ups.size(); ++b) {
        if (ups[a].Stat != ups[b].Stat) continue;
        auto s = ctx.Key("Upgrades");
        auto e = ctx.Index(b);
        ctx.Error(fmt::format("stat {} is listed twice in this stage (also at Upgrades/{}); list each stat once",
                              ToString(ups[b].Stat), a));
      }
    }
  }
  // Cannot wrap below zero, because a list of fewer than two stages has already returned.
  const size_t prev = v.size() - 2;
  auto scope = ctx.Index(prev);
  if (v[prev].Cost == 0) {
    auto s = ctx.Key("Cost");
    ctx.Error("the next-to-last stage must cost more than 0: the cost of the stages beyond the last is last x (last / "
              "next-to-last)");
  }
  // The emptiness test is needed here: the loop above reports a stage without Upgrades but carries
  // on.
  if (!v[prev].Upgrades.empty() && v[prev].Upgrades[0].Value == 0.f) {
    auto s = ctx.Key("Upgrades");
    auto e = ctx.Index(0);
    auto f = ctx.Key("Value");
    ctx.Error("the next-to-last stage's first Value must not be 0: the value of the stages beyond the last is last x "
              "(last / next-to-last)");
  }
}

Json Codec<std::vector<PlaneUpgradeData::Stage>>::Write(const List& v) {
  Json a = Json::array();
  for (const auto& s : v) a.push_back(Codec<PlaneUpgradeData::Stage>::Write(s));
  return a;
}

void PlaneUpgradeData::Reflect(Reflector<PlaneUpgradeData>& r) {
  ScriptableIdNameObject::Reflect(r);
  r.Field("Icon", &PlaneUpgradeData::Icon).Doc("icon of the line (not read by the game)");
  r.Field("IsPercentValue", &PlaneUpgradeData::IsPercentValue).Doc("values are percentages (not read by the game)");
  r.Field("UpgradeStages", &PlaneUpgradeData::UpgradeStages).Required().Doc("the stages, bought in order");
}

void ShapeStageValues(PlaneUpgradeData& line) {
  int s = 0;
  for (size_t k = 0; k < line.UpgradeStages.size(); ++k) {
    // At k = 3 the increment is back to 1, so s goes from 6 to 7 and the value becomes 10.5.
    s += static_cast<int>(k % 3) + 1;
    auto& ups = line.UpgradeStages[k].Upgrades;
    if (!ups.empty()) ups[0].Value = 1.5f * static_cast<float>(s);
  }
}

}  // namespace cg
