/*
 * Lists the enabled sources of a runtime and moves them on once per frame. Without a device,
 * OnFrameEnd advances them by real time; with one, the device's Pump calls Mix, which adds up the
 * voices and then advances each source by the length mixed. Clips to be rendered ahead wait in a
 * weak list until a device is set, and after that go straight to the worker pool.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipRenderPool.h"
#include "platform/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace cg {

AudioSystem& AudioSystem::Of(Runtime& runtime) {
  if (auto* s = runtime.FindSystem<AudioSystem>()) return *s;
  return *static_cast<AudioSystem*>(runtime.AddSystem(std::make_unique<AudioSystem>()));
}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDevice(AudioDevice* device) {
  _device = device;
  if (!_device || _renderAhead.empty()) return;
  if (!_renderPool) _renderPool = std::make_unique<ClipRenderPool>();
  for (auto& clip : _renderAhead) _renderPool->Add(std::move(clip));
  _renderAhead.clear();
}

void AudioSystem::RenderAhead(const std::shared_ptr<AudioClip>& clip) {
  if (!clip || clip->IsRendered()) return;
  if (_device) {
    if (!_renderPool) _renderPool = std::make_unique<ClipRenderPool>();
    _renderPool->Add(clip);
    return;
  }
  // Clips of content libraries that are gone leave expired entries; drop them now and then so a
  // silent run that loads content again and again does not grow the list.
  if (_renderAhead.size() >= 64 && _renderAhead.size() == _renderAhead.capacity())
    std::erase_if(_renderAhead, [](const std::weak_ptr<AudioClip>& c) { return c.expired(); });
  _renderAhead.push_back(clip);
}

size_t AudioSystem::PendingRenderAhead() const {
  return static_cast<size_t>(std::count_if(_renderAhead.begin(), _renderAhead.end(), [](const std::weak_ptr<AudioClip>& c) {
    auto clip = c.lock();
    return clip && !clip->IsRendered();
  }));
}

void AudioSystem::Add(AudioSource* s) {
  // A source listed twice would be mixed and advanced twice.
  if (std::find(_sources.begin(), _sources.end(), s) == _sources.end()) _sources.push_back(s);
}

void AudioSystem::Remove(AudioSource* s) {
  auto it = std::find(_sources.begin(), _sources.end(), s);
  if (it != _sources.end()) _sources.erase(it);
}

void AudioSystem::OnFrameEnd(Runtime& runtime) {
  if (_device) {
    _device->Pump(*this);
    // Mix does the advancing here; going on to the loop below would move the sources a second
    // time.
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
    // A muted source is still mixed at zero gain and advanced, so it is at the right place when
    // unmuted.
    const float gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * masterVolume;
    auto* filter = s->GetNode().GetComponent<LowPassFilter>();
    float alpha = 1.f;
    if (filter && filter->Enabled()) {
      // The one-pole coefficient: 5000 Hz at an output rate of 44100 gives alpha of about 0.42.
      // The floor of 10 Hz rules out a division by zero, and alpha stays 1 when there is no
      // enabled filter.
      const float rc = 1.f / (6.2831853f * std::max(10.f, filter->cutoffFrequency));
      const float dt = 1.f / static_cast<float>(sampleRate);
      alpha = dt / (rc + dt);
    }
    auto mixVoice = [&](AudioSource::Voice& v, float voiceGain, bool looping) {
      if (!v.active || !v.clip) return;
      const AudioClip& c = *v.clip;
      // Once per voice: a clip made on first need is made (or waited for) here, not per sample.
      const float* samples = c.Samples().data();
      const int clipChannels = c.Channels();
      // Clip frames per output frame: a 22050 Hz clip at 44100 Hz output steps by 0.5, so each of
      // its frames is heard twice, without interpolation.
      const double stepFrames = static_cast<double>(c.SampleRate()) / sampleRate;
      const double len = static_cast<double>(c.FrameCount());
      // A local copy: v.frame itself is moved only by Advance, after all the voices are mixed.
      double f = v.frame;
      for (size_t i = 0; i < frames; ++i) {
        if (f >= len) {
          if (!looping || len <= 0) break;
          f = std::fmod(f, len);
        }
        const size_t fi = static_cast<size_t>(f);
        for (int ch = 0; ch < channels; ++ch) {
          // The modulo spreads a mono clip over all output channels; mono output takes only the
          // first channel of a stereo clip.
          float x = samples[fi * static_cast<size_t>(clipChannels) + static_cast<size_t>(ch % clipChannels)] * voiceGain;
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
    // Must follow the mixing, which reads the positions from before this step. 441 frames at 44100
    // Hz advance the source by 0.01 s.
    s->Advance(seconds);
  }
  // Clamped only after all sources are added, since voices within range can sum to more than 1.
  for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace cg
