#pragma once
// A looping music (or ambient effect) source of a scene. Each entry into the scene moves on to the
// next music clip (stored per scene under "<scene>_Sound") and resumes it where it was stopped
// ("<scene>_SoundTime"). The volume eases towards `_volume` while the music is wanted and the
// music switch is on, and towards 0 otherwise; an effect loop fades out while the game is paused.
//
// On a node that carries an AudioSource (and, optionally, a LowPassFilter).
#include "audio/SynthClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <string>
#include <vector>

namespace cg {


class GamePlayMusicController final : public Component {
 public:
  using Component::Component;

  // The last one created; cleared when it is destroyed.
  static inline Handle<GamePlayMusicController> Instance;

  // Scene settings.
  bool _isSFX = false;       // an ambient effect loop instead of music
  std::vector<AssetRef<SynthClip>> _clip;
  bool _isRandom = false;    // a random clip on every entry
  bool _playOnStart = true;
  // Volume the source eases towards while the music plays; 0 keeps the source silent.
  float _volume = 0.f;

  void PlayMusic();
  // Stops wanting the music (it fades out, then stops) and keeps its position for the next entry.
  void StopMusic();
  // Keeps the position of the music for the next entry.
  void Save();
  void CropHighPass() { _cropHighPass = true; }
  void UnCropHighPass() { _cropHighPass = false; }

  bool IsMusicWanted() const { return _playMusic; }
  AudioSource* Source() const { return _source.Get(); }
  // Keys of the stored index and position for a scene.
  static std::string IndexKey(const std::string& scene) { return scene + "_Sound"; }
  static std::string TimeKey(const std::string& scene) { return scene + "_SoundTime"; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(Reflector<GamePlayMusicController>& r);

 private:
  std::string SceneName() const;

  Handle<AudioSource> _source;
  Handle<LowPassFilter> _lowPass;
  bool _playMusic = false;
  bool _cropHighPass = false;
};

}  // namespace cg
