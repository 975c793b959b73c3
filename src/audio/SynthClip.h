#pragma once
// A sound made by the game itself: layers of tones, sweeps and noise bursts, each with its own
// envelope, filters and optional note pattern, mixed and normalised into the engine's AudioClip
// PCM. The recipe is checked when the content loads; the samples are made on first need (or ahead
// on worker threads once a sound device is installed), so start-up does not wait for them. Shots, hits, explosions, the engine drone and the music loops
// are all written this way, so the game needs no recorded files.
//
//   assets/audio/ShotMinigun.json
//   {"type": "SynthClip", "duration": 0.12, "peak": 0.7,
//    "layers": [{"wave": "Noise", "volume": 1, "decay": 0.03, "lowPass": 6000, "lowPassEnd": 900},
//               {"wave": "Square", "frequency": 420, "endFrequency": 90, "volume": 0.5, "decay": 0.02}]}
//   assets/audio/ShotMinigun2.json     a variant: another pitch and other noise, same recipe
//   {"type": "SynthClip", "base": "ShotMinigun", "pitch": 1.07, "seedOffset": 11}
//
// A layer plays one note over its time span, or a pattern of notes: `pattern` is read one
// character per `step` seconds ("x" starts the next note of `notes`, "-" holds it, "." rests) and
// repeats; `notes` are semitones above `frequency`, used in turn. Noise is white unless
// `noiseRate` slows it into a rumble. Sweeps of pitch and of the
// low-pass cutoff run over each note. The mix is scaled so that its loudest sample is `peak`,
// so no clip ever clips. A `loop` clip folds its tail over its head so that it repeats without
// a click.
#include "platform/audio/AudioClip.h"
#include "platform/content/Asset.h"
#include "platform/content/Reflect.h"

#include <memory>
#include <string>
#include <vector>

namespace cg {

class SynthClip final : public Asset {
 public:
  enum class Wave { Sine, Triangle, Square, Saw, Noise };

  struct Layer {
    Wave wave = Wave::Sine;
    float start = 0.f;          // seconds into the clip
    float length = 0.f;         // seconds; 0 lasts to the end of the clip
    float frequency = 440.f;    // Hz at the start of each note (tones)
    float endFrequency = -1.f;  // Hz at the end of each note; negative keeps `frequency`
    float volume = 0.5f;        // relative to the other layers
    float attack = 0.003f;      // seconds of linear fade-in per note
    float decay = 0.f;          // time constant (s) of the exponential fall per note; 0 holds
    float release = 0.01f;      // seconds of linear fade-out at the end of each note
    float lowPass = 0.f;        // Hz at the start of each note; 0 leaves the layer unfiltered
    float lowPassEnd = -1.f;    // Hz at the end of each note; negative keeps `lowPass`
    float highPass = 0.f;       // Hz; 0 off
    float tremoloRate = 0.f;    // Hz of the amplitude wobble (propeller beat, rumble)
    float tremoloDepth = 0.f;   // 0..1
    float vibratoRate = 0.f;    // Hz of the pitch wobble
    float vibratoDepth = 0.f;   // semitones
    float step = 0.25f;         // seconds per pattern character
    std::string pattern;        // "x", "-", "."; empty: every step is a new note (or one note without notes)
    std::vector<float> notes;   // semitones above `frequency`, used in turn
    float noiseRate = 0.f;      // noise: new random values per second (a low rate rumbles); 0 white
    int seed = 1;               // noise

    template <class R>
    static void Reflect(R& r);
  };

  float duration = 0.25f;  // seconds
  int sampleRate = 22050;
  float peak = 0.8f;       // loudest sample of the result, 0..0.99
  bool loop = false;
  float loopCrossfade = 0.1f;  // seconds folded over the start of a loop
  std::vector<Layer> layers;

  // A variant of another clip: its recipe at another pitch (and other noise).
  AssetRef<SynthClip> base;
  float pitch = 1.f;
  int seedOffset = 0;

  // The clip, with its length set and its samples made on first need; null only for an asset
  // that failed to load. A recipe that turns out silent when it is made plays as silence, with a
  // warning (the load refuses the ones that are silent by their settings).
  const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

  // Renders a recipe now; `why` is set (and null returned) when it cannot be rendered.
  static std::shared_ptr<AudioClip> Render(const std::string& name, const SynthClip& recipe, float pitch,
                                           int seedOffset, std::string& why);

  void OnLoaded(AssetLoadContext& ctx) override;

  static void Reflect(Reflector<SynthClip>& r);

 private:
  std::shared_ptr<AudioClip> _clip;
};

template <>
struct EnumNames<SynthClip::Wave> {
  static constexpr EnumEntry<SynthClip::Wave> entries[] = {{SynthClip::Wave::Sine, "Sine"},
                                                           {SynthClip::Wave::Triangle, "Triangle"},
                                                           {SynthClip::Wave::Square, "Square"},
                                                           {SynthClip::Wave::Saw, "Saw"},
                                                           {SynthClip::Wave::Noise, "Noise"}};
};

template <class R>
void SynthClip::Layer::Reflect(R& r) {
  r.Field("wave", &Layer::wave);
  r.Field("start", &Layer::start).Range(0.f, 600.f).Doc("s into the clip");
  r.Field("length", &Layer::length).Range(0.f, 600.f).Doc("s; 0 to the end of the clip");
  r.Field("frequency", &Layer::frequency).Range(1.f, 20000.f).Doc("Hz at the start of each note");
  r.Field("endFrequency", &Layer::endFrequency).Range(-1.f, 20000.f).Doc("Hz at the end of each note");
  r.Field("volume", &Layer::volume).Range(0.f, 4.f);
  r.Field("attack", &Layer::attack).Range(0.f, 60.f).Doc("s of fade-in per note");
  r.Field("decay", &Layer::decay).Range(0.f, 600.f).Doc("s, time constant of the fall per note; 0 holds");
  r.Field("release", &Layer::release).Range(0.f, 60.f).Doc("s of fade-out per note");
  r.Field("lowPass", &Layer::lowPass).Range(0.f, 20000.f).Doc("Hz; 0 off");
  r.Field("lowPassEnd", &Layer::lowPassEnd).Range(-1.f, 20000.f).Doc("Hz at the end of each note");
  r.Field("highPass", &Layer::highPass).Range(0.f, 20000.f).Doc("Hz; 0 off");
  r.Field("tremoloRate", &Layer::tremoloRate).Range(0.f, 200.f).Doc("Hz");
  r.Field("tremoloDepth", &Layer::tremoloDepth).Range(0.f, 1.f);
  r.Field("vibratoRate", &Layer::vibratoRate).Range(0.f, 200.f).Doc("Hz");
  r.Field("vibratoDepth", &Layer::vibratoDepth).Range(0.f, 24.f).Doc("semitones");
  r.Field("step", &Layer::step).Range(0.005f, 60.f).Doc("s per pattern character");
  r.Field("pattern", &Layer::pattern).Doc("x new note, - hold, . rest");
  r.Field("notes", &Layer::notes).Range(-48.f, 48.f).Doc("semitones above frequency");
  r.Field("noiseRate", &Layer::noiseRate).Range(0.f, 96000.f).Doc("noise: values per second; 0 white noise");
  r.Field("seed", &Layer::seed);
}

}  // namespace cg
