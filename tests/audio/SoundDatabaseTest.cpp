/*
 * Checks the sound table twice: Table fills one in code with tone clips, and GameTable loads the
 * game's own content. A request finds an entry by name, the entry takes its next clip by a running
 * index and plays it as a one-shot on a source of its own, so results are read from
 * usedAudioSource and _index. Each LogCapture is made just before the calls whose lines matter,
 * which keeps earlier output out of the counts.
 */
#include "audio/SoundDatabase.h"
#include "audio/UIExtraSound.h"
#include "platform/scene/Node.h"
#include "platform/ui/Button.h"

#include "AudioTestSupport.h"
#include "app/GameTypes.h"
#include "combat/WeaponData.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cg {
namespace {

namespace fs = std::filesystem;

// A table made in code: entries name clips made in code.
struct Table {
  Runtime rt;
  // Each clip has its own heap allocation, so the pointers Clip hands out stay good when this
  // vector grows.
  std::vector<std::unique_ptr<SynthClip>> clips;
  SoundDatabase db;

  SynthClip* Clip(const std::string& name, float frequency) {
    clips.push_back(test::ToneClip(name, frequency));
    return clips.back().get();
  }
  SoundDatabase::Sound& Entry(const std::string& name, std::vector<SynthClip*> with) {
    SoundDatabase::Sound s;
    s.Name = name;
    for (SynthClip* c : with) s._clips.emplace_back(c);
    db._sounds.push_back(std::move(s));
    return db._sounds.back();
  }
};

TEST(SoundTable, AnEntryPlaysItsClipsInTurn) {
  Table t;
  SynthClip* a = t.Clip("a", 300);
  SynthClip* b = t.Clip("b", 600);
  t.Entry("shot", {a, b});
  SoundDatabase::Sound* shot = t.db.Find("shot");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Play(1.f), a->Clip().get());
  EXPECT_EQ(shot->Play(1.f), b->Clip().get());
  EXPECT_EQ(shot->Play(1.f), a->Clip().get());
  AudioSource* source = shot->usedAudioSource();
  ASSERT_NE(source, nullptr);
  // No frame runs between the plays, so none of the three has had time to end.
  EXPECT_EQ(source->ActiveOneShots(), 3) << "plays overlap on the entry's own source";
}

TEST(SoundTable, ALayeredSoundWithoutItsLowLayerLogsOnceAndPlaysTheOtherTwo) {
  Table t;
  t.Entry("gun_mid", {t.Clip("m", 200)});
  t.Entry("gun_max", {t.Clip("x", 900)});
  LogCapture log;
  // With false the name is a stem for gun_min, gun_mid and gun_max; with true, as in the next
  // test, the name itself is played. Only gun_min is missing here, and that must not hold back the
  // other two.
  t.db.PlaySound("gun", false);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "[SoundDatabase] Haven't sound with id gun_min");
  AudioSource* mid = t.db.Find("gun_mid")->usedAudioSource();
  AudioSource* max = t.db.Find("gun_max")->usedAudioSource();
  EXPECT_FLOAT_EQ(mid->volume, 0.4f);
  EXPECT_FLOAT_EQ(max->volume, 0.6f);
  EXPECT_EQ(mid->ActiveOneShots(), 1);
  EXPECT_EQ(max->ActiveOneShots(), 1);
}

TEST(SoundTable, SingleSoundsPlayAtFullVolumeAndEmptyOrUnknownNamesPlayNothing) {
  Table t;
  t.Entry("bullet_hit", {t.Clip("h", 1200)});
  // A play at volume 0 still counts as a one-shot, which is why two are active after the audible
  // play below.
  t.db.Play("bullet_hit", 0.f);  // the warm-up play at start-up
  AudioSource* hit = t.db.Find("bullet_hit")->usedAudioSource();
  EXPECT_FLOAT_EQ(hit->volume, 0.f);
  t.db.PlaySound("bullet_hit", true);
  EXPECT_FLOAT_EQ(hit->volume, 1.f);
  EXPECT_EQ(hit->ActiveOneShots(), 2);

  LogCapture log;
  t.db.PlaySound("", false);
  EXPECT_TRUE(log.Lines().empty());
  // An empty name is passed over silently, but an unknown one is logged at Info level each time,
  // so two calls give two lines.
  t.db.Play("Bullet_Hit", 1.f);  // names are case-sensitive
  t.db.Play("Bullet_Hit", 1.f);
  EXPECT_EQ(log.Count(LogLevel::Info), 2u) << "one line per request";
}

TEST(SoundTable, TheSourceComesBackAfterASceneChangeTookIt) {
  Table t;
  t.Entry("coin", {t.Clip("c", 1300)});
  SoundDatabase::Sound* coin = t.db.Find("coin");
  coin->Play(1.f);
  AudioSource* first = coin->usedAudioSource();
  // The source goes with its node, so first must not be used after this line.
  t.rt.DestroyImmediate(&first->GetNode());
  const AudioClip* played = coin->Play(1.f);
  EXPECT_NE(played, nullptr);
  AudioSource* second = coin->usedAudioSource();
  ASSERT_NE(second, nullptr);
  // A count of 1 shows that the new source carries only the second play.
  EXPECT_EQ(second->ActiveOneShots(), 1);
}

TEST(SoundTable, DestructionSoundsByTypeAndAMissingTypeIsLogged) {
  Table t;
  SoundDatabase::Sound boom;
  boom.Name = "boom";
  boom._clips.emplace_back(t.Clip("b1", 80));
  boom._clips.emplace_back(t.Clip("b2", 70));
  // The table gets a copy of boom, so the state after playing is read from destructionSound[0] and
  // not from boom.
  t.db.destructionSound.push_back(boom);
  t.db.PlayRandomDestructionSound(0);
  t.db.PlayRandomDestructionSound(0);
  EXPECT_EQ(t.db.destructionSound[0].usedAudioSource()->ActiveOneShots(), 2);
  // The index runs on instead of being stored wrapped: with two clips, a wrapped one would be back
  // at 0 after two plays.
  EXPECT_EQ(t.db.destructionSound[0]._index, 2u);
  LogCapture log;
  // Only type 0 exists, so 3 lies past the end and -1 before the start; each gives one warning.
  t.db.PlayRandomDestructionSound(3);
  t.db.PlayRandomDestructionSound(-1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

// ---- the game's table ----

struct GameTable : ::testing::Test {
  Runtime rt;
  std::unique_ptr<ContentLibrary> lib;
  void SetUp() override {
    RegisterGameTypes(rt.Types());
    lib = std::make_unique<ContentLibrary>(rt, CG_SOURCE_CONTENT_DIR);
    // The runtime gets a bare pointer; the fixture keeps ownership in lib.
    rt.SetContent(lib.get());
  }
};

TEST_F(GameTable, EveryNameTheGameAsksForIsInTheTable) {
  SoundDatabase* db = SoundDatabase::Instance();
  ASSERT_NE(db, nullptr);
  EXPECT_NE(db->Find("bullet_hit"), nullptr);
  ASSERT_FALSE(db->destructionSound.empty());
  int weapons = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(CG_SOURCE_CONTENT_DIR) / "assets/weapons")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // The type is read from the raw JSON first, so GetAsset is asked only for weapon files, by
    // their name without the extension.
    if (Json::parse(in, nullptr, false).value("type", "") != "WeaponData") continue;
    const WeaponData* w = lib->GetAsset<WeaponData>(entry.path().stem().string());
    if (!w || w->soundName.empty()) continue;
    ++weapons;
    // The start-up warms the weapon's own name up; a shot asks for the name or its three layers.
    EXPECT_NE(db->Find(w->soundName), nullptr) << w->soundName;
    if (!w->oneSound) {
      for (const char* layer : {"_min", "_mid", "_max"})
        EXPECT_NE(db->Find(w->soundName + layer), nullptr) << w->soundName << layer;
    }
  }
  // Without this count the test would pass even if the loop found no weapon with a sound.
  EXPECT_GT(weapons, 0);
}

TEST_F(GameTable, PlayingEveryEntryLogsNothing) {
  SoundDatabase* db = SoundDatabase::Instance();
  ASSERT_NE(db, nullptr);
  LogCapture log;
  // Iterating by reference plays the table's own entries rather than copies.
  for (SoundDatabase::Sound& s : db->_sounds) EXPECT_NE(s.Play(1.f), nullptr) << s.Name;
  db->PlayRandomDestructionSound(0);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameTable, AnInterfaceElementPlaysItsNamedSoundOnEveryClick) {
  Node* node = rt.CreateNode("PlayButton");
  auto* button = node->AddComponent<Button>();
  auto* extra = node->AddComponent<UIExtraSound>();
  extra->_nameSound = "ui_click";
  rt.Frame(1.0 / 30);
  // No frame runs between the presses and the checks, so each sound has to be played within Press
  // itself.
  button->Press();
  button->Press();
  SoundDatabase::Sound* click = SoundDatabase::Instance()->Find("ui_click");
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->_index, 2u);
  EXPECT_EQ(click->usedAudioSource()->ActiveOneShots(), 2);
}

}  // namespace
}  // namespace cg
