/*
 * Loops one clip on the node's audio source and eases its volume towards the set level while music
 * is wanted and switched on, otherwise towards zero. A faded-out source is paused, not stopped, so
 * a later play request resumes it from the same place.
 */
#include "audio/MusicController.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"
#include "progression/PreferencesManager.h"

#include <algorithm>

namespace cg {

namespace {
constexpr float kFade = 7.f;  // per second of game time
constexpr float kSilent = 0.05f;
}  // namespace

void MusicController::Start() {
  AudioSource* source = GetNode().GetComponent<AudioSource>();
  if (!source) {
    Log::Warning("MusicController on '" + GetNode().Name() + "': needs an AudioSource on the same node");
    // The source handle stays empty, which turns the update into a no-op.
    return;
  }
  _source = source;
  if (const SynthClip* clip = _clip.Get()) source->clip = clip->Clip();
  source->loop = true;
  source->volume = 0.f;
  if (_playOnStart) PlayMusic();
}

void MusicController::PlayMusic() {
  _playMusic = true;
  AudioSource* source = _source.Get();
  if (!source) return;
  // A paused source must be resumed; one still fading out needs neither call, because the flag
  // alone raises its volume again.
  if (source->IsPaused())
    source->Resume();
  else if (!source->IsPlaying())
    source->Play();
}

void MusicController::Update() {
  AudioSource* source = _source.Get();
  if (!source) return;
  const float target = _playMusic && PreferencesManager::MusicOn() ? _volume : 0.f;
  // At 0.02 s a frame this closes 14% of the gap; with game time stopped the volume holds still.
  source->volume += (target - source->volume) * std::min(1.f, kFade * GetTime().DeltaTime());
  if (source->volume <= kSilent && !_playMusic && source->IsPlaying()) source->Pause();
}

void MusicController::Reflect(Reflector<MusicController>& r) {
  r.Field("_clip", &MusicController::_clip).Doc("the looping clip (a SynthClip asset)");
  r.Field("_playOnStart", &MusicController::_playOnStart);
  r.Field("_volume", &MusicController::_volume).Range(0.f, 1.f).Doc("volume while playing; 0 silent");
}

}  // namespace cg
