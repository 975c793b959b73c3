// Every kind of invalid content, each made on a fresh copy of the real content folder and given to
// the real program: it must stop before playing with status 2 and name the faulty file and the
// JSON path of the fault. The rows find what they change by its shape (a component of a type, a
// setting by name) rather than by position, so they keep working while the content grows.
#include "platform/core/Json.h"
#include "reliability/ProgramRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cg {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::WriteAll;

// A document of the copy being edited, and the JSON pointer the row expects in the message.
struct Edit {
  std::string file;     // relative to the content folder
  std::string pointer;  // where the reader must report the fault
};

// The first object in document order (depth first) for which `match` holds; its pointer in `at`.
Json* FindObject(Json& j, const std::function<bool(const Json&)>& match, std::string& at, const std::string& here = "") {
  // An object is tested before its children, so the outermost match wins. The result points into
  // the caller's document and must not be used after a change that moves or removes that object.
  // When nothing matches, `at` is left as it was.
  if (j.is_object() && match(j)) {
    at = here;
    return &j;
  }
  if (j.is_object()) {
    // The path grows by one key or index on each level. It starts empty, so a match at the root
    // gives "" and a caller that adds "/weaponDamage" has a complete pointer.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (Json* found = FindObject(it.value(), match, at, here + "/" + it.key())) return found;
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      if (Json* found = FindObject(j[i], match, at, here + "/" + std::to_string(i))) return found;
  }
  return nullptr;
}

auto HasKey(const char* key) {
  // The key is captured as a bare pointer, so pass a literal or another string that outlives the
  // matcher.
  return [key](const Json& o) { return o.contains(key); };
}

auto IsComponent(const char* type) {
  // The check with contains comes first because a const Json must not be indexed with a key it
  // lacks. An object that also has "nodes" is passed over, even if its type matches.
  return [type](const Json& o) { return o.contains("type") && o["type"] == type && !o.contains("nodes"); };
}

// "/a/3/b" becomes "/a/3". A text without a slash comes back whole, so "<nothing edited>" passes
// through unchanged.
std::string Parent(const std::string& pointer) { return pointer.substr(0, pointer.rfind('/')); }

// The methods are const although they change files, because the object holds only the folder's
// path. Edits build on each other: Read returns what an earlier Write left in the copy.
class ContentCopy {
 public:
  explicit ContentCopy(const fs::path& dir) : _dir(dir) {
    fs::copy(CG_SOURCE_CONTENT_DIR, _dir, fs::copy_options::recursive);
  }
  const fs::path& Dir() const { return _dir; }
  Json Read(const std::string& file) const {
    auto j = ParseJson(ReadAll(_dir / file));
    // A fatal gtest check cannot be used in a function that returns a value, so this one only
    // records the failure. The empty Json returned after it contains no object for FindObject to
    // find.
    EXPECT_TRUE(j) << file << " of the real content does not parse";
    return j ? *j : Json();
  }
  void Write(const std::string& file, const Json& j) const {
    fs::create_directories((_dir / file).parent_path());
    WriteAll(_dir / file, j.dump(2));
  }
  // Takes raw text, for documents with broken syntax that a Json value cannot hold.
  void WriteText(const std::string& file, const std::string& text) const { WriteAll(_dir / file, text); }

 private:
  fs::path _dir;
};

constexpr const char* kWeapon = "assets/weapons/Minigun.json";
constexpr const char* kScene = "scenes/GameScene.json";
constexpr const char* kLevel = "assets/levels/Level01.json";

// Changes one setting of a copied document and expects the fault at that setting.
Edit SetMember(const ContentCopy& c, const std::string& file, const std::function<bool(const Json&)>& where,
               const std::string& key, const Json& value) {
  Json doc = c.Read(file);
  std::string at;
  Json* o = FindObject(doc, where, at);
  EXPECT_TRUE(o) << "no object to edit in " << file;
  // Nothing is written in this case, and the text returned in place of a pointer cannot match a
  // real one.
  if (!o) return {file, "<nothing edited>"};
  (*o)[key] = value;
  c.Write(file, doc);
  return {file, at + "/" + key};
}

Json UpgradeLine(const std::string& idName, std::vector<std::pair<int, float>> stages) {
  Json j = {{"type", "PlaneUpgradeData"}, {"IdName", idName}, {"UpgradeStages", Json::array()}};
  // Each stage gets a single Health upgrade. Json::array is spelled out because a brace list of
  // name and value pairs would become an object.
  for (const auto& [cost, value] : stages)
    j["UpgradeStages"].push_back({{"Cost", cost}, {"Upgrades", Json::array({{{"Stat", "Health"}, {"Value", value}}})}});
  return j;
}

struct Row {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<Edit(const ContentCopy&)> make;
};

const Row kRows[] = {
    {"SyntaxErrorInAnAsset",
     [](const ContentCopy& c) {
       const std::string text = ReadAll(c.Dir() / kWeapon);
       c.WriteText(kWeapon, text.substr(0, text.find(',') + 1));  // cut off after the first member
       return Edit{kWeapon, "/"};
     }},
    {"SyntaxErrorInTheScene",
     [](const ContentCopy& c) {
       std::string text = ReadAll(c.Dir() / kScene);
       text.insert(text.rfind('}'), ",,");
       c.WriteText(kScene, text);
       return Edit{kScene, "/"};
     }},
    {"UnknownComponentType",
     [](const ContentCopy& c) {
       Json doc = c.Read(kScene);
       Json& components = doc["nodes"][0]["components"];
       if (!components.is_array()) components = Json::array();
       // The new component goes last, so its index is the new size less one: after three
       // components it is reported at /nodes/0/components/3/type.
       components.push_back({{"type", "NoSuchComponentType"}});
       c.Write(kScene, doc);
       return Edit{kScene, "/nodes/0/components/" + std::to_string(components.size() - 1) + "/type"};
     }},
    {"UnknownSettingOfAnAsset",
     [](const ContentCopy& c) { return SetMember(c, kWeapon, HasKey("type"), "noSuchSetting", 1); }},
    {"UnknownSettingOfALevel",
     [](const ContentCopy& c) { return SetMember(c, kLevel, HasKey("type"), "noSuchLevelSetting", true); }},
    {"WrongKindOfValue",
     [](const ContentCopy& c) { return SetMember(c, kWeapon, HasKey("type"), "weaponDamage", "a lot"); }},
    {"ValueOutOfRange",
     [](const ContentCopy& c) { return SetMember(c, kWeapon, HasKey("type"), "shootingOffset", 500); }},
    {"UnresolvedNodePath",
     [](const ContentCopy& c) {
       Json doc = c.Read(kScene);
       std::vector<std::string> roots;
       for (const auto& n : doc["nodes"]) roots.push_back(n.value("name", ""));
       // A component setting that is a path into the scene: its first part names a root node.
       std::string key;
       // FindObject stops at the first true result, so `key` then names the setting found in the
       // very component that is returned.
       auto isPathSetting = [&](const Json& o) {
         if (!o.contains("type") || o.contains("nodes")) return false;
         for (auto it = o.begin(); it != o.end(); ++it) {
           if (!it->is_string()) continue;
           const std::string v = it->get<std::string>();
           const auto slash = v.find('/');
           // A slash alone is not enough, since other strings may contain one. "Player/Gun" counts
           // only if a root node is named "Player".
           if (slash != std::string::npos && std::find(roots.begin(), roots.end(), v.substr(0, slash)) != roots.end()) {
             key = it.key();
             return true;
           }
         }
         return false;
       };
       std::string at;
       Json* component = FindObject(doc, isPathSetting, at);
       EXPECT_TRUE(component) << "no component of the scene refers to a node by path";
       if (!component) return Edit{kScene, "<nothing edited>"};
       (*component)[key] = (*component)[key].get<std::string>() + "/NoSuchChild";
       c.Write(kScene, doc);
       return Edit{kScene, at + "/" + key};
     }},
    {"UnresolvedAsset",
     [](const ContentCopy& c) {
       Json doc = c.Read(kScene);
       std::string at;
       Json* manager = FindObject(doc, IsComponent("DataManager"), at);
       EXPECT_TRUE(manager);
       if (!manager) return Edit{kScene, "<nothing edited>"};
       Json& weapons = (*manager)["AllWeapons"];
       weapons.push_back("NoSuchWeaponAsset");
       c.Write(kScene, doc);
       return Edit{kScene, at + "/AllWeapons/" + std::to_string(weapons.size() - 1)};
     }},
    {"UnresolvedTemplate",
     [](const ContentCopy& c) { return SetMember(c, kScene, HasKey("include"), "include", "NoSuchTemplate"); }},
    {"UpgradeLineOfOneStage",
     [](const ContentCopy& c) {
       // The next stage is extrapolated from the last two, so a line needs at least two. The row
       // edits no other file to refer to this one, and the program must still report it.
       c.Write("assets/zz_reliability/ZzOneStageLine.json", UpgradeLine("zz_one_stage", {{100, 10.f}}));
       return Edit{"assets/zz_reliability/ZzOneStageLine.json", "/UpgradeStages"};
     }},
    {"UpgradeLineWhoseNextToLastStageIsFree",
     [](const ContentCopy& c) {
       // The next-to-last cost is the divisor of the extrapolation, here 300 / 0, so the fault
       // belongs to stage 1 of stages 0 to 2.
       c.Write("assets/zz_reliability/ZzFreeStageLine.json",
               UpgradeLine("zz_free_stage", {{100, 5.f}, {0, 10.f}, {300, 20.f}}));
       return Edit{"assets/zz_reliability/ZzFreeStageLine.json", "/UpgradeStages/1/Cost"};
     }},
    {"UpgradeLineWhoseNextToLastValueIsZero",
     [](const ContentCopy& c) {
       // With two stages the next to last is stage 0, and its value would divide 20 x 20.
       c.Write("assets/zz_reliability/ZzZeroValueLine.json", UpgradeLine("zz_zero_value", {{100, 0.f}, {300, 20.f}}));
       return Edit{"assets/zz_reliability/ZzZeroValueLine.json", "/UpgradeStages/0/Upgrades/0/Value"};
     }},
    {"RoundFiringWeaponWithoutARound",
     [](const ContentCopy& c) {
       // The fault takes two settings. This edit is written to the copy and read back by the next
       // one, whose Edit alone is returned, so the fault is expected at RoundSize.
       SetMember(c, kWeapon, HasKey("type"), "IsRoundFiring", true);
       return SetMember(c, kWeapon, HasKey("type"), "RoundSize", 0);
     }},
    {"RayWeaponThatNeverHeats",
     [](const ContentCopy& c) {
       SetMember(c, kWeapon, HasKey("type"), "IsRay", true);
       return SetMember(c, kWeapon, HasKey("type"), "HeatTime", 0);
     }},
    {"RocketStrikeHealthBelowOne",
     [](const ContentCopy& c) {
       return SetMember(c, "templates/enemies/LightFighter.json", HasKey("rocketStrikeHealth"), "rocketStrikeHealth", 0);
     }},
    {"RingsThatAreNotWhole",
     [](const ContentCopy& c) {
       const std::string file = "templates/enemies/HeavyBomber.json";
       Json doc = c.Read(file);
       std::string at;
       // The group must have objects, and connectEvery is then set to one more than their number:
       // 8 objects would get 9, which cannot divide them evenly. The fault is expected at the
       // group itself and not at the setting, since it lies between the two.
       Json* group = FindObject(
           doc, [](const Json& o) { return o.contains("connectEvery") && o.contains("objects") && o["objects"].size() > 0; },
           at);
       EXPECT_TRUE(group) << "no ring group in " << file;
       if (!group) return Edit{file, "<nothing edited>"};
       (*group)["connectEvery"] = (*group)["objects"].size() + 1;
       c.Write(file, doc);
       return Edit{file, at};
     }},
    {"PickMeUpNamingNoPart",
     [](const ContentCopy& c) {
       // Two Parent calls take off the setting and then the index: "/x/2/pickMeUp" becomes "/x".
       const Edit e = SetMember(c, "templates/enemies/LightScout.json", HasKey("pickMeUp"), "pickMeUp", 99);
       // The fault belongs to the list of parts the index is checked against.
       return Edit{e.file, Parent(Parent(e.pointer))};
     }},
    {"AutoBoughtItemsWithoutAPlane",
     [](const ContentCopy& c) {
       // The whole list is replaced, which leaves a weapon and no plane; the next row leaves a
       // plane and no weapon.
       return SetMember(c, kScene, IsComponent("PlayerWeaponStockManager"), "AutoBoughtItems", Json::array({"Minigun"}));
     }},
    {"AutoBoughtItemsWithoutAWeapon",
     [](const ContentCopy& c) {
       return SetMember(c, kScene, IsComponent("PlayerWeaponStockManager"), "AutoBoughtItems", Json::array({"Hawk"}));
     }},
    {"DuplicateIdName",
     [](const ContentCopy& c) {
       // A second weapon under the base weapon's IdName; the later asset name is the one at fault.
       c.Write("assets/zz_reliability/ZzDuplicateGun.json", c.Read(kWeapon));
       return Edit{"assets/zz_reliability/ZzDuplicateGun.json", "/IdName"};
     }},
    {"BlankIdName", [](const ContentCopy& c) { return SetMember(c, kWeapon, HasKey("type"), "IdName", "  "); }},
};

// gtest finds this function through Row's namespace and prints the name in place of the struct's
// bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BadContent : public ::testing::TestWithParam<Row> {};

TEST_P(BadContent, StopsWithStatus2AndNamesTheFileAndThePath) {
  test::TempDir tmp;
  const ContentCopy copy(tmp.Path() / "content");
  const fs::path data = tmp.Path() / "data";

  // The copy runs unedited first, so that a stop in the second run can be put down to the edit.
  // Both runs use the same data folder.
  const auto sound = test::RunHeadless(tmp.Path(), data, {"--content", copy.Dir().string()});
  ASSERT_EQ(sound.status, 0) << "the unchanged copy of the content must run; the content is broken now:\n" << sound.err;

  const Edit edit = GetParam().make(copy);
  const auto run = test::RunHeadless(tmp.Path(), data, {"--content", copy.Dir().string()});
  EXPECT_EQ(run.status, 2) << run.err;
  const std::string where = (copy.Dir() / edit.file).string() + ": " + edit.pointer;
  EXPECT_NE(run.err.find(where), std::string::npos) << "expected a message at " << where << " in:\n" << run.err;
  EXPECT_TRUE(run.out.empty()) << "nothing but --help, --version and the bot writes to stdout";
  // The program's own one-line reason ends the output.
  const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  // Searching with rfind at position 0 asks whether the line begins with the prefix. The line
  // itself was cut out by searching back from size - 2, which skips the final newline: "a\nb\n"
  // leaves "b\n". With a single line the search gives npos, and npos + 1 is 0, so the whole output
  // is taken.
  EXPECT_EQ(last.rfind("cloudgunner: ", 0), 0u) << last;
}

// Each row becomes a test of its own under its name, so one kind of fault can be run alone with a
// filter.
INSTANTIATE_TEST_SUITE_P(EveryKind, BadContent, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cg
