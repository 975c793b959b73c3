#pragma once
#include "audio/SynthClip.h"
#include "platform/audio/AudioClip.h"

#include <cmath>
#include <memory>
#include <string>

namespace cg::test {

// One layer of a synthesised recipe: a wave at a frequency and volume, the rest as defaults.
inline SynthClip::Layer Layer(SynthClip::Wave wave, float frequency, float volume = 1.f) {
  SynthClip::Layer l;
  l.wave = wave;
  l.frequency = frequency;
  l.volume = volume;
  return l;
}

// A one-layer tone clip made in code, as the content loader would make it.
inline std::unique_ptr<SynthClip> ToneClip(const std::string& name, float frequency, float duration = 0.1f) {
  auto clip = std::make_unique<SynthClip>();
  clip->SetName(name);
  clip->duration = duration;
  SynthClip::Layer tone;
  tone.wave = SynthClip::Wave::Square;
  tone.frequency = frequency;
  clip->layers.push_back(tone);
  AssetLoadContext ctx({});
  clip->OnLoaded(ctx);
  return clip;
}

struct ClipStats {
  float peak = 0;
  double rms = 0;
  double crossingsPerSecond = 0;  // a rough brightness: noise and high tones cross zero often
  bool finite = true;
};

inline ClipStats Measure(const AudioClip& clip) {
  ClipStats s;
  const auto& x = clip.Samples();
  double sum = 0;
  size_t crossings = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) s.finite = false;
    s.peak = std::max(s.peak, std::abs(x[i]));
    sum += static_cast<double>(x[i]) * x[i];
    if (i > 0 && (x[i - 1] < 0) != (x[i] < 0)) ++crossings;
  }
  s.rms = x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
  s.crossingsPerSecond = clip.Length() > 0 ? static_cast<double>(crossings) / clip.Length() : 0;
  return s;
}

}  // namespace cg::test
