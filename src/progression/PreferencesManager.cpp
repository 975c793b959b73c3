/*
 * Moves state between three toggle buttons, the player record and an ambient sound. Awake
 * subscribes to the buttons, so a change goes into the record's flag and is then saved. The
 * routine begun by Start waits for the game controller, subscribes to its status and sets the
 * buttons from the record. Until that has run, the static queries report what a button shows,
 * which may differ from the record.
 */
#include "progression/PreferencesManager.h"

#include "flow/GameController.h"
#include "platform/audio/AudioContent.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "progression/PlayerDataSave.h"
#include "progression/SaveManager.h"
#include "ui/UIToggleButton.h"

namespace cg {

void PreferencesManager::Reflect(Reflector<PreferencesManager>& r) {
  r.Field("ambientSound", &PreferencesManager::ambientSound).Doc("ambient loop played while a level runs");
  r.Field("music", &PreferencesManager::music).Doc("music switch of the preferences window");
  r.Field("sound", &PreferencesManager::sound).Doc("sound-effects switch");
  r.Field("vibro", &PreferencesManager::vibro).Doc("vibration switch");
}

namespace {
// Shared by the three queries: a captureless lambda picks the button, and a missing manager or
// button gives true.
bool SwitchOn(UIToggleButton* (*pick)(PreferencesManager&)) {
  PreferencesManager* m = PreferencesManager::instance.Get();
  UIToggleButton* t = m ? pick(*m) : nullptr;
  return t ? t->IsOn() : true;
}
}  // namespace

bool PreferencesManager::MusicOn() {
  return SwitchOn([](PreferencesManager& m) { return m.music.Get(); });
}
bool PreferencesManager::SoundOn() {
  return SwitchOn([](PreferencesManager& m) { return m.sound.Get(); });
}
bool PreferencesManager::VibroOn() {
  return SwitchOn([](PreferencesManager& m) { return m.vibro.Get(); });
}

// Looked up afresh at each use, so null simply means that no SaveManager exists at that moment.
PlayerDataSave* PreferencesManager::Record() const {
  SaveManager* save = SaveManager::instance.Get();
  return save ? &save->GetPlayerDataSave() : nullptr;
}

void PreferencesManager::Awake() {
  instance = this;
  if (!SaveManager::instance) {
    Log::Warning("PreferencesManager: no SaveManager before it in the scene; the switches are not saved");
  }
  Handle<PreferencesManager> self(this);
  // The member pointer lets one lambda serve all three flags; a missing button gets subscription
  // id 0. The callback holds a handle instead of `this`, so a change raised after the manager is
  // gone does nothing.
  auto bind = [&](const Ref<UIToggleButton>& toggle, bool PlayerDataSave::*flag) -> SubscriptionId {
    UIToggleButton* t = toggle.Get();
    if (!t) return 0;
    return t->OnChange.Subscribe([self, flag](bool on) {
      PreferencesManager* m = self.Get();
      if (!m) return;
      // The flag must change before SaveData, which writes the record as it stands.
      if (PlayerDataSave* record = m->Record()) record->*flag = on;
      m->SaveData();
    });
  };
  _musicSubscription = bind(music, &PlayerDataSave::music);
  _soundSubscription = bind(sound, &PlayerDataSave::sound);
  _vibroSubscription = bind(vibro, &PlayerDataSave::vibro);
}

void PreferencesManager::Start() { StartRoutine(SubscribeWhenControllerExists()); }

Routine PreferencesManager::SubscribeWhenControllerExists() {
  while (!GameController::instance) co_await NextFrame();
  Handle<PreferencesManager> self(this);
  _statusSubscription = GameController::instance->GameStatusChanged.Subscribe([self](bool playing, bool revival) {
    if (PreferencesManager* m = self.Get()) m->OnGameStatusChanged(playing, revival);
  });
  if (const PlayerDataSave* record = Record()) {
    if (UIToggleButton* t = music.Get()) t->SetIsOn(record->music, false);
    if (UIToggleButton* t = sound.Get()) t->SetIsOn(record->sound, false);
    if (UIToggleButton* t = vibro.Get()) t->SetIsOn(record->vibro, false);
  }
}

void PreferencesManager::OnDestroy() {
  // The controller and the buttons may already be gone at teardown, so each is looked up before
  // unsubscribing.
  if (GameController* gc = GameController::instance.Get()) gc->GameStatusChanged.Unsubscribe(_statusSubscription);
  if (UIToggleButton* t = music.Get()) t->OnChange.Unsubscribe(_musicSubscription);
  if (UIToggleButton* t = sound.Get()) t->OnChange.Unsubscribe(_soundSubscription);
  if (UIToggleButton* t = vibro.Get()) t->OnChange.Unsubscribe(_vibroSubscription);
  // Clears the handle only if it still names this manager, so one that woke later keeps its place.
  if (instance.Get() == this) instance.Reset();
}

void PreferencesManager::SaveData() {
  if (SaveManager* save = SaveManager::instance.Get()) save->UpdateSavedData();
}

void PreferencesManager::SetPreferencesOnDefault() {
  if (UIToggleButton* t = music.Get()) t->SetIsOn(true, true);
  if (UIToggleButton* t = sound.Get()) t->SetIsOn(true, true);
  if (UIToggleButton* t = vibro.Get()) t->SetIsOn(true, true);
  // Flags are set directly as well, so one whose button is missing from the scene is still
  // switched on.
  if (PlayerDataSave* record = Record()) {
    record->music = true;
    record->sound = true;
    record->vibro = true;
  }
  SaveData();
}

void PreferencesManager::OnGameStatusChanged(bool isPlaying, bool) {
  // With music off the ambient loop is left as it is: turning music off mid-level does not cut it.
  UIToggleButton* m = music.Get();
  if (m && !m->IsOn()) return;
  AudioSource* source = ambientSound.Get();
  if (!source) return;
  if (isPlaying) {
    // A repeated "playing" status leaves a running loop alone instead of restarting it.
    if (!source->IsPlaying()) source->Play();
  } else {
    source->Stop();
  }
}

}  // namespace cg
