/*
 * Keeps the playback state of a source: each voice holds a clip and a position in that clip's own
 * frames. While enabled, the source is listed with the runtime's AudioSystem, which moves it
 * through Advance; disabling stops it before it leaves the list.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioContent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace cg {

void AudioSource::Awake() {
  if (!clip && clipAsset) clip = clipAsset->Clip();
}

void AudioSource::OnEnable() {
  AudioSystem::Of(GetRuntime()).Add(this);
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() {
  Stop();
  AudioSystem::Of(GetRuntime()).Remove(this);
}

void AudioSource::Play() {
  // When not playing, the position is left alone, so a SetTime made after Stop decides where Play
  // begins.
  if (_playing) _main.frame = 0;  // a second Play restarts
  _main.clip = clip;
  _main.volume = 1.f;
  _main.active = clip != nullptr;
  _playing = _main.active;
  _paused = false;
}

void AudioSource::Pause() {
  if (_playing) _paused = true;
}

void AudioSource::Resume() {
  if (_playing) _paused = false;
}

void AudioSource::Stop() {
  _playing = _paused = false;
  _main.active = false;
  _main.frame = 0;
  for (auto& v : _oneShots) v.active = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c) return;
  Voice* slot = nullptr;
  for (auto& v : _oneShots) {
    if (!v.active) {
      slot = &v;
      break;
    }
  }
  // The counter moves only when all slots are busy.
  if (!slot) slot = &_oneShots[_oneShotCounter++ % kMaxOneShots];  // round robin: the oldest
  slot->clip = std::move(c);
  slot->frame = 0;
  slot->volume = std::clamp(volumeScale, 0.f, 1.f);
  slot->active = true;
}

double AudioSource::Time() const {
  const auto& c = _main.clip ? _main.clip : clip;
  return c ? _main.frame / c->SampleRate() : 0.0;
}

void AudioSource::SetTime(double seconds) {
  const auto& c = _main.clip ? _main.clip : clip;
  if (!c) return;
  const double len = static_cast<double>(c->FrameCount());
  // Stays on the last frame at most: 5 s into a clip of 44100 frames at 44100 Hz gives 44099.
  _main.frame = std::clamp(seconds * c->SampleRate(), 0.0, len > 0 ? len - 1 : 0.0);
}

int AudioSource::ActiveOneShots() const {
  return static_cast<int>(std::count_if(_oneShots.begin(), _oneShots.end(), [](const Voice& v) { return v.active; }));
}

void AudioSource::Advance(double seconds) {
  auto step = [&](Voice& v, bool looping) {
    if (!v.active || !v.clip) return false;
    const double len = static_cast<double>(v.clip->FrameCount());
    v.frame += seconds * v.clip->SampleRate();
    if (v.frame < len) return true;
    if (looping && len > 0) {
      // Keeps the overshoot so loops stay in time, even over several rounds: frame 250 of 100
      // becomes 50.
      v.frame = std::fmod(v.frame, len);
      return true;
    }
    v.active = false;
    v.frame = 0;
    return false;
  };
  // The main voice running out ends only itself; one-shots carry on until their own ends.
  if (_playing && !_paused && !step(_main, loop)) _playing = false;
  if (!_paused)
    for (auto& v : _oneShots) step(v, false);
}

}  // namespace cg
