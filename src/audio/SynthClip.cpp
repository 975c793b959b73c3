#include "audio/SynthClip.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Runtime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace cg {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kMaxVariantDepth = 8;
// Filter coefficients follow a sweeping cutoff; recomputing them every few samples is inaudible
// and keeps loading quick.
constexpr int kFilterUpdateEvery = 16;

// Small, seedable and the same on every platform, so a clip sounds the same on every machine.
struct NoiseSource {
  explicit NoiseSource(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state == 0) state = 1;
  }
  float Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<float>(static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0);
  }
  uint64_t state;
};

struct Note {
  int64_t begin;
  int64_t length;
  float semitones;
};

std::vector<Note> NotesOf(const SynthClip::Layer& layer, int64_t begin, int64_t end, int rate) {
  std::vector<Note> out;
  if (layer.pattern.empty() && layer.notes.empty()) {
    out.push_back({begin, end - begin, 0.f});
    return out;
  }
  const std::string pattern = layer.pattern.empty() ? std::string("x") : layer.pattern;
  const double stepFrames = std::max(1.0, static_cast<double>(layer.step) * rate);
  size_t next = 0;
  bool holding = false;
  for (int64_t k = 0;; ++k) {
    const auto from = begin + static_cast<int64_t>(std::llround(static_cast<double>(k) * stepFrames));
    if (from >= end) break;
    const auto to = std::min(end, begin + static_cast<int64_t>(std::llround(static_cast<double>(k + 1) * stepFrames)));
    const char c = pattern[static_cast<size_t>(k) % pattern.size()];
    if (c == 'x') {
      const float semis = layer.notes.empty() ? 0.f : layer.notes[next++ % layer.notes.size()];
      out.push_back({from, to - from, semis});
      holding = true;
    } else if (c == '-' && holding && !out.empty()) {
      out.back().length = to - out.back().begin;
    } else {
      holding = false;
    }
  }
  return out;
}

// One cycle of a sine, read with linear interpolation: within 3e-7 of std::sin, far below what
// a 16-bit output can show, at a fraction of its cost (a sine per sample was a quarter of all
// rendering).
constexpr int kSineTableSize = 4096;

const std::array<float, kSineTableSize + 1>& SineTable() {
  static const auto table = [] {
    std::array<float, kSineTableSize + 1> t{};
    for (int i = 0; i <= kSineTableSize; ++i)
      t[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSineTableSize));
    return t;
  }();
  return table;
}

// sin(2 pi phase) for a phase in [0, 1).
inline double TableSine(const float* table, double phase) {
  const double x = phase * kSineTableSize;
  const int i = std::min(static_cast<int>(x), kSineTableSize - 1);
  const double a = table[i];
  return a + (x - i) * (static_cast<double>(table[i + 1]) - a);
}

template <SynthClip::Wave W>
inline double Oscillator(const float* sineTable, double phase) {
  if constexpr (W == SynthClip::Wave::Sine) return TableSine(sineTable, phase);
  else if constexpr (W == SynthClip::Wave::Triangle) return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
  else if constexpr (W == SynthClip::Wave::Square) return phase < 0.5 ? 1.f : -1.f;
  else return static_cast<float>(2.0 * phase - 1.0);
}

// What one note of a layer needs per sample, worked out once per note.
struct NoteSetup {
  int64_t count;  // samples to write, inside the mix
  double len;     // the note's own length in samples (it may run past the mix)
  double f0, sweep;
  double lp0, lp1, lpA0;  // lpA0: the fixed coefficient when the cutoff does not sweep
  double nyquist, dt, noiseRate, hpA, decayStep;
  int64_t attackFrames;
  double releaseFrames;
  int rate;
  int64_t begin;
  double volume, vibratoDepth, vibratoRate, tremoloDepth, tremoloRate;
  bool vibrato, tremolo, lowPassSweeps;
};

// The sample loop, made once per kind of wave and filter so that no per-sample branch asks what
// the layer is. Sweeps and decays advance by a constant factor per sample, and the slow
// modulations are evaluated every few samples.
template <SynthClip::Wave W, bool kLowPass, bool kHighPass>
void RenderNoteSamples(const NoteSetup& n, NoiseSource& noise, float* samples) {
  const float* sineTable = SineTable().data();
  double f = n.f0, phase = 0, held = 0, holdPhase = 1;
  double lpA = n.lpA0, y1 = 0, y2 = 0, hpX = 0, hpY = 0;
  double fall = 1.0, vibratoFactor = 1.0, tremoloGain = 1.0;
  for (int64_t block = 0; block < n.count; block += kFilterUpdateEvery) {
    {
      const double u = n.len > 1 ? static_cast<double>(block) / (n.len - 1) : 0.0;
      const double clipT = static_cast<double>(n.begin + block) * n.dt;
      if (kLowPass && n.lowPassSweeps)
        lpA = 1.0 - std::exp(-kTwoPi * std::min(n.lp0 * std::pow(n.lp1 / n.lp0, u), n.nyquist * 0.98) * n.dt);
      if (n.vibrato) vibratoFactor = std::exp2(n.vibratoDepth * std::sin(kTwoPi * n.vibratoRate * clipT) / 12.0);
      if (n.tremolo) tremoloGain = 1.0 - n.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * n.tremoloRate * clipT));
    }
    const int64_t blockEnd = std::min<int64_t>(n.count, block + kFilterUpdateEvery);
    for (int64_t i = block; i < blockEnd; ++i) {
      const double fi = f * vibratoFactor;
      f *= n.sweep;

      double v;
      if constexpr (W == SynthClip::Wave::Noise) {
        // A slow rate holds each value for a while: a rumble rather than a hiss.
        holdPhase += n.noiseRate * n.dt;
        if (n.noiseRate <= 0 || n.noiseRate >= n.rate || holdPhase >= 1.0) {
          held = noise.Next();
          holdPhase -= std::floor(holdPhase);
        }
        v = held;
      } else {
        v = Oscillator<W>(sineTable, phase);
        phase += std::min(fi, n.nyquist) * n.dt;
        // A step is at most half a cycle (the Nyquist limit), so one subtraction wraps the phase.
        if (phase >= 1.0) phase -= 1.0;
      }
      if constexpr (kLowPass) {
        y1 += lpA * (v - y1);
        y2 += lpA * (y1 - y2);
        v = y2;
      }
      if constexpr (kHighPass) {
        hpY = n.hpA * (hpY + v - hpX);
        hpX = v;
        v = hpY;
      }

      double env = fall * tremoloGain;
      if (i < n.attackFrames) env *= static_cast<double>(i) / static_cast<double>(n.attackFrames);
      else fall *= n.decayStep;
      const double left = n.len - static_cast<double>(i);
      if (left < n.releaseFrames) env *= left / n.releaseFrames;

      samples[i] += static_cast<float>(v * env * n.volume);
    }
  }
}

template <SynthClip::Wave W>
void RenderNoteWave(const NoteSetup& n, NoiseSource& noise, float* samples) {
  const bool lowPass = n.lp0 > 0, highPass = n.hpA > 0;
  if (lowPass && highPass) RenderNoteSamples<W, true, true>(n, noise, samples);
  else if (lowPass) RenderNoteSamples<W, true, false>(n, noise, samples);
  else if (highPass) RenderNoteSamples<W, false, true>(n, noise, samples);
  else RenderNoteSamples<W, false, false>(n, noise, samples);
}

// Mixes one note of a layer into `out` from out[note.begin].
void RenderNote(const SynthClip::Layer& layer, const Note& note, float pitch, NoiseSource& noise, int rate,
                std::vector<float>& out) {
  const int64_t count = std::min<int64_t>(note.length, static_cast<int64_t>(out.size()) - note.begin);
  if (count <= 0) return;
  NoteSetup n{};
  n.count = count;
  n.begin = note.begin;
  n.rate = rate;
  const double semis = std::exp2(static_cast<double>(note.semitones) / 12.0);
  n.f0 = static_cast<double>(layer.frequency) * pitch * semis;
  const double f1 = (layer.endFrequency > 0 ? static_cast<double>(layer.endFrequency) : layer.frequency) * pitch * semis;
  n.lp0 = layer.lowPass;
  n.lp1 = layer.lowPassEnd > 0 ? static_cast<double>(layer.lowPassEnd) : n.lp0;
  n.nyquist = rate * 0.5;
  n.dt = 1.0 / rate;
  n.len = static_cast<double>(note.length);
  n.noiseRate = static_cast<double>(layer.noiseRate) * pitch;
  n.sweep = n.len > 1 ? std::pow(f1 / n.f0, 1.0 / (n.len - 1)) : 1.0;
  n.hpA = layer.highPass > 0 ? 1.0 / (1.0 + kTwoPi * layer.highPass * n.dt) : 0.0;
  n.decayStep = layer.decay > 0 ? std::exp(-n.dt / layer.decay) : 1.0;
  n.attackFrames = static_cast<int64_t>(static_cast<double>(layer.attack) * rate);
  n.releaseFrames = static_cast<double>(layer.release) * rate;
  n.vibrato = layer.vibratoDepth > 0 && layer.vibratoRate > 0;
  n.tremolo = layer.tremoloDepth > 0 && layer.tremoloRate > 0;
  n.volume = layer.volume;
  n.vibratoDepth = layer.vibratoDepth;
  n.vibratoRate = layer.vibratoRate;
  n.tremoloDepth = layer.tremoloDepth;
  n.tremoloRate = layer.tremoloRate;
  // A cutoff that does not sweep gives the same coefficient all along: worked out once.
  n.lowPassSweeps = n.lp1 != n.lp0;
  n.lpA0 = n.lp0 > 0 ? 1.0 - std::exp(-kTwoPi * std::min(n.lp0, n.nyquist * 0.98) * n.dt) : 1.0;
  float* const samples = out.data() + note.begin;
  switch (layer.wave) {
    case SynthClip::Wave::Sine: RenderNoteWave<SynthClip::Wave::Sine>(n, noise, samples); break;
    case SynthClip::Wave::Triangle: RenderNoteWave<SynthClip::Wave::Triangle>(n, noise, samples); break;
    case SynthClip::Wave::Square: RenderNoteWave<SynthClip::Wave::Square>(n, noise, samples); break;
    case SynthClip::Wave::Saw: RenderNoteWave<SynthClip::Wave::Saw>(n, noise, samples); break;
    case SynthClip::Wave::Noise: RenderNoteWave<SynthClip::Wave::Noise>(n, noise, samples); break;
  }
}

int64_t FramesOf(const SynthClip& recipe) {
  return static_cast<int64_t>(std::llround(static_cast<double>(recipe.duration) * recipe.sampleRate));
}

int64_t FoldOf(const SynthClip& recipe, int64_t frames) {
  // A loop is rendered a little longer and the overhang folded over its start, so that the last
  // sample runs on into the first.
  return recipe.loop ? std::min<int64_t>(frames / 2, std::llround(static_cast<double>(recipe.loopCrossfade) * recipe.sampleRate))
                     : 0;
}

// The span [begin, end) of the mix that a layer may fill; empty when it starts after the clip.
std::pair<int64_t, int64_t> SpanOf(const SynthClip::Layer& layer, int rate, int64_t frames, int64_t fold) {
  const auto begin = static_cast<int64_t>(std::llround(static_cast<double>(layer.start) * rate));
  if (begin >= frames) return {0, 0};
  int64_t end = frames + fold;
  if (layer.length > 0)
    end = std::min(end, begin + static_cast<int64_t>(std::llround(static_cast<double>(layer.length) * rate)));
  return {begin, end};
}

// Whether any layer can be heard at all, answered from the recipe alone: some volume and a note
// of at least two samples inside the clip. (The first sample of a note may be silent by its
// envelope or its phase.) A recipe that passes and still renders silence is met when it is made.
bool CanSound(const SynthClip& recipe) {
  const int rate = recipe.sampleRate;
  const int64_t frames = FramesOf(recipe);
  const int64_t total = frames + FoldOf(recipe, frames);
  for (const SynthClip::Layer& layer : recipe.layers) {
    if (!(layer.volume > 0)) continue;
    const auto [begin, end] = SpanOf(layer, rate, frames, total - frames);
    if (end <= begin) continue;
    for (const Note& note : NotesOf(layer, begin, end, rate))
      if (std::min<int64_t>(note.length, total - note.begin) >= 2) return true;
  }
  return false;
}

constexpr const char* kSilenceReason = "renders silence: give a layer some volume inside the clip's duration";

// The recipe alone, for a clip made later and maybe on another thread: nothing that the content
// library owns or may change is reached from it.
SynthClip RecipeCopy(const SynthClip& r) {
  SynthClip c;
  c.duration = r.duration;
  c.sampleRate = r.sampleRate;
  c.peak = r.peak;
  c.loop = r.loop;
  c.loopCrossfade = r.loopCrossfade;
  c.layers = r.layers;
  return c;
}

// The samples of a recipe, normalised to its peak; empty with `why` set when it cannot be made.
std::vector<float> RenderSamples(const SynthClip& recipe, float pitch, int seedOffset, std::string& why) {
  const int rate = recipe.sampleRate;
  const int64_t frames = FramesOf(recipe);
  if (frames < 1) {
    why = "'duration' is shorter than one sample";
    return {};
  }
  const int64_t fold = FoldOf(recipe, frames);
  std::vector<float> mix(static_cast<size_t>(frames + fold), 0.f);

  for (size_t li = 0; li < recipe.layers.size(); ++li) {
    const SynthClip::Layer& layer = recipe.layers[li];
    const auto [begin, end] = SpanOf(layer, rate, frames, fold);
    if (end <= begin) continue;
    NoiseSource noise(static_cast<uint64_t>(static_cast<int64_t>(layer.seed) + seedOffset) * 131 + li);
    for (const Note& note : NotesOf(layer, begin, end, rate)) RenderNote(layer, note, pitch, noise, rate, mix);
  }

  for (int64_t i = 0; i < fold; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fold);
    mix[static_cast<size_t>(i)] = mix[static_cast<size_t>(i)] * w + mix[static_cast<size_t>(frames + i)] * (1.f - w);
  }
  mix.resize(static_cast<size_t>(frames));

  float loudest = 0.f;
  for (float s : mix) loudest = std::max(loudest, std::abs(s));
  if (!(loudest > 1e-6f) || !std::isfinite(loudest)) {
    why = kSilenceReason;
    return {};
  }
  const float scale = recipe.peak / loudest;
  for (float& s : mix) s *= scale;
  return mix;
}

}  // namespace

std::shared_ptr<AudioClip> SynthClip::Render(const std::string& name, const SynthClip& recipe, float pitch,
                                             int seedOffset, std::string& why) {
  std::vector<float> samples = RenderSamples(recipe, pitch, seedOffset, why);
  if (samples.empty()) return nullptr;
  return std::make_shared<AudioClip>(name, recipe.sampleRate, 1, std::move(samples));
}

void SynthClip::OnLoaded(AssetLoadContext& ctx) {
  const SynthClip* recipe = this;
  float totalPitch = pitch;
  int totalSeed = seedOffset;
  if (base) {
    if (!layers.empty()) {
      ctx.Fail("/layers", "a variant takes its layers from 'base'; remove 'layers' or 'base'");
      return;
    }
    int depth = 0;
    while (recipe->base) {
      recipe = recipe->base.Get();
      if (++depth > kMaxVariantDepth) {
        ctx.Fail("/base", "variants lead back to themselves or are nested more than 8 deep");
        return;
      }
      totalPitch *= recipe->pitch;
      totalSeed += recipe->seedOffset;
    }
  }
  if (recipe->layers.empty()) {
    ctx.Fail(recipe == this ? "/layers" : "/base", "needs at least one layer");
    return;
  }
  if (recipe == this) {
    for (size_t i = 0; i < layers.size(); ++i) {
      const std::string at = "/layers/" + std::to_string(i);
      if (layers[i].start >= duration) ctx.Fail(at + "/start", "starts after the end of the clip ('duration')");
      if (layers[i].pattern.find_first_not_of("x-.") != std::string::npos)
        ctx.Fail(at + "/pattern", "may only hold 'x' (note), '-' (hold) and '.' (rest)");
    }
    if (loop && loopCrossfade * 2 > duration) ctx.Fail("/loopCrossfade", "must be at most half of 'duration'");
    if (!ctx.Problems().empty()) return;
  }
  const char* at = recipe == this ? "" : "/base";
  const int64_t frames = FramesOf(*recipe);
  if (frames < 1) {
    ctx.Fail(at, "'duration' is shorter than one sample");
    return;
  }
  if (!CanSound(*recipe)) {
    ctx.Fail(at, kSilenceReason);
    return;
  }
  // The samples are made on first need: a headless run never hears them, and a run with a sound
  // device makes them on worker threads (AudioSystem::RenderAhead) instead of at start-up. The
  // length is known now, so sources advance and end the same either way.
  auto copy = std::make_shared<const SynthClip>(RecipeCopy(*recipe));
  _clip = std::make_shared<AudioClip>(
      Name(), recipe->sampleRate, 1, static_cast<size_t>(frames), [name = Name(), copy, totalPitch, totalSeed] {
        std::string why;
        std::vector<float> samples = RenderSamples(*copy, totalPitch, totalSeed, why);
        if (samples.empty()) Log::Warning("SynthClip '" + name + "' " + why + "; it plays as silence");
        return samples;
      });
  if (Runtime* rt = Runtime::Current()) AudioSystem::Of(*rt).RenderAhead(_clip);
}

void SynthClip::Reflect(Reflector<SynthClip>& r) {
  r.Field("duration", &SynthClip::duration).Range(0.001f, 120.f).Doc("s");
  r.Field("sampleRate", &SynthClip::sampleRate).Range(8000, 96000).Doc("Hz");
  r.Field("peak", &SynthClip::peak).Range(0.01f, 0.99f).Doc("loudest sample after mixing");
  r.Field("loop", &SynthClip::loop).Doc("folds the tail over the start so that the clip repeats smoothly");
  r.Field("loopCrossfade", &SynthClip::loopCrossfade).Range(0.f, 10.f).Doc("s");
  r.Field("layers", &SynthClip::layers);
  r.Field("base", &SynthClip::base).Doc("a clip whose recipe this one varies");
  r.Field("pitch", &SynthClip::pitch).Range(0.1f, 10.f).Doc("frequency factor of the recipe");
  r.Field("seedOffset", &SynthClip::seedOffset).Doc("other noise from the same recipe");
}

}  // namespace cg
