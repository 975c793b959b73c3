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
      v.frame = std::fmod(v.frame, len);
      return true;
    }
    v.active = false;
    v.frame = 0;
    return false;
  };
  if (_playing && !_paused && !step(_main, loop)) _playing = false;
  if (!_paused)
    for (auto& v : _oneShots) step(v, false);
}

// ---- system --------------------------------------------------------------------------------------

AudioSystem& AudioSystem::Of(Runtime& runtime) {
  if (auto* s = runtime.FindSystem<AudioSystem>()) return *s;
  return *static_cast<AudioSystem*>(runtime.AddSystem(std::make_unique<AudioSystem>()));
}

void AudioSystem::Add(AudioSource* s) {
  if (std::find(_sources.begin(), _sources.end(), s) == _sources.end()) _sources.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) {
  auto it = std::find(_sources.begin(), _sources.end(), s);
  if (it != _sources.end()) _sources.erase(it);
}

void AudioSystem::OnFrameEnd(Runtime& runtime) {
  if (_device) {
    _device->Pump(*this);
    return;
  }
  const double dt = runtime.GetTime().RealDeltaTime();
  for (AudioSource* s : _sources) s->Advance(dt);
}

void AudioSystem::Mix(float* out, size_t frames, int channels, int sampleRate) {
  std::fill(out, out + frames * static_cast<size_t>(channels), 0.f);
  if (sampleRate <= 0 || channels <= 0) return;
  const double seconds = static_cast<double>(frames) / sampleRate;
  for (AudioSource* s : _sources) {
    const float gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * masterVolume;
    auto* filter = s->GetNode().GetComponent<LowPassFilter>();
    float alpha = 1.f;
    if (filter && filter->Enabled()) {
      const float rc = 1.f / (6.2831853f * std::max(10.f, filter->cutoffFrequency));
      const float dt = 1.f / static_cast<float>(sampleRate);
      alpha = dt / (rc + dt);
    }
    auto mixVoice = [&](AudioSource::Voice& v, float voiceGain, bool looping) {
      if (!v.active || !v.clip) return;
      const AudioClip& c = *v.clip;
      const double stepFrames = static_cast<double>(c.SampleRate()) / sampleRate;
      const double len = static_cast<double>(c.FrameCount());
      double f = v.frame;
      for (size_t i = 0; i < frames; ++i) {
        if (f >= len) {
          if (!looping || len <= 0) break;
          f = std::fmod(f, len);
        }
        const size_t fi = static_cast<size_t>(f);
        for (int ch = 0; ch < channels; ++ch) {
          float x = c.At(fi, ch) * voiceGain;
          if (alpha < 1.f) {
            float& st = s->_filterState[ch & 1];
            st += alpha * (x - st);
            x = st;
          }
          out[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)] += x;
        }
        f += stepFrames;
      }
    };
    if (s->IsPlaying()) mixVoice(s->_main, gain, s->loop);
    if (!s->_paused)
      for (auto& v : s->_oneShots) mixVoice(v, gain * v.volume, false);
    s->Advance(seconds);
  }
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace cg
