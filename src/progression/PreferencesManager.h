#pragma once
// Binds the music, sound and vibration switches of the preferences window to the player record:
// a tap on a switch writes its flag and saves; at start-up the switches are set from the record
// without animation (which raises nothing, so restoring them writes nothing). The ambient loop of
// a level plays while a level runs and the music switch is on.
//
// Other modules ask the live switches, not the record: `PreferencesManager::SoundOn()` and
// `VibroOn()` (true without a manager or a switch, so a scene without a preferences window keeps
// its sounds).
#include "platform/content/Reflect.h"
#include "platform/content/Refs.h"
#include "platform/core/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

namespace cg {

class AudioSource;
class UIToggleButton;
struct PlayerDataSave;

class PreferencesManager final : public Component {
 public:
  using Component::Component;

  // The scene's manager; set in Awake, cleared when it is destroyed. Must come after SaveManager.
  static inline Handle<PreferencesManager> instance;

  // Scene settings (each optional).
  Ref<AudioSource> ambientSound;  // the ambient loop of a level
  Ref<UIToggleButton> music;
  Ref<UIToggleButton> sound;
  Ref<UIToggleButton> vibro;

  // The state of each switch of the current manager; true when there is no manager or no switch.
  static bool MusicOn();
  static bool SoundOn();
  static bool VibroOn();

  // The game's save point.
  void SaveData();
  // Every switch on (animated), every flag of the record on, saved.
  void SetPreferencesOnDefault();
  // Subscribed to the game controller's status: the ambient loop follows the level while music is on.
  void OnGameStatusChanged(bool isPlaying, bool isRevival);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reflect(Reflector<PreferencesManager>& r);

 private:
  Routine SubscribeWhenControllerExists();
  PlayerDataSave* Record() const;

  SubscriptionId _statusSubscription = 0;
  SubscriptionId _musicSubscription = 0;
  SubscriptionId _soundSubscription = 0;
  SubscriptionId _vibroSubscription = 0;
};

}  // namespace cg
