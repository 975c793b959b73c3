#pragma once
// Audio in content: an "AudioClip" data asset is a WAV file in the content folder or a synthesis
// description, and AudioSource / LowPassFilter settings can be written in documents.
//
//   assets/audio/shot.json   {"type": "AudioClip", "file": "audio/shot.wav"}
//   assets/audio/beep.json   {"type": "AudioClip", "synth": {"wave": "Square", "frequency": 880,
//                             "duration": 0.1}}
#include "platform/audio/AudioClip.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"

#include <memory>
#include <string>

namespace cg {

class TypeRegistry;

template <>
struct EnumNames<AudioClip::Wave> {
  static constexpr EnumEntry<AudioClip::Wave> entries[] = {{AudioClip::Wave::Sine, "Sine"},
                                                           {AudioClip::Wave::Square, "Square"},
                                                           {AudioClip::Wave::Saw, "Saw"},
                                                           {AudioClip::Wave::Noise, "Noise"}};
};

struct AudioSynthSettings {
  AudioClip::Wave wave = AudioClip::Wave::Sine;
  float frequency = 440.f;
  float endFrequency = -1.f;
  float duration = 0.2f;
  float volume = 0.8f;
  float attack = 0.005f;
  float release = 0.05f;
  int seed = 1;

  template <class R>
  static void Reflect(R& r) {
    r.Field("wave", &AudioSynthSettings::wave);
    r.Field("frequency", &AudioSynthSettings::frequency).Range(1.f, 20000.f);
    r.Field("endFrequency", &AudioSynthSettings::endFrequency).Range(-1.f, 20000.f);
    r.Field("duration", &AudioSynthSettings::duration).Range(0.001f, 600.f);
    r.Field("volume", &AudioSynthSettings::volume).Range(0.f, 1.f);
    r.Field("attack", &AudioSynthSettings::attack).Range(0.f, 60.f);
    r.Field("release", &AudioSynthSettings::release).Range(0.f, 60.f);
    r.Field("seed", &AudioSynthSettings::seed);
  }
};

class AudioClipAsset final : public Asset {
 public:
  // A path inside the content folder ("audio/shot.wav"); empty: synthesise from `synth`.
  std::string file;
  AudioSynthSettings synth;

  // The clip, made when the asset loaded; never null for a loaded asset.
  const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

  void OnLoaded(AssetLoadContext& ctx) override;

  template <class R>
  static void Reflect(R& r) {
    r.Field("file", &AudioClipAsset::file);
    r.Field("synth", &AudioClipAsset::synth);
  }

 private:
  std::shared_ptr<AudioClip> _clip;
};

// AudioClip, AudioSource and LowPassFilter.
void RegisterAudioTypes(TypeRegistry& registry);

}  // namespace cg
