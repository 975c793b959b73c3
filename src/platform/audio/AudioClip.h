#pragma once
// PCM audio held in memory: interleaved float samples in [-1, 1]. Clips are immutable once made
// and shared by every source that plays them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cg {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  const std::string& Name() const { return _name; }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  size_t FrameCount() const { return _samples.size() / static_cast<size_t>(_channels); }
  double Length() const { return static_cast<double>(FrameCount()) / _sampleRate; }
  const std::vector<float>& Samples() const { return _samples; }
  // Sample of one channel at a frame; 0 outside the clip. A mono clip answers every channel.
  float At(size_t frame, int channel) const {
    if (frame >= FrameCount()) return 0.f;
    return _samples[frame * static_cast<size_t>(_channels) + static_cast<size_t>(channel % _channels)];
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
  std::string _name;
  int _sampleRate;
  int _channels;
  std::vector<float> _samples;
};

}  // namespace cg
