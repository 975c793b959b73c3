/*
 * Makes clips of interleaved float samples from a ready buffer, a deferred renderer, a WAV file or
 * a synthesis description. LoadWav reads the file and leaves the decoding to ParseWav; ParseWav
 * and Synthesize both end in the constructor that takes finished samples. Only a clip with a
 * renderer goes through RenderSlow, which fills the samples under a mutex and then sets the atomic
 * flag that lets readers in without locking.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace cg {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : _name(std::move(name)), _sampleRate(sampleRate > 0 ? sampleRate : 44100), _channels(channels > 0 ? channels : 1),
      _samples(std::move(samples)) {
  // Drops a trailing partial frame so that every frame has a sample for each channel: 7 samples in
  // stereo become 6, which is 3 frames.
  _samples.resize(_samples.size() - _samples.size() % static_cast<size_t>(_channels));
  _frames = _samples.size() / static_cast<size_t>(_channels);
  _rendered.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, size_t frameCount, Renderer render)
    : _name(std::move(name)), _sampleRate(sampleRate > 0 ? sampleRate : 44100), _channels(channels > 0 ? channels : 1),
      _frames(frameCount), _render(std::move(render)) {
  // With nothing to call, the clip is silence of the promised length and counts as rendered from
  // the start.
  if (!_render) {
    _samples.assign(_frames * static_cast<size_t>(_channels), 0.f);
    _rendered.store(true, std::memory_order_release);
  }
}

void AudioClip::RenderSlow() const {
  // The mutex is the wait: a thread that finds another rendering blocks here until it is done.
  std::lock_guard lock(_renderMutex);
  // Checked again under the lock, because another thread may have finished while this one waited.
  // Relaxed order is enough here: the mutex already makes that thread's writes visible.
  if (_rendered.load(std::memory_order_relaxed)) return;
  std::vector<float> samples;
  try {
    samples = _render();
  } catch (const std::exception& e) {
    // A renderer that fails (out of memory) leaves a silent clip of the promised length rather
    // than one that throws again at every mix.
    Log::Error("audio clip '" + _name + "' cannot be made (" + e.what() + "); it stays silent");
    samples.clear();
  }
  // FrameCount was given out before rendering and At checks its index against that alone, so the
  // buffer must match it exactly.
  samples.resize(_frames * static_cast<size_t>(_channels), 0.f);
  _samples = std::move(samples);
  _render = nullptr;  // frees what the renderer held (its recipe)
  // Must come last. The release pairs with the acquire in IsRendered, so a thread that sees true
  // also sees the finished samples.
  _rendered.store(true, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot be read";
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "audio/shot.wav" gives "shot". Without a slash, npos + 1 wraps to 0 and the whole path is
  // kept.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  std::string reason;
  auto clip = ParseWav(name, bytes, &reason);
  if (!clip && error) *error = path + ": " + reason;
  return clip;
}

namespace {
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::ParseWav(const std::string& name, const std::vector<uint8_t>& b,
                                               std::string* error) {
  auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (error) *error = why;
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Walks the chunks, each an 8-byte header (id, size) and a body. Unknown ids are skipped, and
  // fmt and data may come in either order because decoding waits until the walk is over.
  while (pos + 8 <= b.size()) {
    const uint32_t size = U32(&b[pos + 4]);
    const size_t body = pos + 8;
    // Compared with the bytes that remain rather than by adding to the position, so a huge size
    // cannot overflow. The loop condition keeps body within the buffer.
    if (size > b.size() - body) return fail("truncated chunk");
    if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
      if (size < 16) return fail("short fmt chunk");
      format = U16(&b[body]);
      channels = U16(&b[body + 2]);
      rate = static_cast<int>(U32(&b[body + 4]));
      bits = U16(&b[body + 14]);
      if (format == 0xFFFE && size >= 26) format = U16(&b[body + 24]);  // extensible: sub-format
    } else if (std::memcmp(&b[pos], "data", 4) == 0) {
      data = &b[body];
      dataSize = size;
    }
    // RIFF pads odd chunks to an even length: a body of 5 bytes moves on by 6.
    pos = body + size + (size & 1);
  }
  if (!format) return fail("no fmt chunk");
  if (!data) return fail("no data chunk");
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return fail("unsupported channel count or rate");
  const bool isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat)
    return fail("unsupported sample format (integer PCM or 32-bit float only)");
  const size_t bytesPer = static_cast<size_t>(bits / 8);
  const size_t count = dataSize / bytesPer;
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + i * bytesPer;
    float v = 0.f;
    if (isFloat) {
      std::memcpy(&v, p, 4);
    } else if (bits == 8) {
      v = (static_cast<int>(p[0]) - 128) / 128.f;
    } else if (bits == 16) {
      v = static_cast<int16_t>(U16(p)) / 32768.f;
    } else if (bits == 24) {
      // The three bytes go to the top of the word so that the shift back by 8 extends the sign: FF
      // FF FF becomes -1, not 16777215.
      int32_t s = (p[0] << 8) | (p[1] << 16) | (p[2] << 24);
      v = static_cast<float>(s >> 8) / 8388608.f;
    } else {
      v = static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.f;
    }
    // Float files can hold NaN, which clamp would let through, so non-finite values become silence
    // first.
    samples[i] = std::clamp(std::isfinite(v) ? v : 0.f, -1.f, 1.f);
  }
  return std::make_shared<AudioClip>(name, rate, channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const std::string& name, const Synth& s) {
  const int rate = s.sampleRate > 0 ? s.sampleRate : 44100;
  const size_t frames = static_cast<size_t>(std::max(0.f, s.duration) * static_cast<float>(rate));
  std::vector<float> out(frames);
  RandomGenerator noise(s.seed);
  const float f1 = s.endFrequency >= 0.f ? s.endFrequency : s.frequency;
  double phase = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float u = frames > 1 ? static_cast<float>(i) / static_cast<float>(frames - 1) : 0.f;
    const float f = s.frequency + (f1 - s.frequency) * u;
    // Phase is counted in cycles and summed frame by frame, so a frequency sweep stays continuous.
    // Wrapping it to [0, 1) keeps precision over long sounds and is the range the wave shapes
    // expect.
    phase += f / static_cast<double>(rate);
    phase -= std::floor(phase);
    float v = 0.f;
    switch (s.wave) {
      case Wave::Sine: v = static_cast<float>(std::sin(phase * 6.283185307179586)); break;
      case Wave::Square: v = phase < 0.5 ? 1.f : -1.f; break;
      case Wave::Saw: v = static_cast<float>(2.0 * phase - 1.0); break;
      case Wave::Noise: v = noise.Range(-1.f, 1.f); break;
    }
    float env = 1.f;
    if (s.attack > 0.f && t < s.attack) env = t / s.attack;
    const float left = s.duration - t;
    // The smaller of the two ramps wins where a short sound's attack and release overlap. With a
    // release of 0.05 s and 0.025 s left, the factor is at most 0.5.
    if (s.release > 0.f && left < s.release) env = std::min(env, std::max(0.f, left / s.release));
    out[i] = std::clamp(v * env * s.volume, -1.f, 1.f);
  }
  return std::make_shared<AudioClip>(name, rate, 1, std::move(out));
}

}  // namespace cg
