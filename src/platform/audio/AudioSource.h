#pragma once
// A component that plays clips: one main voice (Play, Pause, Resume, Stop, position) and up to
// kMaxOneShots overlapping one-shot voices. Sources play in real time: the time scale (the pause
// of the game) does not slow them. A disabled or inactive source is stopped.
#include "platform/audio/AudioClip.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <array>
#include <memory>

namespace cg {

class AudioSystem;
class AudioClipAsset;
class LowPassFilter;

class AudioSource : public Component {
 public:
  using Component::Component;
  static constexpr int kMaxOneShots = 16;

  // Settings. Content names an AudioClip asset (`clipAsset`); code may set `clip` directly.
  std::shared_ptr<AudioClip> clip;
  AssetRef<AudioClipAsset> clipAsset;
  float volume = 1.f;  // clamped to [0, 1] when mixed
  bool loop = false;
  bool playOnEnable = false;
  bool mute = false;

  // Restarts the clip from the beginning, or from the position set since the last Stop.
  void Play();
  void Pause();
  // Continues a paused source; does nothing otherwise.
  void Resume();
  void Stop();
  // Plays `c` once over whatever is playing; the oldest one-shot gives way when all are busy.
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.f);
  bool IsPlaying() const { return _playing && !_paused; }
  bool IsPaused() const { return _playing && _paused; }
  // Playback position of the main voice in seconds.
  double Time() const;
  void SetTime(double seconds);
  int ActiveOneShots() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("clip", &AudioSource::clipAsset);
    r.Field("volume", &AudioSource::volume).Range(0.f, 1.f);
    r.Field("loop", &AudioSource::loop);
    r.Field("playOnEnable", &AudioSource::playOnEnable);
    r.Field("mute", &AudioSource::mute);
  }

 private:
  friend class AudioSystem;
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    double frame = 0;  // position in clip frames (fractional when rates differ)
    float volume = 1.f;
    bool active = false;
  };
  // Advances the voices by `seconds`, ending those that run out.
  void Advance(double seconds);
  Voice _main;
  bool _playing = false, _paused = false;
  std::array<Voice, kMaxOneShots> _oneShots;
  uint32_t _oneShotCounter = 0;
  float _filterState[2] = {0, 0};
};

// Softens the source on the same node: a one-pole low-pass at `cutoffFrequency` (Hz).
class LowPassFilter : public Component {
 public:
  using Component::Component;
  float cutoffFrequency = 5000.f;

  template <class R>
  static void Reflect(R& r) {
    r.Field("cutoffFrequency", &LowPassFilter::cutoffFrequency).Range(10.f, 22000.f);
  }
};

}  // namespace cg
