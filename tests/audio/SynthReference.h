/*
 * ReferenceRender works out the frame counts, has Notes cut each layer into notes and has MixNote
 * add them to one shared buffer, which it then folds for a loop and scales to the recipe's peak.
 * Each layer has one Noise generator that runs on from note to note, so notes must be mixed in
 * order. MaxDifference reduces a comparison to one number. Changing when noise is drawn or how
 * often modulation is updated changes the samples.
 */
#pragma once
// The synthesiser written the plain way: std::sin for every sample, one branch per wave and
// filter inside the loop. It is slow and obviously right, so the game's renderer is checked
// against it sample by sample.
#include "audio/SynthClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace cg::test {

namespace reference {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Filter cutoff, vibrato and tremolo are recomputed every 16 frames, counted from the note's
// start, and held in between.
constexpr int kModulationEvery = 16;

struct Noise {
  explicit Noise(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    // A zero state would stay zero through every shift and xor, giving the same value forever.
    if (state == 0) state = 1;
  }
  float Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits, as many as a double holds exactly, are scaled by 2 / 2^53 and shifted down
    // to run from -1 up to 1.
    return static_cast<float>(static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0);
  }
  uint64_t state;
};

struct Note {
  int64_t begin, length;
  float semitones;
};

inline std::vector<Note> Notes(const SynthClip::Layer& layer, int64_t begin, int64_t end, int rate) {
  std::vector<Note> out;
  if (layer.pattern.empty() && layer.notes.empty()) return {{begin, end - begin, 0.f}};
  const std::string pattern = layer.pattern.empty() ? std::string("x") : layer.pattern;
  // At least one frame per step, or a step of 0 would keep the loop below from ever reaching end.
  const double stepFrames = std::max(1.0, static_cast<double>(layer.step) * rate);
  size_t next = 0;
  bool holding = false;
  for (int64_t k = 0;; ++k) {
    // Each edge is computed from k, so rounding errors don't add up: steps of 5512.5 frames begin
    // at 0, 5513, 11025 and 16538.
    const auto from = begin + static_cast<int64_t>(std::llround(static_cast<double>(k) * stepFrames));
    if (from >= end) break;
    const auto to = std::min(end, begin + static_cast<int64_t>(std::llround(static_cast<double>(k + 1) * stepFrames)));
    const char c = pattern[static_cast<size_t>(k) % pattern.size()];
    if (c == 'x') {
      // Only an 'x' takes a note from the list, so the list and the pattern repeat independently:
      // "x.x-" with notes 0, 7, 12 plays 0 and 7, then 12 and 0.
      out.push_back({from, to - from, layer.notes.empty() ? 0.f : layer.notes[next++ % layer.notes.size()]});
      holding = true;
    } else if (c == '-' && holding && !out.empty()) {
      out.back().length = to - out.back().begin;
    } else {
      // Clearing this keeps a later '-' from reviving an ended note: in "x.-" the third step is
      // silent.
      holding = false;
    }
  }
  return out;
}

// The phase is a fraction of a period, from 0 up to 1. Noise returns 0 here because MixNote draws
// it itself.
inline double Wave(SynthClip::Wave wave, double phase) {
  switch (wave) {
    case SynthClip::Wave::Sine: return std::sin(kTwoPi * phase);
    case SynthClip::Wave::Triangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case SynthClip::Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
    case SynthClip::Wave::Saw: return 2.0 * phase - 1.0;
    case SynthClip::Wave::Noise: break;
  }
  return 0.0;
}

inline void MixNote(const SynthClip::Layer& l, const Note& note, float pitch, Noise& noise, int rate,
                    std::vector<float>& out) {
  const int64_t count = std::min<int64_t>(note.length, static_cast<int64_t>(out.size()) - note.begin);
  if (count <= 0) return;
  const double semis = std::exp2(static_cast<double>(note.semitones) / 12.0);
  const double f0 = static_cast<double>(l.frequency) * pitch * semis;
  const double f1 = (l.endFrequency > 0 ? static_cast<double>(l.endFrequency) : l.frequency) * pitch * semis;
  const double lp0 = l.lowPass, lp1 = l.lowPassEnd > 0 ? static_cast<double>(l.lowPassEnd) : lp0;
  const double nyquist = rate * 0.5, dt = 1.0 / rate, len = static_cast<double>(note.length);
  const double noiseRate = static_cast<double>(l.noiseRate) * pitch;
  // A note of n frames has n - 1 steps, so the last frame lands on f1: 440 to 110 Hz over 5 frames
  // multiplies by about 0.707 each time.
  const double sweep = len > 1 ? std::pow(f1 / f0, 1.0 / (len - 1)) : 1.0;
  const double hpA = l.highPass > 0 ? 1.0 / (1.0 + kTwoPi * l.highPass * dt) : 0.0;
  const double decayStep = l.decay > 0 ? std::exp(-dt / l.decay) : 1.0;
  const auto attackFrames = static_cast<int64_t>(static_cast<double>(l.attack) * rate);
  const double releaseFrames = static_cast<double>(l.release) * rate;
  // holdPhase starts at 1 so that the first frame draws a noise value at once instead of holding
  // 0.
  double f = f0, phase = 0, held = 0, holdPhase = 1, lpA = 1, y1 = 0, y2 = 0, hpX = 0, hpY = 0;
  double fall = 1.0, vibrato = 1.0, tremolo = 1.0;
  for (int64_t i = 0; i < count; ++i) {
    if (i % kModulationEvery == 0) {
      const double u = len > 1 ? static_cast<double>(i) / (len - 1) : 0.0;
      // Time counts from the clip's start, so vibrato and tremolo run on across notes instead of
      // restarting.
      const double t = static_cast<double>(note.begin + i) * dt;
      // The cutoff moves by equal ratios: from 800 to 200 Hz it is at 400 halfway. It is capped
      // just below half the sample rate.
      if (lp0 > 0) lpA = 1.0 - std::exp(-kTwoPi * std::min(lp0 * std::pow(lp1 / lp0, u), nyquist * 0.98) * dt);
      if (l.vibratoDepth > 0 && l.vibratoRate > 0)
        vibrato = std::exp2(l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t) / 12.0);
      if (l.tremoloDepth > 0 && l.tremoloRate > 0)
        tremolo = 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremoloRate * t));
    }
    // Vibrato goes into fi only; multiplied into f, it would build up along with the sweep.
    const double fi = f * vibrato;
    f *= sweep;
    double v;
    if (l.wave == SynthClip::Wave::Noise) {
      holdPhase += noiseRate * dt;
      if (noiseRate <= 0 || noiseRate >= rate || holdPhase >= 1.0) {
        held = noise.Next();
        // Keeping the fraction holds the average rate even when a hold isn't a whole number of
        // frames.
        holdPhase -= std::floor(holdPhase);
      }
      v = held;
    } else {
      v = Wave(l.wave, phase);
      phase += std::min(fi, nyquist) * dt;
      phase -= std::floor(phase);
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
    double env = fall * tremolo;
    // Decay starts only after the attack, because fall stays at 1 until then.
    if (i < attackFrames) env *= static_cast<double>(i) / static_cast<double>(attackFrames);
    else fall *= decayStep;
    if (len - static_cast<double>(i) < releaseFrames) env *= (len - static_cast<double>(i)) / releaseFrames;
    out[static_cast<size_t>(note.begin + i)] += static_cast<float>(v * env * l.volume);
  }
}

}  // namespace reference

// The samples of a recipe at a pitch and seed offset, normalised to its peak; empty when silent.
inline std::vector<float> ReferenceRender(const SynthClip& recipe, float pitch = 1.f, int seedOffset = 0) {
  using namespace reference;
  const int rate = recipe.sampleRate;
  const auto frames = static_cast<int64_t>(std::llround(static_cast<double>(recipe.duration) * rate));
  if (frames < 1) return {};
  // The overlap is at most half the clip, and 0 without a loop, in which case the fold below does
  // nothing.
  const int64_t fold =
      recipe.loop ? std::min<int64_t>(frames / 2, std::llround(static_cast<double>(recipe.loopCrossfade) * rate)) : 0;
  std::vector<float> mix(static_cast<size_t>(frames + fold), 0.f);
  for (size_t li = 0; li < recipe.layers.size(); ++li) {
    const SynthClip::Layer& layer = recipe.layers[li];
    const auto begin = static_cast<int64_t>(std::llround(static_cast<double>(layer.start) * rate));
    if (begin >= frames) continue;
    int64_t end = frames + fold;
    if (layer.length > 0)
      end = std::min(end, begin + static_cast<int64_t>(std::llround(static_cast<double>(layer.length) * rate)));
    // The factor of 131 plus the layer's index keeps layers with equal seeds apart: seed 4 gives
    // 524 for layer 0 and 525 for layer 1.
    Noise noise(static_cast<uint64_t>(static_cast<int64_t>(layer.seed) + seedOffset) * 131 + li);
    for (const Note& note : Notes(layer, begin, end, rate)) MixNote(layer, note, pitch, noise, rate, mix);
  }
  for (int64_t i = 0; i < fold; ++i) {
    // At i = 0 the weight is 0, so the first sample is the one rendered just after the clip's end
    // and the loop runs on without a jump; the layer's own start then fades in.
    const float w = static_cast<float>(i) / static_cast<float>(fold);
    mix[static_cast<size_t>(i)] = mix[static_cast<size_t>(i)] * w + mix[static_cast<size_t>(frames + i)] * (1.f - w);
  }
  mix.resize(static_cast<size_t>(frames));
  float loudest = 0.f;
  for (float s : mix) loudest = std::max(loudest, std::abs(s));
  // A peak of 1e-6 or less counts as silence, rather than being scaled up to full level.
  if (!(loudest > 1e-6f) || !std::isfinite(loudest)) return {};
  for (float& s : mix) s *= recipe.peak / loudest;
  return mix;
}

// The largest difference between two sample runs of the same length (infinity when they differ).
inline double MaxDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return INFINITY;
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(static_cast<double>(a[i]) - b[i]));
  return worst;
}

}  // namespace cg::test
