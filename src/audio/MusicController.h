#pragma once
// A simpler looping source: plays one clip from the start of the scene and pauses once it has
// faded out after StopMusic. The volume eases (in game time) towards `_volume` while the music is
// wanted and the music switch is on, towards 0 otherwise.
#include "audio/SynthClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace cg {

class MusicController final : public Component {
 public:
  using Component::Component;

  AssetRef<SynthClip> _clip;
  bool _playOnStart = true;
  float _volume = 0.f;  // 0 keeps the source silent

  void PlayMusic();
  void StopMusic() { _playMusic = false; }
  bool IsMusicWanted() const { return _playMusic; }

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<MusicController>& r);

 private:
  Handle<AudioSource> _source;
  bool _playMusic = false;
};

}  // namespace cg
