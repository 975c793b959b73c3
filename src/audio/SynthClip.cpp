#include "audio/SynthClip.h"

#include <algorithm>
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

float Oscillator(SynthClip::Wave wave, double phase) {
  switch (wave) {
    case SynthClip::Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case SynthClip::Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
    case SynthClip::Wave::Square: return phase < 0.5 ? 1.f : -1.f;
    case SynthClip::Wave::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case SynthClip::Wave::Noise: break;
  }
  return 0.f;
}

// Mixes one note of a layer into `out` from out[note.begin]. Sweeps and decays advance by a
// constant factor per sample, and the slow modulations are evaluated every few samples, so a
// whole table of clips renders in milliseconds.
void RenderNote(const SynthClip::Layer& layer, const Note& note, float pitch, NoiseSource& noise, int rate,
                std::vector<float>& out) {
  const int64_t count = std::min<int64_t>(note.length, static_cast<int64_t>(out.size()) - note.begin);
  if (count <= 0) return;
  const double semis = std::exp2(static_cast<double>(note.semitones) / 12.0);
  const double f0 = static_cast<double>(layer.frequency) * pitch * semis;
  const double f1 = (layer.endFrequency > 0 ? static_cast<double>(layer.endFrequency) : layer.frequency) * pitch * semis;
  const double lp0 = layer.lowPass;
  const double lp1 = layer.lowPassEnd > 0 ? static_cast<double>(layer.lowPassEnd) : lp0;
  const double nyquist = rate * 0.5;
  const double dt = 1.0 / rate;
  const double len = static_cast<double>(note.length);
  const double noiseRate = static_cast<double>(layer.noiseRate) * pitch;
  const double sweep = len > 1 ? std::pow(f1 / f0, 1.0 / (len - 1)) : 1.0;
  const double hpA = layer.highPass > 0 ? 1.0 / (1.0 + kTwoPi * layer.highPass * dt) : 0.0;
  const double decayStep = layer.decay > 0 ? std::exp(-dt / layer.decay) : 1.0;
  const auto attackFrames = static_cast<int64_t>(static_cast<double>(layer.attack) * rate);
  const double releaseFrames = static_cast<double>(layer.release) * rate;
  const bool vibrato = layer.vibratoDepth > 0 && layer.vibratoRate > 0;
  const bool tremolo = layer.tremoloDepth > 0 && layer.tremoloRate > 0;

  // Locals, not reads through `layer`: the stores into `out` could alias the layer's floats, which
  // would make the compiler read them again for every sample.
  const SynthClip::Wave wave = layer.wave;
  const double volume = layer.volume;
  const double vibratoDepth = layer.vibratoDepth, vibratoRate = layer.vibratoRate;
  const double tremoloDepth = layer.tremoloDepth, tremoloRate = layer.tremoloRate;
  float* const samples = out.data() + note.begin;

  double f = f0, phase = 0, held = 0, holdPhase = 1;
  double lpA = 1, y1 = 0, y2 = 0, hpX = 0, hpY = 0;
  double fall = 1.0, vibratoFactor = 1.0, tremoloGain = 1.0;
  for (int64_t i = 0; i < count; ++i) {
    if (i % kFilterUpdateEvery == 0) {
      const double u = len > 1 ? static_cast<double>(i) / (len - 1) : 0.0;
      const double clipT = static_cast<double>(note.begin + i) * dt;
      if (lp0 > 0) lpA = 1.0 - std::exp(-kTwoPi * std::min(lp0 * std::pow(lp1 / lp0, u), nyquist * 0.98) * dt);
      if (vibrato) vibratoFactor = std::exp2(vibratoDepth * std::sin(kTwoPi * vibratoRate * clipT) / 12.0);
      if (tremolo)
        tremoloGain = 1.0 - tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * tremoloRate * clipT));
    }
    const double fi = f * vibratoFactor;
    f *= sweep;

    double v;
    if (wave == SynthClip::Wave::Noise) {
      // A slow rate holds each value for a while: a rumble rather than a hiss.
      holdPhase += noiseRate * dt;
      if (noiseRate <= 0 || noiseRate >= rate || holdPhase >= 1.0) {
        held = noise.Next();
        holdPhase -= std::floor(holdPhase);
      }
      v = held;
    } else {
      v = Oscillator(wave, phase);
      phase += std::min(fi, nyquist) * dt;
      // A step is at most half a cycle (the Nyquist limit), so one subtraction wraps the phase.
      if (phase >= 1.0) phase -= 1.0;
    }
    if (lp0 > 0) {
      y1 += lpA * (v - y1);
      y2 += lpA * (y1 - y2);
      v = y2;
    }
    if (hpA > 0) {
      hpY = hpA * (hpY + v - hpX);
      hpX = v;
      v = hpY;
    }

    double env = fall * tremoloGain;
    if (i < attackFrames) env *= static_cast<double>(i) / static_cast<double>(attackFrames);
    else fall *= decayStep;
    const double left = len - static_cast<double>(i);
    if (left < releaseFrames) env *= left / releaseFrames;

    samples[i] += static_cast<float>(v * env * volume);
  }
}

}  // namespace

std::shared_ptr<AudioClip> SynthClip::Render(const std::string& name, const SynthClip& recipe, float pitch,
                                             int seedOffset, std::string& why) {
  const int rate = recipe.sampleRate;
  const auto frames = static_cast<int64_t>(std::llround(static_cast<double>(recipe.duration) * rate));
  if (frames < 1) {
    why = "'duration' is shorter than one sample";
    return nullptr;
  }
  // A loop is rendered a little longer and the overhang folded over its start, so that the last
  // sample runs on into the first.
  const int64_t fold =
      recipe.loop ? std::min<int64_t>(frames / 2, std::llround(static_cast<double>(recipe.loopCrossfade) * rate)) : 0;
  std::vector<float> mix(static_cast<size_t>(frames + fold), 0.f);

  for (size_t li = 0; li < recipe.layers.size(); ++li) {
    const Layer& layer = recipe.layers[li];
    const auto begin = static_cast<int64_t>(std::llround(static_cast<double>(layer.start) * rate));
    if (begin >= frames) continue;
    int64_t end = frames + fold;
    if (layer.length > 0)
      end = std::min(end, begin + static_cast<int64_t>(std::llround(static_cast<double>(layer.length) * rate)));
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
    why = "renders silence: give a layer some volume inside the clip's duration";
    return nullptr;
  }
  const float scale = recipe.peak / loudest;
  for (float& s : mix) s *= scale;
  return std::make_shared<AudioClip>(name, rate, 1, std::move(mix));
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
  std::string why;
  _clip = Render(Name(), *recipe, totalPitch, totalSeed, why);
  if (!_clip) ctx.Fail(recipe == this ? "" : "/base", why);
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
