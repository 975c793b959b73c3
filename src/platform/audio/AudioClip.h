#pragma once
// PCM audio held in memory: interleaved float samples in [-1, 1]. Clips are immutable once made
// and shared by every source that plays them.
//
// A clip may also be made from a renderer whose samples are worked out on first need: its length
// is known at once (sources advance, loop and end by it headless, where nobody hears a sample), and
// the samples are made by whichever thread first asks for them. Asking from several threads is
// safe: one renders, the others wait for it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cg {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  // Makes the samples of `frameCount` frames later, on first need, by calling `render` once (on
  // whichever thread asks first). What it returns is cut or padded with silence to the promised
  // length, so that a clip never changes length once it is made. `render` must not touch state
  // another thread may change: it may run on a worker thread.
  using Renderer = std::function<std::vector<float>()>;
  AudioClip(std::string name, int sampleRate, int channels, size_t frameCount, Renderer render);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return _name; }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  size_t FrameCount() const { return _frames; }
  double Length() const { return static_cast<double>(FrameCount()) / _sampleRate; }
  // The samples; renders them first when they are not made yet (blocking until they are).
  const std::vector<float>& Samples() const {
    Render();
    return _samples;
  }
  // Sample of one channel at a frame; 0 outside the clip. A mono clip answers every channel.
  // Renders the samples first when needed; callers that read many samples take Samples() once.
  float At(size_t frame, int channel) const {
    if (frame >= FrameCount()) return 0.f;
    return Samples()[frame * static_cast<size_t>(_channels) + static_cast<size_t>(channel % _channels)];
  }
  // True once the samples exist (always for a clip made from samples).
  bool IsRendered() const { return _rendered.load(std::memory_order_acquire); }
  // Makes the samples now unless they exist; waits when another thread is making them.
  void Render() const {
    if (!IsRendered()) RenderSlow();
  }

  // Reads RIFF/WAVE files with 8-, 16-, 24- or 32-bit integer PCM or 32-bit float samples.
  // Null, with the reason in `error`, for anything else or a truncated file.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> ParseWav(const std::string& name, const std::vector<uint8_t>& bytes,
                                             std::string* error = nullptr);

  // Sounds made from a description, so that content needs no recorded files.
  enum class Wave { Sine, Square, Saw, Noise };
  struct Synth {
    Wave wave = Wave::Sine;
    float frequency = 440.f;     // Hz at the start
    float endFrequency = -1.f;   // Hz at the end; negative keeps `frequency`
    float duration = 0.2f;       // seconds
    float volume = 0.8f;
    float attack = 0.005f;       // seconds of fade-in
    float release = 0.05f;       // seconds of fade-out at the end
    int sampleRate = 44100;
    uint64_t seed = 1;           // noise
  };
  static std::shared_ptr<AudioClip> Synthesize(const std::string& name, const Synth& synth);

 private:
  void RenderSlow() const;

  std::string _name;
  int _sampleRate;
  int _channels;
  size_t _frames = 0;
  // Written once, under _renderMutex, before _rendered is set; read only after _rendered is seen.
  mutable std::vector<float> _samples;
  mutable Renderer _render;
  mutable std::mutex _renderMutex;
  mutable std::atomic<bool> _rendered{false};
};

}  // namespace cg
