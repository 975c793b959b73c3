#pragma once
// Plays named clips on its node, one at a time, without a state machine: choose a clip with
// SetClip and Play it, or Play one by name. A clip that does not loop stops at its end and holds
// its last pose. With playAutomatically the chosen clip plays whenever the player is enabled.
// Runs in Update, in game time (or real time with useUnscaledTime).
#include "platform/anim/AnimationClip.h"
#include "platform/content/Refs.h"
#include "platform/scene/Component.h"

#include <string>
#include <string_view>
#include <vector>

namespace cg {

class ClipPlayer : public Component {
 public:
  using Component::Component;

  std::vector<AssetRef<AnimationClip>> clips;
  std::string clip;  // name of the chosen clip; empty: the first of `clips`
  bool playAutomatically = true;
  float speed = 1.f;
  bool useUnscaledTime = false;

  // Chooses the clip Play plays; false (logged) when the player has no clip by that name.
  bool SetClip(std::string_view name);
  // Plays the chosen clip from its start; false when there is none.
  bool Play();
  // SetClip, then Play.
  bool Play(std::string_view name);
  // Stops where it is (the pose stays).
  void Stop();
  bool IsPlaying() const { return _playing; }
  bool IsPlaying(std::string_view name) const;
  // The clip playing or last played; null before the first Play.
  const AnimationClip* PlayingClip() const;
  // Seconds since the clip started.
  float Time() const { return _time; }

  void OnEnable() override;
  void Update() override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("clips", &ClipPlayer::clips);
    r.Field("clip", &ClipPlayer::clip);
    r.Field("playAutomatically", &ClipPlayer::playAutomatically);
    r.Field("speed", &ClipPlayer::speed);
    r.Field("useUnscaledTime", &ClipPlayer::useUnscaledTime);
  }

 private:
  const AnimationClip* Find(std::string_view name) const;
  const AnimationClip* Chosen() const;

  ClipBindingCache _bindings;
  int _binding = -1;
  float _time = 0.f;
  bool _playing = false;
  bool _fromStart = true;
  uint64_t _generation = 0;
  std::vector<std::string> _warnedEvents;
};

}  // namespace cg
