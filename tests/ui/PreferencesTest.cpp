// The preferences switches bound to the player record, and the ambient loop of a level.
#include "flow/FlowTestSupport.h"

#include "app/GameTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRect.h"
#include "progression/PreferencesManager.h"
#include "ui/UIToggleButton.h"

#include <gtest/gtest.h>

namespace cg::flowtest {
namespace {

// Checks that the preference switches, the stored player record and the ambient sound agree with
// each other. Prefs adds a preferences window with three switches and a looping source to the flow
// scene, and the manager's references are filled before a test calls Start(). Taps go through the
// real Button, and their effect is read from the switch, from the live player record, from the
// flushed store and from the manager's static getters.
struct Prefs : FlowScene {
  explicit Prefs(Assets& a, StoreValues stored = {}) : FlowScene(a, std::move(stored)) {
    RegisterGameTypes(rt.Types());
    Node* window = rt.CreateNode("Preferences", root);
    auto make = [&](const char* name) {
      Node* n = rt.CreateNode(name, window);
      n->AddComponent<UiRect>();
      n->AddComponent<Button>();
      UiRect* knob = rt.CreateNode("Knob", n)->AddComponent<UiRect>();
      knob->SetAnchoredPosition({40.f, 0.f});
      UIToggleButton* t = n->AddComponent<UIToggleButton>();
      t->Tumbler = knob;
      return t;
    };
    Node* ambientNode = rt.CreateNode("Ambient", root);
    ambient = ambientNode->AddComponent<AudioSource>();
    // A looping clip does not run out by itself, so IsPlaying() turning false means that something
    // stopped it.
    ambient->loop = true;
    ambient->clip = std::make_shared<AudioClip>("Hum", 8000, 1, std::vector<float>(8000, 0.1f));
    prefs = window->AddComponent<PreferencesManager>();
    prefs->music = make("Music");
    prefs->sound = make("Sound");
    prefs->vibro = make("Vibro");
    prefs->ambientSound = ambient;
  }
  // The player record as the last flush left it.
  std::optional<Json> Flushed() const {
    auto it = store->Flushed().find(std::string(kPlayerDataSaveKey));
    if (it == store->Flushed().end()) return std::nullopt;
    return ParseJson(std::get<std::string>(it->second));
  }
  PreferencesManager* prefs = nullptr;
  AudioSource* ambient = nullptr;
};

TEST(Preferences, SwitchesStartFromTheRecordWithoutWriting) {
  Assets a({1});
  StoreValues values;
  // The record leaves out "sound" on purpose: that switch has to come up on by default, while the
  // two stored flags come up off.
  values[std::string(kPlayerDataSaveKey)] =
      std::string(R"({"currentPlaneKey": "PlaneA", "currentWeaponKey": "Minigun", "music": false, "vibro": false})");
  Prefs s(a, values);
  s.Start();
  s.Frame();
  EXPECT_FALSE(s.prefs->music->IsOn());
  EXPECT_TRUE(s.prefs->sound->IsOn());
  EXPECT_FALSE(s.prefs->vibro->IsOn());
  EXPECT_FALSE(PreferencesManager::MusicOn());
  EXPECT_TRUE(PreferencesManager::SoundOn());
  EXPECT_FALSE(PreferencesManager::VibroOn());
  // The whole text is compared, so even a rewrite with equal values would show, for example by
  // adding the absent "sound" key.
  EXPECT_EQ(s.store->Flushed().at(std::string(kPlayerDataSaveKey)), values.at(std::string(kPlayerDataSaveKey)))
      << "restoring the switches writes nothing";
}

TEST(Preferences, ATapWritesItsFlagAndSaves) {
  Assets a({1});
  Prefs s(a);
  s.Start();
  s.Frame();
  s.prefs->vibro->GetNode().GetComponent<Button>()->Press();
  EXPECT_FALSE(s.Player().vibro);
  auto flushed = s.Flushed();
  ASSERT_TRUE(flushed);
  EXPECT_EQ(flushed->at("vibro"), false);
  // The untouched flag is checked too, since the record is saved as a whole.
  EXPECT_EQ(flushed->at("sound"), true);
  EXPECT_FALSE(PreferencesManager::VibroOn());

  // No button is pressed here, yet the switch, the live record and the flushed record must all
  // follow.
  s.prefs->SetPreferencesOnDefault();
  EXPECT_TRUE(s.prefs->vibro->IsOn());
  EXPECT_TRUE(s.Player().vibro);
  EXPECT_EQ(s.Flushed()->at("vibro"), true);
}

TEST(Preferences, TheAmbientLoopFollowsTheLevelWhileMusicIsOn) {
  Assets a({1});
  Prefs s(a);
  s.Start();
  s.Frame();
  s.Play();
  EXPECT_TRUE(s.ambient->IsPlaying());
  // Music off while it plays: it keeps playing until a status change finds music on again.
  s.prefs->music->GetNode().GetComponent<Button>()->Press();
  // Music is off at this point, so the end of the level leaves the source alone. The same call
  // further down, with music on again, stops it.
  s.gc->End(false);
  s.Seconds(0.5);
  EXPECT_TRUE(s.ambient->IsPlaying());
  s.prefs->music->GetNode().GetComponent<Button>()->Press();
  s.ui->ReturnToMainMenu();
  s.Play();
  EXPECT_TRUE(s.ambient->IsPlaying());
  s.gc->End(false);
  s.Seconds(0.5);
  EXPECT_FALSE(s.ambient->IsPlaying());
}

TEST(Preferences, WithoutAManagerEverythingIsOn) {
  // The getters read a static instance. A manager left over from another test would answer for
  // itself and hide the fallback, so the test stops here if there is one.
  ASSERT_FALSE(PreferencesManager::instance);
  EXPECT_TRUE(PreferencesManager::MusicOn());
  EXPECT_TRUE(PreferencesManager::SoundOn());
  EXPECT_TRUE(PreferencesManager::VibroOn());
}

}  // namespace
}  // namespace cg::flowtest
